// The wire form of the packets.
#include <cassert>

#include "mqtt/codec.hpp"

namespace vel::mqtt {
namespace {

void put_u16(std::uint16_t v, std::string& out) {
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v & 0xFF);
}
void put_str(std::string_view s, std::string& out) {
  assert(s.size() <= kMaxStringLength);
  if (s.size() > kMaxStringLength) s = s.substr(0, kMaxStringLength);
  put_u16(static_cast<std::uint16_t>(s.size()), out);
  out += s;
}
std::size_t str_len(std::string_view s) { return 2 + std::min(s.size(), kMaxStringLength); }

// Writes the fixed header; returns false when the body is too long for any packet.
void header(std::uint8_t first, std::size_t body, std::string& out) {
  out += static_cast<char>(first);
  bool ok = encode_remaining_length(body, out);
  assert(ok);
  if (!ok) encode_remaining_length(kMaxRemainingLength, out);
}

std::uint8_t first_byte(PacketType t, std::uint8_t flags = 0) {
  return static_cast<std::uint8_t>((static_cast<std::uint8_t>(t) << 4) | flags);
}

void enc(const Connect& p, std::string& out) {
  std::size_t body = str_len(p.protocol_name) + 1 + 1 + 2 + str_len(p.client_id);
  std::uint8_t flags = 0;
  if (p.clean_session) flags |= 0x02;
  if (p.will) {
    flags |= 0x04 | static_cast<std::uint8_t>(static_cast<std::uint8_t>(p.will->qos) << 3);
    if (p.will->retain) flags |= 0x20;
    body += str_len(p.will->topic) + str_len(p.will->payload);
  }
  if (p.username) flags |= 0x80, body += str_len(*p.username);
  if (p.password) flags |= 0x40, body += str_len(*p.password);
  header(first_byte(PacketType::Connect), body, out);
  put_str(p.protocol_name, out);
  out += static_cast<char>(p.protocol_level);
  out += static_cast<char>(flags);
  put_u16(p.keep_alive, out);
  put_str(p.client_id, out);
  if (p.will) {
    put_str(p.will->topic, out);
    put_str(p.will->payload, out);
  }
  if (p.username) put_str(*p.username, out);
  if (p.password) put_str(*p.password, out);
}

void enc(const Connack& p, std::string& out) {
  header(first_byte(PacketType::Connack), 2, out);
  out += static_cast<char>(p.session_present ? 1 : 0);
  out += static_cast<char>(p.return_code);
}

void enc(const Publish& p, std::string& out) {
  encode(PublishView{p.dup, p.qos, p.retain, p.topic, p.packet_id, p.payload}, out);
}

void enc_id(PacketType t, std::uint8_t flags, std::uint16_t id, std::string& out) {
  out += static_cast<char>(first_byte(t, flags));
  out += static_cast<char>(2);
  put_u16(id, out);
}
void enc(const Puback& p, std::string& out) { enc_id(PacketType::Puback, 0, p.packet_id, out); }
void enc(const Pubrec& p, std::string& out) { enc_id(PacketType::Pubrec, 0, p.packet_id, out); }
void enc(const Pubrel& p, std::string& out) { enc_id(PacketType::Pubrel, 2, p.packet_id, out); }
void enc(const Pubcomp& p, std::string& out) { enc_id(PacketType::Pubcomp, 0, p.packet_id, out); }
void enc(const Unsuback& p, std::string& out) { enc_id(PacketType::Unsuback, 0, p.packet_id, out); }

void enc(const Subscribe& p, std::string& out) {
  std::size_t body = 2;
  for (const auto& s : p.subscriptions) body += str_len(s.filter) + 1;
  header(first_byte(PacketType::Subscribe, 2), body, out);
  put_u16(p.packet_id, out);
  for (const auto& s : p.subscriptions) {
    put_str(s.filter, out);
    out += static_cast<char>(s.qos);
  }
}
void enc(const Suback& p, std::string& out) {
  header(first_byte(PacketType::Suback), 2 + p.return_codes.size(), out);
  put_u16(p.packet_id, out);
  for (std::uint8_t c : p.return_codes) out += static_cast<char>(c);
}
void enc(const Unsubscribe& p, std::string& out) {
  std::size_t body = 2;
  for (const auto& f : p.filters) body += str_len(f);
  header(first_byte(PacketType::Unsubscribe, 2), body, out);
  put_u16(p.packet_id, out);
  for (const auto& f : p.filters) put_str(f, out);
}
void enc_empty(PacketType t, std::string& out) {
  out += static_cast<char>(first_byte(t));
  out += '\0';
}
void enc(const Pingreq&, std::string& out) { enc_empty(PacketType::Pingreq, out); }
void enc(const Pingresp&, std::string& out) { enc_empty(PacketType::Pingresp, out); }
void enc(const Disconnect&, std::string& out) { enc_empty(PacketType::Disconnect, out); }

}  // namespace

bool encode_remaining_length(std::size_t n, std::string& out) {
  if (n > kMaxRemainingLength) return false;
  do {
    std::uint8_t byte = n % 128;
    n /= 128;
    if (n > 0) byte |= 0x80;
    out += static_cast<char>(byte);
  } while (n > 0);
  return true;
}

void encode(const Packet& p, std::string& out) {
  std::visit([&out](const auto& x) { enc(x, out); }, p);
}

std::string encode(const Packet& p) {
  std::string out;
  encode(p, out);
  return out;
}

void encode(const PublishView& p, std::string& out) {
  std::uint8_t flags = static_cast<std::uint8_t>(static_cast<std::uint8_t>(p.qos) << 1);
  if (p.dup) flags |= 0x08;
  if (p.retain) flags |= 0x01;
  std::size_t body = str_len(p.topic) + (p.qos != QoS::AtMostOnce ? 2 : 0) + p.payload.size();
  out.reserve(out.size() + 5 + body);
  header(first_byte(PacketType::Publish, flags), body, out);
  put_str(p.topic, out);
  if (p.qos != QoS::AtMostOnce) put_u16(p.packet_id, out);
  out += p.payload;
}

}  // namespace vel::mqtt
