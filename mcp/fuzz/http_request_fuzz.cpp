// libFuzzer target: arbitrary bytes, as a connection receives them, through the HTTP request
// reader, the MCP router and the connection table's memory budget, as the server's request cycle
// drives them.  The first byte picks how the bytes arrive (whole, or in reads of 1 to 255
// bytes); the second how much of the budget another connection holds.  It checks that:
//   - reading never crashes, and what the reader holds stays within its limits;
//   - a refused request ends the connection: nothing after it is read, let alone answered;
//   - an answer is written only for a request read whole, and after an answer that closes the
//     connection nothing more is answered;
//   - every answer's head is a well-formed HTTP/1.x response head whose Content-Length is its
//     body's size;
//   - the budget counts what the connection holds: a body grows only by the room reserved for it
//     before a read (but for the bytes that came with its head, which are counted after), room
//     that finds the budget taken waits until the other connection gives its share back and is
//     then granted, a request is let through to be routed when nothing else is routed or
//     written, an answer past the budget closes its writer once stalled, and when all is given
//     back the budget holds nothing.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/runtime.hpp"
#include "connection_table.hpp"
#include "mcp/http_router.hpp"
#include "mcp/request_reader.hpp"
#include "../tests/echo_handler.hpp"

namespace {

using namespace vel::mcp;
using Status = RequestReader::Status;

constexpr std::uint16_t kPort = 8080;
// Small bounds, so that the fuzzer reaches them: bodies of a few KiB pass the budget.
constexpr std::size_t kBudget = 8 * 1024;
constexpr std::size_t kFloor = 256;  // room given whatever the total (the server: a read buffer)

struct World {
  vel::rt::Runtime runtime{1};
  HttpSettings settings = [] {
    HttpSettings s;
    s.request.max_body = 64 * 1024;
    s.request.max_head = 2 * 1024;
    s.request.max_line = 512;
    s.max_sessions = 8;
    return s;
  }();
  HttpRouter router{std::make_shared<const testing::EchoHandler>(), settings, kPort};
};

// Ends the run at a failed check, telling its line.
void require(bool ok, int line = __builtin_LINE()) {
  if (ok) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}

// The head of an answer: a status line, fields and a Content-Length of the body's size.
void check_wire(const std::string& head, const std::string& body) {
  require(head.starts_with("HTTP/1.1 ") || head.starts_with("HTTP/1.0 "));
  require(head.find("\r\n\r\n") == head.size() - 4);
  const auto length = head.find("\r\nContent-Length: ");
  require(length != std::string::npos);
  require(std::strtoull(head.c_str() + length + 18, nullptr, 10) == body.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World* world = new World();
  if (size < 2) return 0;
  const std::size_t step = data[0] == 0 ? size : data[0];
  const std::size_t other_holds = std::size_t{data[1]} * 64;  // up to twice the budget
  std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  const auto stall = std::chrono::seconds(1);
  ConnectionTable table({.capacity = 4, .budget = kBudget, .stall = stall});
  bool woken = false, shed = false;
  auto slot = table.admit([&] { shed = true; }, [&] { woken = true; }, Clock::time_point{});
  auto other = table.admit([] {}, {}, Clock::time_point{});
  require(slot && other && table.reserve(*other, other_holds));  // nothing else held: granted
  std::size_t other_held = other_holds, body_held = 0;
  auto now = Clock::time_point{} + std::chrono::hours(1);

  RequestReader reader(world->settings.request);
  std::string buffered;  // what the connection has read and the reader has not taken
  bool open = true;
  std::size_t answers = 0, requests = 0;
  // Writes `reply` as the server does: counted in the budget, and past it its writer closed once
  // stalled.  False when it was closed.
  auto write = [&](const HttpReply& reply, unsigned version, bool keep_alive) {
    const std::string head = wire_head(reply, version, keep_alive);
    check_wire(head, reply.body);
    const std::size_t held = head.capacity() + reply.body.capacity();
    slot->enter(Stage::Answering, now);
    if (table.charge(*slot, held, now)) {
      const bool over = table.sweep(now + 2 * stall);  // its client never took a byte
      require(shed || !over);
      if (shed) {
        require(table.held() == other_held);
        return false;
      }
    }
    require(table.held() == other_held + body_held + held);
    table.release(*slot, held);
    return true;
  };
  while (open && !(bytes.empty() && buffered.empty())) {
    bool planned = false;  // room was reserved for what the reader is given now
    if (buffered.empty() || reader.status() == Status::Head || reader.status() == Status::Body) {
      if (reader.status() == Status::Body) {
        require(buffered.empty());
        // As the server asks: a declared length all at once, a chunked body a read at a time.
        const std::size_t want =
            reader.body_capacity_for(reader.content_length() ? world->settings.request.max_body : step);
        if (want > body_held) {
          woken = false;
          slot->enter(Stage::Body, now);
          if (!table.reserve(*slot, want - body_held, want <= kFloor)) {
            require(!woken && other_held > 0);
            table.leave(*other);  // the other connection ends and gives its share back
            other_held = 0;
            require(woken);
          }
          body_held = want;
          reader.reserve_body(want);
        }
        planned = true;
      }
      const std::size_t n = std::min(step, bytes.size());
      buffered.append(bytes.substr(0, n));
      bytes.remove_prefix(n);
    }
    const std::size_t used = reader.read(buffered);
    require(used <= buffered.size());
    buffered.erase(0, used);
    const std::string& body = reader.request().body;
    require(body.size() <= world->settings.request.max_body);
    if (planned) {
      require(body.capacity() <= body_held);
    } else if (body.capacity() > body_held) {  // the bytes that came with the head
      table.charge(*slot, body.capacity() - body_held, now);  // never closes a connection that reads
      body_held = body.capacity();
    }
    require(!shed && table.held() == other_held + body_held);
    switch (reader.status()) {
      case Status::Head:
      case Status::Body:
        require(buffered.empty());  // it takes everything until its request ends
        if (bytes.empty()) open = false;  // the client stopped sending: the deadline would end it
        break;
      case Status::Refused: {
        const RequestRefusal& r = reader.refusal();
        require(r.status == 400 || r.status == 413 || r.status == 431 || r.status == 501 || r.status == 505);
        write(rpc_error_reply(r.status, kInvalidRequest, r.reason), reader.version(), false);
        require(reader.read(buffered) == 0 && reader.read("GET / HTTP/1.1\r\n\r\n") == 0);
        ++answers;
        open = false;
        break;
      }
      case Status::Done: {
        ++requests;
        const bool keep_alive = reader.keep_alive();
        const unsigned version = reader.version();
        HttpReply reply;
        {
          const HttpRequest req = reader.take_request();
          require(table.begin_routing());  // no answer is being written, none being routed
          slot->enter(Stage::Routing, now);
          reply = world->runtime.block_on(world->router.route(req));
          table.routed(reply.body.capacity());
        }
        table.release(*slot, body_held);  // the request's body has gone
        body_held = 0;
        ++answers;
        require(answers == requests);
        open = write(reply, version, keep_alive && !reply.close) && keep_alive && !reply.close;
        reader.reset();
        now += std::chrono::seconds(10);
        slot->enter(Stage::Headers, now);
        break;
      }
    }
  }
  require(answers <= requests + 1);
  table.leave(*slot);
  table.leave(*other);
  require(table.held() == 0);
  return 0;
}
