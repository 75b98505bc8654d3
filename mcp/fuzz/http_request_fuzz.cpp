// libFuzzer target: arbitrary bytes, as a connection receives them, through the HTTP request
// reader and the MCP router, as the server's request cycle drives them.  The first byte picks
// how the bytes arrive (whole, or in pieces of 1 to 255 bytes).  It checks that:
//   - reading never crashes, and what the reader holds stays within its limits;
//   - a refused request ends the connection: nothing after it is read, let alone answered;
//   - an answer is written only for a request read whole, and after an answer that closes the
//     connection nothing more is answered;
//   - every answer's wire form is a well-formed HTTP/1.x response.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/runtime.hpp"
#include "mcp/http_router.hpp"
#include "mcp/request_reader.hpp"
#include "../tests/echo_handler.hpp"

namespace {

using namespace vel::mcp;
using Status = RequestReader::Status;

constexpr std::uint16_t kPort = 8080;

struct World {
  vel::rt::Runtime runtime{1};
  HttpSettings settings = [] {
    HttpSettings s;
    s.request.max_body = 64 * 1024;  // smaller bounds, so that the fuzzer reaches them
    s.request.max_head = 2 * 1024;
    s.request.max_line = 512;
    s.max_sessions = 8;
    return s;
  }();
  HttpRouter router{std::make_shared<const testing::EchoHandler>(), settings, kPort};
};

void require(bool ok) {
  if (!ok) std::abort();
}

// The wire form of an answer: a status line, fields and a Content-Length that covers the body.
void check_wire(const std::string& wire) {
  require(wire.starts_with("HTTP/1.1 ") || wire.starts_with("HTTP/1.0 "));
  const auto end = wire.find("\r\n\r\n");
  require(end != std::string::npos);
  const auto length = wire.find("\r\nContent-Length: ");
  require(length != std::string::npos && length < end);
  require(std::strtoull(wire.c_str() + length + 18, nullptr, 10) == wire.size() - end - 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World* world = new World();
  if (size == 0) return 0;
  const std::size_t step = data[0] == 0 ? size : data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  RequestReader reader(world->settings.request);
  std::string buffered;  // what the connection has read and the reader has not taken
  bool open = true;
  std::size_t answers = 0, requests = 0;
  while (open && !(bytes.empty() && buffered.empty())) {
    if (buffered.empty() || reader.status() == Status::Head || reader.status() == Status::Body) {
      const std::size_t n = std::min(step, bytes.size());
      buffered.append(bytes.substr(0, n));
      bytes.remove_prefix(n);
    }
    const std::size_t used = reader.read(buffered);
    require(used <= buffered.size());
    buffered.erase(0, used);
    require(reader.request().body.size() <= world->settings.request.max_body);
    switch (reader.status()) {
      case Status::Head:
      case Status::Body:
        require(buffered.empty());  // it takes everything until its request ends
        if (bytes.empty()) open = false;  // the client stopped sending: the deadline would end it
        break;
      case Status::Refused: {
        const RequestRefusal& r = reader.refusal();
        require(r.status == 400 || r.status == 413 || r.status == 431 || r.status == 501 || r.status == 505);
        check_wire(wire_form(rpc_error_reply(r.status, kInvalidRequest, r.reason), reader.version(), false));
        require(reader.read(buffered) == 0 && reader.read("GET / HTTP/1.1\r\n\r\n") == 0);
        ++answers;
        open = false;
        break;
      }
      case Status::Done: {
        ++requests;
        const bool keep_alive = reader.keep_alive();
        const unsigned version = reader.version();
        HttpRequest req = reader.take_request();
        HttpReply reply = world->runtime.block_on(world->router.route(req));
        check_wire(wire_form(reply, version, keep_alive && !reply.close));
        ++answers;
        require(answers == requests);
        open = keep_alive && !reply.close;
        reader.reset();
        break;
      }
    }
  }
  require(answers <= requests + 1);
  return 0;
}
