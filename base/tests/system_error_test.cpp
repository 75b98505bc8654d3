#include "base/system_error.hpp"

#include <gtest/gtest.h>

namespace vel {
namespace {

using DK = DatabaseError::Kind;
using CK = ConfigError::Kind;
using NK = NetworkError::Kind;
using SK = SerializationError::Kind;

struct Case {
  SystemError err;
  std::string display;
  std::string debug;
};

TEST(SystemError, DisplayAndDebugForms) {
  const std::vector<Case> cases = {
      {SystemError(DatabaseError{DK::QueryFailed, "x"}), "Database error: Query execution failed: x",
       R"(Database(QueryFailed("x")))"},
      {SystemError(DatabaseError{DK::QueryFailed, ""}), "Database error: Query execution failed: ",
       R"(Database(QueryFailed("")))"},
      {SystemError(DatabaseError{DK::NotFound, "id 7"}), "Database error: Record not found: id 7",
       R"(Database(NotFound("id 7")))"},
      {SystemError(DatabaseError{DK::InvalidFilter, "f"}), "Database error: Invalid filter: f",
       R"(Database(InvalidFilter("f")))"},
      {SystemError(DatabaseError{DK::ConnectionError, "c"}), "Database error: Connection error: c",
       R"(Database(ConnectionError("c")))"},
      {SystemError(DatabaseError{DK::OrmError, "o"}), "Database error: SQLite error: o",
       R"(Database(OrmError("o")))"},
      {SystemError(ConfigError{CK::MissingConfig, "url"}), "Configuration error: Missing required config: url",
       R"(Config(MissingConfig("url")))"},
      {SystemError(ConfigError{CK::InvalidValue, "v"}), "Configuration error: Invalid config value: v",
       R"(Config(InvalidValue("v")))"},
      {SystemError(ConfigError{CK::FileNotFound, "f"}), "Configuration error: File not found: f",
       R"(Config(FileNotFound("f")))"},
      {SystemError(ConfigError{CK::ParseError, "p"}), "Configuration error: Parse error: p",
       R"(Config(ParseError("p")))"},
      {SystemError(NetworkError{NK::MqttBroker, "b"}), "Network error: MQTT broker error: b",
       R"(Network(MqttBroker("b")))"},
      {SystemError(NetworkError{NK::MqttClient, "c"}), "Network error: MQTT client error: c",
       R"(Network(MqttClient("c")))"},
      {SystemError(NetworkError{NK::HttpRequest, "h"}), "Network error: HTTP request failed: h",
       R"(Network(HttpRequest("h")))"},
      {SystemError(NetworkError{NK::BindError, "x"}), "Network error: Bind error: x", R"(Network(BindError("x")))"},
      {SystemError(NetworkError{NK::PortAllocationFailed, ""}), "Network error: Port allocation failed",
       "Network(PortAllocationFailed)"},
      {SystemError(SerializationError{SK::Json, "j"}), "Serialization error: JSON error: j",
       R"(Serialization(Json("j")))"},
      {SystemError(SerializationError{SK::Failed, "f"}), "Serialization error: Serialization failed: f",
       R"(Serialization(Failed("f")))"},
      {SystemError::container_not_initialized(), "Container not initialized",
       "ContainerNotInitialized"},
      {SystemError::internal("Container lock poisoned"), "Internal error: Container lock poisoned",
       R"(Internal("Container lock poisoned"))"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.err.display(), c.display);
    EXPECT_EQ(c.err.debug(), c.debug);
  }
}

TEST(SystemError, DebugEscapesQuotesAndControls) {
  EXPECT_EQ(SystemError::internal("a\"b\\c\nd\te\x01").debug(),
            "Internal(\"a\\\"b\\\\c\\nd\\te\\u{1}\")");
}

TEST(SystemError, Conversions) {
  EXPECT_EQ(DatabaseError::orm_error("no such table: x").display(), "SQLite error: no such table: x");
  EXPECT_EQ(SerializationError::json("trailing characters at line 1 column 3").display(),
            "JSON error: trailing characters at line 1 column 3");
}

}  // namespace
}  // namespace vel
