// libFuzzer target for the codec: arbitrary bytes through the incremental decoder, in chunks,
// and every decoded packet back through the encoder, which must reproduce the same packet.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "mqtt/codec.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vel::mqtt;
  if (size == 0) return 0;
  // The first byte picks the chunk size, so packets get split at every kind of boundary.
  const std::size_t chunk = 1 + data[0] % 17;
  std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
  Decoder dec(1 << 16);
  for (std::size_t i = 0; i < in.size(); i += chunk) {
    dec.feed(in.substr(i, chunk));
    for (;;) {
      auto r = dec.next();
      if (!r || !*r) break;
      const Packet& p = **r;
      (void)to_string(p);
      std::string wire = encode(p);
      Decoder again;
      again.feed(wire);
      auto back = again.next();
      if (!back || !*back || !(**back == p) || again.buffered() != 0) std::abort();
    }
    if (dec.failed()) break;
  }
  // Topic rules on the raw text: a valid name matched against a valid filter never crashes, and
  // a filter always matches a name equal to it.
  const std::size_t cut = in.find('\n');
  if (cut != std::string_view::npos) {
    std::string_view filter = in.substr(0, cut), topic = in.substr(cut + 1);
    if (valid_topic_filter(filter) && valid_topic_name(topic)) (void)subscription_matches(filter, topic);
    if (valid_topic_name(filter) && !subscription_matches(filter, filter)) std::abort();
  }
  return 0;
}
