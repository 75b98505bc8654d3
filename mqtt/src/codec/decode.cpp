// Bytes to packets: one packet from its body, and the incremental stream decoder.
#include "mqtt/codec.hpp"

namespace vel::mqtt {
namespace {

Error malformed(std::string_view what) { return Error("malformed packet: " + std::string(what)); }

bool valid_qos(std::uint8_t q) { return q <= 2; }

// Packets made of a packet id alone (PUBACK, PUBREC, PUBREL, PUBCOMP, UNSUBACK).
Result<std::uint16_t> id_only(std::string_view body) {
  ByteReader r(body);
  std::uint16_t id = 0;
  if (!r.read_u16(id)) return malformed("truncated packet id");
  if (!r.empty()) return malformed("bytes after packet id");
  if (id == 0) return malformed("packet id 0");
  return id;
}

Result<Packet> decode_connect(std::string_view body) {
  ByteReader r(body);
  Connect c;
  std::uint8_t flags = 0;
  if (!r.read_utf8(c.protocol_name)) return malformed("bad protocol name");
  if (!r.read_u8(c.protocol_level)) return malformed("truncated CONNECT header");
  // What follows the level is laid out by that level (MQTT 5 puts properties after the keep-alive),
  // so a CONNECT of another level is read no further: the broker answers it with return code 1
  // whatever it holds.
  if (c.protocol_level != kProtocolLevel) return Packet(std::move(c));
  if (!r.read_u8(flags) || !r.read_u16(c.keep_alive)) return malformed("truncated CONNECT header");
  if (flags & 0x01) return malformed("reserved CONNECT flag set");
  c.clean_session = (flags & 0x02) != 0;
  bool will = (flags & 0x04) != 0;
  std::uint8_t will_qos = (flags >> 3) & 0x03;
  bool will_retain = (flags & 0x20) != 0;
  bool has_password = (flags & 0x40) != 0;
  bool has_user = (flags & 0x80) != 0;
  if (!will && (will_qos != 0 || will_retain)) return malformed("will QoS or retain without will");
  if (!valid_qos(will_qos)) return malformed("will QoS 3");
  if (has_password && !has_user) return malformed("password without user name");
  if (!r.read_utf8(c.client_id)) return malformed("bad client id");
  if (will) {
    Will w;
    if (!r.read_utf8(w.topic) || !valid_topic_name(w.topic)) return malformed("bad will topic");
    if (!r.read_binary(w.payload)) return malformed("truncated will payload");
    w.qos = static_cast<QoS>(will_qos);
    w.retain = will_retain;
    c.will = std::move(w);
  }
  if (has_user) {
    std::string u;
    if (!r.read_utf8(u)) return malformed("bad user name");
    c.username = std::move(u);
  }
  if (has_password) {
    std::string pw;
    if (!r.read_binary(pw)) return malformed("truncated password");
    c.password = std::move(pw);
  }
  if (!r.empty()) return malformed("bytes after CONNECT payload");
  return Packet(std::move(c));
}

Result<Packet> decode_publish(std::uint8_t flags, std::string_view body) {
  Publish p;
  p.dup = (flags & 0x08) != 0;
  std::uint8_t qos = (flags >> 1) & 0x03;
  p.retain = (flags & 0x01) != 0;
  if (!valid_qos(qos)) return malformed("PUBLISH QoS 3");
  p.qos = static_cast<QoS>(qos);
  if (p.qos == QoS::AtMostOnce && p.dup) return malformed("DUP set on a QoS 0 PUBLISH");
  ByteReader r(body);
  if (!r.read_utf8(p.topic) || !valid_topic_name(p.topic)) return malformed("bad topic name");
  if (p.qos != QoS::AtMostOnce) {
    if (!r.read_u16(p.packet_id)) return malformed("truncated packet id");
    if (p.packet_id == 0) return malformed("packet id 0");
  }
  p.payload.assign(r.read_rest());
  return Packet(std::move(p));
}

Result<Packet> decode_subscribe(std::string_view body) {
  ByteReader r(body);
  Subscribe s;
  if (!r.read_u16(s.packet_id)) return malformed("truncated packet id");
  if (s.packet_id == 0) return malformed("packet id 0");
  while (!r.empty()) {
    Subscription sub;
    std::uint8_t q = 0;
    if (!r.read_utf8(sub.filter) || !valid_topic_filter(sub.filter)) return malformed("bad topic filter");
    if (!r.read_u8(q)) return malformed("truncated requested QoS");
    if (!valid_qos(q)) return malformed("bad requested QoS");
    sub.qos = static_cast<QoS>(q);
    s.subscriptions.push_back(std::move(sub));
  }
  if (s.subscriptions.empty()) return malformed("SUBSCRIBE without filters");
  return Packet(std::move(s));
}

Result<Packet> decode_suback(std::string_view body) {
  ByteReader r(body);
  Suback s;
  if (!r.read_u16(s.packet_id)) return malformed("truncated packet id");
  if (s.packet_id == 0) return malformed("packet id 0");
  std::uint8_t c = 0;
  while (r.read_u8(c)) {
    if (!valid_qos(c) && c != kSubackFailure) return malformed("bad SUBACK return code");
    s.return_codes.push_back(c);
  }
  if (s.return_codes.empty()) return malformed("SUBACK without return codes");
  return Packet(std::move(s));
}

Result<Packet> decode_unsubscribe(std::string_view body) {
  ByteReader r(body);
  Unsubscribe u;
  if (!r.read_u16(u.packet_id)) return malformed("truncated packet id");
  if (u.packet_id == 0) return malformed("packet id 0");
  while (!r.empty()) {
    std::string f;
    if (!r.read_utf8(f) || !valid_topic_filter(f)) return malformed("bad topic filter");
    u.filters.push_back(std::move(f));
  }
  if (u.filters.empty()) return malformed("UNSUBSCRIBE without filters");
  return Packet(std::move(u));
}

}  // namespace

Result<Packet> decode_packet(std::uint8_t first_byte, std::string_view body) {
  const std::uint8_t type = first_byte >> 4;
  const std::uint8_t flags = first_byte & 0x0F;
  // Fixed-header flags are reserved for every type but PUBLISH; PUBREL, SUBSCRIBE and
  // UNSUBSCRIBE carry 0b0010, all others 0.
  auto want_flags = [&](std::uint8_t f) { return flags == f; };
  auto with_id = [&](auto make) -> Result<Packet> {
    auto id = id_only(body);
    if (!id) return std::move(id).error();
    return Packet(make(*id));
  };
  switch (static_cast<PacketType>(type)) {
    case PacketType::Connect:
      if (!want_flags(0)) break;
      return decode_connect(body);
    case PacketType::Connack: {
      if (!want_flags(0)) break;
      if (body.size() != 2) return malformed("CONNACK length");
      auto ack = static_cast<std::uint8_t>(body[0]);
      if (ack & 0xFE) return malformed("reserved CONNACK flag set");
      return Packet(Connack{(ack & 1) != 0, static_cast<ConnectReturnCode>(static_cast<std::uint8_t>(body[1]))});
    }
    case PacketType::Publish:
      return decode_publish(flags, body);
    case PacketType::Puback:
      if (!want_flags(0)) break;
      return with_id([](std::uint16_t id) { return Puback{id}; });
    case PacketType::Pubrec:
      if (!want_flags(0)) break;
      return with_id([](std::uint16_t id) { return Pubrec{id}; });
    case PacketType::Pubrel:
      if (!want_flags(2)) break;
      return with_id([](std::uint16_t id) { return Pubrel{id}; });
    case PacketType::Pubcomp:
      if (!want_flags(0)) break;
      return with_id([](std::uint16_t id) { return Pubcomp{id}; });
    case PacketType::Subscribe:
      if (!want_flags(2)) break;
      return decode_subscribe(body);
    case PacketType::Suback:
      if (!want_flags(0)) break;
      return decode_suback(body);
    case PacketType::Unsubscribe:
      if (!want_flags(2)) break;
      return decode_unsubscribe(body);
    case PacketType::Unsuback:
      if (!want_flags(0)) break;
      return with_id([](std::uint16_t id) { return Unsuback{id}; });
    case PacketType::Pingreq:
    case PacketType::Pingresp:
    case PacketType::Disconnect:
      if (!want_flags(0)) break;
      if (!body.empty()) return malformed("bytes in an empty packet");
      if (type == 12) return Packet(Pingreq{});
      if (type == 13) return Packet(Pingresp{});
      return Packet(Disconnect{});
    default:
      return malformed("reserved packet type " + std::to_string(type));
  }
  return malformed("reserved fixed-header flags");
}

void Decoder::feed(std::string_view bytes) {
  if (failed_) return;
  // Drop consumed bytes before growing, so the buffer holds at most one partial packet plus
  // the new bytes.
  if (pos_ > 0 && (pos_ == buf_.size() || pos_ >= 4096)) {
    buf_.erase(0, pos_);
    pos_ = 0;
  }
  buf_.append(bytes);
}

Result<std::optional<Packet>> Decoder::next() {
  if (failed_) return *failed_;
  const std::size_t avail = buf_.size() - pos_;
  if (avail < 2) return std::optional<Packet>{};
  const auto* p = reinterpret_cast<const unsigned char*>(buf_.data() + pos_);
  std::size_t len = 0;
  std::size_t mult = 1;
  std::size_t i = 1;
  for (;; ++i) {
    if (i > 4) {
      failed_ = malformed("remaining length longer than four bytes");
      return *failed_;
    }
    if (i >= avail) return std::optional<Packet>{};
    len += (p[i] & 0x7F) * mult;
    mult *= 128;
    if ((p[i] & 0x80) == 0) break;
  }
  if (len > max_remaining_length_) {
    failed_ = Error("packet too large: " + std::to_string(len) + " bytes");
    return *failed_;
  }
  const std::size_t header = i + 1;
  if (avail - header < len) return std::optional<Packet>{};
  auto r = decode_packet(p[0], std::string_view(buf_.data() + pos_ + header, len));
  pos_ += header + len;
  if (!r) {
    failed_ = std::move(r).error();
    return *failed_;
  }
  if (pos_ == buf_.size()) {
    buf_.clear();
    pos_ = 0;
  }
  return std::optional<Packet>(std::move(*r));
}

}  // namespace vel::mqtt
