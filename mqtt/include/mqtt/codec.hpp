// The MQTT 3.1.1 codec: packets to bytes and bytes to packets, without any I/O.
//
// Usage:
//
//   #include "mqtt/codec.hpp"
//   using namespace vel::mqtt;
//
//   // Encoding: append the wire form of any packet to a byte string.
//   std::string wire;
//   encode(Publish{.qos = QoS::AtLeastOnce, .topic = "a/b", .packet_id = 7, .payload = "hi"}, wire);
//
//   // Decoding a byte stream: feed bytes as they arrive, then take packets until none is left.
//   Decoder dec(/*max_remaining_length=*/1 << 20);
//   dec.feed(bytes_from_the_socket);
//   for (;;) {
//     Result<std::optional<Packet>> r = dec.next();
//     if (!r) { close_the_connection(r.error().text()); break; }  // malformed: the stream is dead
//     if (!*r) break;                                               // need more bytes
//     std::visit([](auto& p) { ... }, **r);                         // one whole packet
//   }
//
//   // Topics: valid_topic_name, valid_topic_filter, subscription_matches("a/+/#", "a/b/c") (topic.hpp).
//
// After a malformed packet the decoder stays failed: MQTT has no way to resynchronise a stream, so
// the only sound reaction is to close that one connection.
//
// Thread safety: the functions are pure; a Decoder is a value used by one connection at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "mqtt/byte_reader.hpp"
#include "mqtt/packets.hpp"
#include "mqtt/topic.hpp"

namespace vel::mqtt {

// The largest remaining length the four-byte variable integer can carry.
inline constexpr std::size_t kMaxRemainingLength = 268'435'455;
// The longest MQTT string (two-byte length prefix).
inline constexpr std::size_t kMaxStringLength = 65'535;

// Appends the variable-length integer form of `n`.  Returns false (appending nothing) when `n`
// exceeds kMaxRemainingLength.
bool encode_remaining_length(std::size_t n, std::string& out);

// Appends the wire form of `p` to `out`.  Fields are written as given; strings longer than 65535
// bytes and packets longer than kMaxRemainingLength are the caller's fault and are cut short
// (asserted in debug builds), so validate outside input before echoing it.
void encode(const Packet& p, std::string& out);
std::string encode(const Packet& p);

// A PUBLISH whose topic and payload are held elsewhere: a message sent on to many clients is
// encoded for each without being copied into a `Publish` first.  Same wire form as `Publish`.
struct PublishView {
  bool dup = false;
  QoS qos = QoS::AtMostOnce;
  bool retain = false;
  std::string_view topic;
  std::uint16_t packet_id = 0;
  std::string_view payload;
};
void encode(const PublishView& p, std::string& out);

// Decodes one packet from its fixed-header first byte and its body (the `remaining length` bytes
// after the fixed header).  Returns the packet, or an error whose text says why it is malformed
// (reserved flags set, a truncated field, bytes left over, invalid UTF-8 or topic, QoS 3, a packet
// id of 0, an empty SUBSCRIBE, ...).  Packets of either direction are decoded; which ones a peer
// may send is the session's concern.  A CONNECT whose protocol level is not kProtocolLevel is read
// up to its level only, so that its sender can be told its version is refused.
Result<Packet> decode_packet(std::uint8_t first_byte, std::string_view body);

// Incremental decoder: bytes in, whole packets or "malformed" out.
class Decoder {
 public:
  // Packets whose remaining length exceeds `max_remaining_length` are reported as malformed as
  // soon as their fixed header is read, before their body is buffered.
  explicit Decoder(std::size_t max_remaining_length = kMaxRemainingLength)
      : max_remaining_length_(max_remaining_length) {}

  // Appends bytes received from the peer.
  void feed(std::string_view bytes);

  // Returns the next whole packet; an empty optional when more bytes are needed; an error when
  // the stream is malformed (and every later call returns that error again).
  Result<std::optional<Packet>> next();

  // Bytes received but not yet decoded.
  std::size_t buffered() const { return buf_.size() - pos_; }
  bool failed() const { return failed_.has_value(); }

 private:
  std::size_t max_remaining_length_;
  std::string buf_;
  std::size_t pos_ = 0;
  std::optional<Error> failed_;
};

}  // namespace vel::mqtt
