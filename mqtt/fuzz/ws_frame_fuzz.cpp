// libFuzzer target for the WebSocket frame reader: arbitrary bytes read as one side's frames in
// pieces must give what they give whole; a decoded header encodes back to its own bytes; and the
// data read, framed again, reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mqtt/ws_frame.hpp"

namespace {

using namespace vel::mqtt::ws;

struct Outcome {
  std::string data;
  std::vector<std::pair<Opcode, std::string>> controls;
  std::string failure;
  std::size_t left = 0;
  bool operator==(const Outcome& o) const {
    // What is left unfed after a failure depends on the pieces; the rest does not.
    return data == o.data && controls == o.controls && failure == o.failure && (!failure.empty() || left == o.left);
  }
};

Outcome run(Sender from, std::string_view wire, std::size_t chunk) {
  FrameReader reader(from);
  Outcome o;
  std::string buffered;
  for (std::size_t i = 0; i < wire.size() && o.failure.empty(); i += chunk) {
    buffered.append(wire.substr(i, chunk));
    for (;;) {
      const auto s = reader.read(buffered, o.data);
      if (s.used > buffered.size()) std::abort();
      buffered.erase(0, s.used);
      if (s.kind == FrameReader::Kind::NeedMore) break;
      if (s.kind == FrameReader::Kind::Failed) {
        o.failure = reader.failure();
        break;
      }
      if (reader.control_payload().size() > kMaxControlPayload) std::abort();
      o.controls.emplace_back(reader.control_opcode(), reader.control_payload());
    }
  }
  o.left = buffered.size();
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the sender and the piece size, so frames get cut at every kind of place.
  const Sender from = (data[0] & 0x80) ? Sender::Client : Sender::Server;
  const std::size_t chunk = 1 + data[0] % 17;
  const std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
  const Outcome whole = run(from, in, in.empty() ? 1 : in.size());
  if (!(run(from, in, chunk) == whole)) std::abort();

  auto h = decode_header(in);
  if (h && *h) {
    const FrameHeader& f = **h;
    std::string back;
    encode_header(back, f.opcode, f.length, f.masked ? &f.key : nullptr, f.fin);
    if (back != in.substr(0, f.size)) std::abort();
  }

  if (!whole.data.empty()) {
    const MaskKey key = {0x01, 0x02, 0x03, 0x04};
    std::string wire;
    encode_frame(wire, Opcode::Binary, whole.data, from == Sender::Client ? &key : nullptr);
    const Outcome again = run(from, wire, chunk);
    if (again.data != whole.data || !again.failure.empty() || again.left != 0) std::abort();
  }
  return 0;
}
