// Printed forms of the packets.
#include "mqtt/packets.hpp"

#include <fmt/format.h>

namespace vel::mqtt {
namespace {

// At most `limit` bytes of `s`, quoted, with non-printable bytes as \xNN.
std::string quoted(std::string_view s, std::size_t limit = SIZE_MAX) {
  std::string out = "\"";
  std::size_t n = std::min(s.size(), limit);
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      out += fmt::format("\\x{:02x}", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  if (n < s.size()) out += "...";
  return out;
}

std::string payload_text(std::string_view p) { return fmt::format("{} bytes {}", p.size(), quoted(p, 32)); }

const char* b(bool v) { return v ? "true" : "false"; }
int q(QoS v) { return static_cast<int>(v); }

}  // namespace

const char* packet_type_name(PacketType t) {
  switch (t) {
    case PacketType::Connect: return "CONNECT";
    case PacketType::Connack: return "CONNACK";
    case PacketType::Publish: return "PUBLISH";
    case PacketType::Puback: return "PUBACK";
    case PacketType::Pubrec: return "PUBREC";
    case PacketType::Pubrel: return "PUBREL";
    case PacketType::Pubcomp: return "PUBCOMP";
    case PacketType::Subscribe: return "SUBSCRIBE";
    case PacketType::Suback: return "SUBACK";
    case PacketType::Unsubscribe: return "UNSUBSCRIBE";
    case PacketType::Unsuback: return "UNSUBACK";
    case PacketType::Pingreq: return "PINGREQ";
    case PacketType::Pingresp: return "PINGRESP";
    case PacketType::Disconnect: return "DISCONNECT";
  }
  return "UNKNOWN";
}

PacketType packet_type(const Packet& p) { return static_cast<PacketType>(p.index() + 1); }

std::string to_string(const Connect& p) {
  std::string s = fmt::format("CONNECT(protocol={}, level={}, clean_session={}, keep_alive={}, client_id={}",
                              quoted(p.protocol_name), p.protocol_level, b(p.clean_session), p.keep_alive,
                              quoted(p.client_id));
  if (p.will)
    s += fmt::format(", will=(topic={}, qos={}, retain={}, payload={})", quoted(p.will->topic), q(p.will->qos),
                     b(p.will->retain), payload_text(p.will->payload));
  if (p.username) s += fmt::format(", username={}", quoted(*p.username));
  if (p.password) s += ", password=***";
  return s + ")";
}
std::string to_string(const Connack& p) {
  return fmt::format("CONNACK(session_present={}, return_code={})", b(p.session_present),
                     static_cast<int>(p.return_code));
}
std::string to_string(const Publish& p) {
  return fmt::format("PUBLISH(topic={}, qos={}, retain={}, dup={}, packet_id={}, payload={})", quoted(p.topic),
                     q(p.qos), b(p.retain), b(p.dup), p.packet_id, payload_text(p.payload));
}
std::string to_string(const Puback& p) { return fmt::format("PUBACK(packet_id={})", p.packet_id); }
std::string to_string(const Pubrec& p) { return fmt::format("PUBREC(packet_id={})", p.packet_id); }
std::string to_string(const Pubrel& p) { return fmt::format("PUBREL(packet_id={})", p.packet_id); }
std::string to_string(const Pubcomp& p) { return fmt::format("PUBCOMP(packet_id={})", p.packet_id); }
std::string to_string(const Subscribe& p) {
  std::string s = fmt::format("SUBSCRIBE(packet_id={}, [", p.packet_id);
  for (std::size_t i = 0; i < p.subscriptions.size(); ++i)
    s += fmt::format("{}{} qos={}", i ? ", " : "", quoted(p.subscriptions[i].filter), q(p.subscriptions[i].qos));
  return s + "])";
}
std::string to_string(const Suback& p) {
  std::string s = fmt::format("SUBACK(packet_id={}, [", p.packet_id);
  for (std::size_t i = 0; i < p.return_codes.size(); ++i)
    s += fmt::format("{}0x{:02x}", i ? ", " : "", p.return_codes[i]);
  return s + "])";
}
std::string to_string(const Unsubscribe& p) {
  std::string s = fmt::format("UNSUBSCRIBE(packet_id={}, [", p.packet_id);
  for (std::size_t i = 0; i < p.filters.size(); ++i) s += fmt::format("{}{}", i ? ", " : "", quoted(p.filters[i]));
  return s + "])";
}
std::string to_string(const Unsuback& p) { return fmt::format("UNSUBACK(packet_id={})", p.packet_id); }
std::string to_string(const Pingreq&) { return "PINGREQ"; }
std::string to_string(const Pingresp&) { return "PINGRESP"; }
std::string to_string(const Disconnect&) { return "DISCONNECT"; }
std::string to_string(const Packet& p) {
  return std::visit([](const auto& x) { return to_string(x); }, p);
}

}  // namespace vel::mqtt
