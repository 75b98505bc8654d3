// The service's own error enumeration and its four parts.
//
// Each value has a display text (`display()`) and a debug form (`debug()`): the variant name alone
// when it has no payload, else the name and the payload's debug form in parentheses; a text payload
// shows in its debug form (text::debug_quoted).
#pragma once

#include <string>
#include <variant>

namespace vel {

struct DatabaseError {
  enum class Kind { QueryFailed, NotFound, InvalidFilter, ConnectionError, OrmError };
  Kind kind;
  std::string text;
  static DatabaseError query_failed(std::string t) { return {Kind::QueryFailed, std::move(t)}; }
  static DatabaseError not_found(std::string t) { return {Kind::NotFound, std::move(t)}; }
  static DatabaseError invalid_filter(std::string t) { return {Kind::InvalidFilter, std::move(t)}; }
  static DatabaseError connection_error(std::string t) { return {Kind::ConnectionError, std::move(t)}; }
  // Conversion from an ORM (SQL layer) error: always `OrmError` with the error's display text.
  static DatabaseError orm_error(std::string t) { return {Kind::OrmError, std::move(t)}; }
  std::string display() const;
  std::string debug() const;
  friend bool operator==(const DatabaseError&, const DatabaseError&) = default;
};

// Name of the SQL layer that starts the display text of `DatabaseError::OrmError`.
inline constexpr const char* kOrmLayerName = "SQLite";

struct ConfigError {
  enum class Kind { MissingConfig, InvalidValue, FileNotFound, ParseError };
  Kind kind;
  std::string text;
  std::string display() const;
  std::string debug() const;
  friend bool operator==(const ConfigError&, const ConfigError&) = default;
};

struct NetworkError {
  enum class Kind { MqttBroker, MqttClient, HttpRequest, BindError, PortAllocationFailed };
  Kind kind;
  std::string text;  // empty and unused for PortAllocationFailed
  std::string display() const;
  std::string debug() const;
  friend bool operator==(const NetworkError&, const NetworkError&) = default;
};

struct SerializationError {
  enum class Kind { Json, Failed };
  Kind kind;
  std::string text;
  // Conversion from a JSON reader error: always `Json` with the error's display text.
  static SerializationError json(std::string t) { return {Kind::Json, std::move(t)}; }
  std::string display() const;
  std::string debug() const;
  friend bool operator==(const SerializationError&, const SerializationError&) = default;
};

class SystemError {
 public:
  struct ContainerNotInitialized {
    friend bool operator==(const ContainerNotInitialized&, const ContainerNotInitialized&) = default;
  };
  struct Internal {
    std::string text;
    friend bool operator==(const Internal&, const Internal&) = default;
  };
  using Value = std::variant<DatabaseError, ConfigError, NetworkError, SerializationError,
                             ContainerNotInitialized, Internal>;

  SystemError(Value v) : v_(std::move(v)) {}  // NOLINT
  static SystemError container_not_initialized() { return SystemError(ContainerNotInitialized{}); }
  static SystemError internal(std::string t) { return SystemError(Internal{std::move(t)}); }

  const Value& value() const { return v_; }
  std::string display() const;
  std::string debug() const;
  friend bool operator==(const SystemError&, const SystemError&) = default;

 private:
  Value v_;
};

}  // namespace vel
