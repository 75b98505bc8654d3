#include "base/system_error.hpp"

#include <cstdio>

#include "base/text.hpp"

namespace vel {

namespace {
std::string with_payload(const char* name, const std::string& text) {
  return std::string(name) + "(" + vel::text::debug_quoted(text) + ")";
}
}  // namespace

std::string DatabaseError::display() const {
  switch (kind) {
    case Kind::QueryFailed: return "Query execution failed: " + text;
    case Kind::NotFound: return "Record not found: " + text;
    case Kind::InvalidFilter: return "Invalid filter: " + text;
    case Kind::ConnectionError: return "Connection error: " + text;
    case Kind::OrmError: return std::string(kOrmLayerName) + " error: " + text;
  }
  return text;
}

std::string DatabaseError::debug() const {
  static constexpr const char* names[] = {"QueryFailed", "NotFound", "InvalidFilter",
                                          "ConnectionError", "OrmError"};
  return with_payload(names[static_cast<int>(kind)], text);
}

std::string ConfigError::display() const {
  switch (kind) {
    case Kind::MissingConfig: return "Missing required config: " + text;
    case Kind::InvalidValue: return "Invalid config value: " + text;
    case Kind::FileNotFound: return "File not found: " + text;
    case Kind::ParseError: return "Parse error: " + text;
  }
  return text;
}

std::string ConfigError::debug() const {
  static constexpr const char* names[] = {"MissingConfig", "InvalidValue", "FileNotFound",
                                          "ParseError"};
  return with_payload(names[static_cast<int>(kind)], text);
}

std::string NetworkError::display() const {
  switch (kind) {
    case Kind::MqttBroker: return "MQTT broker error: " + text;
    case Kind::MqttClient: return "MQTT client error: " + text;
    case Kind::HttpRequest: return "HTTP request failed: " + text;
    case Kind::BindError: return "Bind error: " + text;
    case Kind::PortAllocationFailed: return "Port allocation failed";
  }
  return text;
}

std::string NetworkError::debug() const {
  static constexpr const char* names[] = {"MqttBroker", "MqttClient", "HttpRequest", "BindError",
                                          "PortAllocationFailed"};
  if (kind == Kind::PortAllocationFailed) return names[4];
  return with_payload(names[static_cast<int>(kind)], text);
}

std::string SerializationError::display() const {
  return (kind == Kind::Json ? "JSON error: " : "Serialization failed: ") + text;
}

std::string SerializationError::debug() const {
  return with_payload(kind == Kind::Json ? "Json" : "Failed", text);
}

std::string SystemError::display() const {
  struct V {
    std::string operator()(const DatabaseError& e) const { return "Database error: " + e.display(); }
    std::string operator()(const ConfigError& e) const { return "Configuration error: " + e.display(); }
    std::string operator()(const NetworkError& e) const { return "Network error: " + e.display(); }
    std::string operator()(const SerializationError& e) const { return "Serialization error: " + e.display(); }
    std::string operator()(const ContainerNotInitialized&) const { return "Container not initialized"; }
    std::string operator()(const Internal& e) const { return "Internal error: " + e.text; }
  };
  return std::visit(V{}, v_);
}

std::string SystemError::debug() const {
  struct V {
    std::string operator()(const DatabaseError& e) const { return "Database(" + e.debug() + ")"; }
    std::string operator()(const ConfigError& e) const { return "Config(" + e.debug() + ")"; }
    std::string operator()(const NetworkError& e) const { return "Network(" + e.debug() + ")"; }
    std::string operator()(const SerializationError& e) const { return "Serialization(" + e.debug() + ")"; }
    std::string operator()(const ContainerNotInitialized&) const { return "ContainerNotInitialized"; }
    std::string operator()(const Internal& e) const { return "Internal(" + vel::text::debug_quoted(e.text) + ")"; }
  };
  return std::visit(V{}, v_);
}

}  // namespace vel
