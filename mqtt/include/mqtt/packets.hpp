// The fourteen MQTT 3.1.1 control packets as plain values.
//
// One type per packet: its fields, `==`, and a printed form (`to_string`, also through `<<`).
// The wire form lives in codec.hpp (`encode`, `decode_packet`, `Decoder`).  Byte strings
// (payloads, passwords, wire bytes) are held in std::string, which is binary-safe.
//
// Thread safety: plain values; share them read-only or copy them.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace vel::mqtt {

enum class QoS : std::uint8_t { AtMostOnce = 0, AtLeastOnce = 1, ExactlyOnce = 2 };

// The packet type numbers of the fixed header (high nibble of its first byte).
enum class PacketType : std::uint8_t {
  Connect = 1,
  Connack = 2,
  Publish = 3,
  Puback = 4,
  Pubrec = 5,
  Pubrel = 6,
  Pubcomp = 7,
  Subscribe = 8,
  Suback = 9,
  Unsubscribe = 10,
  Unsuback = 11,
  Pingreq = 12,
  Pingresp = 13,
  Disconnect = 14,
};

// The protocol level of MQTT 3.1.1, the only one spoken.
inline constexpr std::uint8_t kProtocolLevel = 4;

// CONNACK return codes.
enum class ConnectReturnCode : std::uint8_t {
  Accepted = 0,
  UnacceptableProtocolVersion = 1,
  IdentifierRejected = 2,
  ServerUnavailable = 3,
  BadUserNameOrPassword = 4,
  NotAuthorized = 5,
};

// SUBACK return code for a refused filter.
inline constexpr std::uint8_t kSubackFailure = 0x80;

struct Will {
  std::string topic;
  std::string payload;
  QoS qos = QoS::AtMostOnce;
  bool retain = false;
  friend bool operator==(const Will&, const Will&) = default;
};

// A CONNECT decoded with another protocol level holds only its name and level; the rest keeps
// these defaults (decode_packet reads no further).
struct Connect {
  std::string protocol_name = "MQTT";
  std::uint8_t protocol_level = kProtocolLevel;
  bool clean_session = true;
  std::uint16_t keep_alive = 0;  // seconds; 0 turns keep-alive off
  std::string client_id;
  std::optional<Will> will;
  std::optional<std::string> username;
  std::optional<std::string> password;
  friend bool operator==(const Connect&, const Connect&) = default;
};

struct Connack {
  bool session_present = false;
  ConnectReturnCode return_code = ConnectReturnCode::Accepted;
  friend bool operator==(const Connack&, const Connack&) = default;
};

struct Publish {
  bool dup = false;
  QoS qos = QoS::AtMostOnce;
  bool retain = false;
  std::string topic;
  std::uint16_t packet_id = 0;  // present on the wire only for QoS 1 and 2
  std::string payload;
  friend bool operator==(const Publish&, const Publish&) = default;
};

struct Puback {
  std::uint16_t packet_id = 0;
  friend bool operator==(const Puback&, const Puback&) = default;
};
struct Pubrec {
  std::uint16_t packet_id = 0;
  friend bool operator==(const Pubrec&, const Pubrec&) = default;
};
struct Pubrel {
  std::uint16_t packet_id = 0;
  friend bool operator==(const Pubrel&, const Pubrel&) = default;
};
struct Pubcomp {
  std::uint16_t packet_id = 0;
  friend bool operator==(const Pubcomp&, const Pubcomp&) = default;
};

struct Subscription {
  std::string filter;
  QoS qos = QoS::AtMostOnce;
  friend bool operator==(const Subscription&, const Subscription&) = default;
};

struct Subscribe {
  std::uint16_t packet_id = 0;
  std::vector<Subscription> subscriptions;  // at least one
  friend bool operator==(const Subscribe&, const Subscribe&) = default;
};

struct Suback {
  std::uint16_t packet_id = 0;
  std::vector<std::uint8_t> return_codes;  // granted QoS 0..2, or kSubackFailure
  friend bool operator==(const Suback&, const Suback&) = default;
};

struct Unsubscribe {
  std::uint16_t packet_id = 0;
  std::vector<std::string> filters;  // at least one
  friend bool operator==(const Unsubscribe&, const Unsubscribe&) = default;
};

struct Unsuback {
  std::uint16_t packet_id = 0;
  friend bool operator==(const Unsuback&, const Unsuback&) = default;
};

struct Pingreq {
  friend bool operator==(const Pingreq&, const Pingreq&) = default;
};
struct Pingresp {
  friend bool operator==(const Pingresp&, const Pingresp&) = default;
};
struct Disconnect {
  friend bool operator==(const Disconnect&, const Disconnect&) = default;
};

using Packet = std::variant<Connect, Connack, Publish, Puback, Pubrec, Pubrel, Pubcomp, Subscribe, Suback,
                            Unsubscribe, Unsuback, Pingreq, Pingresp, Disconnect>;

// The packet's type number.
PacketType packet_type(const Packet& p);
// "CONNECT", "CONNACK", ... "DISCONNECT".
const char* packet_type_name(PacketType t);

// Printed forms, for logs and test failures, e.g.
//   PUBLISH(topic="a/b", qos=1, retain=false, dup=false, packet_id=7, payload=5 bytes "hello")
// Payloads are shown as at most 32 escaped bytes; a password is shown as "***".
std::string to_string(const Connect& p);
std::string to_string(const Connack& p);
std::string to_string(const Publish& p);
std::string to_string(const Puback& p);
std::string to_string(const Pubrec& p);
std::string to_string(const Pubrel& p);
std::string to_string(const Pubcomp& p);
std::string to_string(const Subscribe& p);
std::string to_string(const Suback& p);
std::string to_string(const Unsubscribe& p);
std::string to_string(const Unsuback& p);
std::string to_string(const Pingreq& p);
std::string to_string(const Pingresp& p);
std::string to_string(const Disconnect& p);
std::string to_string(const Packet& p);

// Streams the printed form (gtest prints packets through these).
inline std::ostream& operator<<(std::ostream& os, const Connect& p) { return os << to_string(p); }
inline std::ostream& operator<<(std::ostream& os, const Connack& p) { return os << to_string(p); }
inline std::ostream& operator<<(std::ostream& os, const Publish& p) { return os << to_string(p); }
inline std::ostream& operator<<(std::ostream& os, const Puback& p) { return os << to_string(p); }
inline std::ostream& operator<<(std::ostream& os, const Pubrec& p) { return os << to_string(p); }
inline std::ostream& operator<<(std::ostream& os, const Pubrel& p) { return os << to_string(p); }
inline std::ostream& operator<<(std::ostream& os, const Pubcomp& p) { return os << to_string(p); }
inline std::ostream& operator<<(std::ostream& os, const Subscribe& p) { return os << to_string(p); }
inline std::ostream& operator<<(std::ostream& os, const Suback& p) { return os << to_string(p); }
inline std::ostream& operator<<(std::ostream& os, const Unsubscribe& p) { return os << to_string(p); }
inline std::ostream& operator<<(std::ostream& os, const Unsuback& p) { return os << to_string(p); }
inline std::ostream& operator<<(std::ostream& os, const Pingreq& p) { return os << to_string(p); }
inline std::ostream& operator<<(std::ostream& os, const Pingresp& p) { return os << to_string(p); }
inline std::ostream& operator<<(std::ostream& os, const Disconnect& p) { return os << to_string(p); }
inline std::ostream& operator<<(std::ostream& os, const Packet& p) { return os << to_string(p); }

}  // namespace vel::mqtt
