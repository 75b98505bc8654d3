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
//     before a read (but for the bytes that came with its head, which are counted after), a step
//     ahead of what it has received; room that finds the budget taken by another body past it
//     waits until that body gives its share back and is then granted, and room that does not fit
//     otherwise lets the body grow past the budget; a request is let through to be routed when
//     nothing else is routed, in the Routing stage at once; an answer is made under its account,
//     a step at a time, and a making that finds no room for its next step beside others that
//     hold more than a quarter of the budget stops and is replaced by a 503 that tells the client to come
//     back, in the request's id's name, while no step goes past the budget beside them (the
//     request's parsed tree is counted the same way, from its first byte: a parse that finds no
//     room is answered so too, in the name of the id its text holds); an answer
//     whose client never reads is closed once stalled while room is wanted; and when all is
//     given back the budget holds nothing.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/runtime.hpp"
#include "answer_account.hpp"
#include "base/memory_meter.hpp"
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
constexpr std::size_t kSmall = 512;  // an answer always held
constexpr std::size_t kStep = 1024;  // the room a making takes at a time

struct World {
  vel::rt::Runtime runtime{1};
  HttpSettings settings = [] {
    HttpSettings s;
    s.request.max_body = 64 * 1024;
    s.request.max_head = 2 * 1024;
    s.request.max_line = 512;
    s.max_sessions = 8;
    s.body_step = 1024;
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
  ConnectionTable table({.capacity = 4, .budget = kBudget, .stall = stall, .small = kSmall, .step = kStep});
  bool woken = false, shed = false;
  const auto t0 = Clock::time_point{};
  auto slot = table.admit([&] { shed = true; }, [&] { woken = true; }, t0);
  auto other = table.admit([] {}, {}, t0);
  auto third = table.admit([] {}, {}, t0);
  // A byte held by a third connection, so that the other one's body, when it does not fit, grows
  // past the budget and this connection's room waits for it.
  require(slot && other && third && table.reserve(*third, 1, true, t0));
  require(table.reserve(*other, other_holds, false, t0));
  bool other_past = 1 + other_holds > kBudget;
  std::size_t other_held = other_holds + 1, body_held = 0;
  auto now = t0 + std::chrono::hours(1);

  RequestReader reader(world->settings.request);
  std::string buffered;  // what the connection has read and the reader has not taken
  bool open = true;
  std::size_t answers = 0, requests = 0;
  // Writes `reply` as the server does: counted in the budget (`counted` of it already), and its
  // writer closed once stalled while room is wanted.  False when it was closed.
  auto write = [&](const HttpReply& reply, unsigned version, bool keep_alive, std::size_t counted) {
    const std::string head = wire_head(reply, version, keep_alive);
    check_wire(head, reply.body);
    const std::size_t held = head.capacity() + reply.body.capacity();
    slot->enter(Stage::Answering, now);
    table.charge(*slot, held - counted);
    require(table.held() == other_held + body_held + held);
    const bool wanted = table.held() > kBudget;
    table.sweep(now + 2 * stall);  // its client never took a byte
    require(shed == wanted);
    if (shed) {
      require(table.held() == other_held);
      return false;
    }
    table.release(*slot, held);
    return true;
  };
  while (open && !(bytes.empty() && buffered.empty())) {
    bool planned = false;  // room was reserved for what the reader is given now
    if (buffered.empty() || reader.status() == Status::Head || reader.status() == Status::Body) {
      const std::size_t n = std::min(step, bytes.size());
      if (reader.status() == Status::Body) {
        require(buffered.empty());
        // As the server asks: room for the read a step ahead of what has come, at once when it
        // fits or stays within the floor.
        const std::size_t want = world->settings.body_room(reader, n);
        if (want > body_held) {
          woken = false;
          slot->enter(Stage::Body, now);
          const bool fits = want <= kFloor || other_held + want <= kBudget || !other_past;
          if (!table.reserve(*slot, want - body_held, want <= kFloor, now)) {
            require(!fits && !woken);
            table.leave(*other);  // the other connection ends and gives its share back
            other_held = 1;
            other_past = false;
            require(woken);
          } else {
            require(fits);
          }
          body_held = want;
          reader.reserve_body(want);
        }
        planned = true;
      }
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
      table.charge(*slot, body.capacity() - body_held);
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
        write(rpc_error_reply(r.status, kInvalidRequest, r.reason), reader.version(), false, 0);
        require(reader.read(buffered) == 0 && reader.read("GET / HTTP/1.1\r\n\r\n") == 0);
        ++answers;
        open = false;
        break;
      }
      case Status::Done: {
        ++requests;
        table.end_body(*slot);
        const bool keep_alive = reader.keep_alive();
        const unsigned version = reader.version();
        HttpReply reply;
        std::size_t counted = 0;
        {
          const HttpRequest req = reader.take_request();
          // The request parsed and its answer made under one account, as the server does: their
          // room taken in steps, and the parse or the making stopped when a step finds none.
          AnswerAccount account(table, *slot);
          std::optional<HttpRouter::Call> call = prepare_counted(world->router, req, account);
          require(call.has_value() != account.refused());
          const std::uint64_t kind = call ? call->kind() : 0;
          const Json id = call ? call->id() : message_id(req.body);
          // A refused parse answers in the request's name when its id can be read.
          if (!call) require(id == echoed_id(id) && (id.is_null() || id.is_string() || id.is_number_integer()));
          std::optional<HttpReply> answered;
          if (call) {
            require(table.begin_routing(*slot, kind, now));  // nothing else is routed
            require(slot->stage() == Stage::Routing);        // let through and in its stage at once
            // The account is the meter of the task that makes the answer, as the server installs it.
            auto make = [&]() -> vel::rt::Task<std::optional<HttpReply>> {
              vel::rt::MeterScope metered(&account);
              try {
                co_return co_await world->router.answer(std::move(*call));
              } catch (const vel::rt::NoRoom&) {
              }
              co_return std::nullopt;
            };
            answered = world->runtime.block_on(make());
          }
          const bool made = answered.has_value();
          if (made) reply = std::move(*answered);
          require(made != account.refused());
          // A step is refused only beside others that hold more than a quarter of the budget,
          // and no step was granted past the budget beside them.
          require(!account.refused() || other_held > kBudget / 4);
          require(other_held <= kBudget / 4 || table.held() <= std::max(kBudget, other_held + body_held));
          body_held = 0;
          account.settle();
          const std::size_t size = made ? reply.body.capacity() : 0;
          require(table.routed(*slot, kind, account.peak(), size));
          require(table.held() == other_held + size);
          if (made) {
            counted = size;
          } else {
            reply = rpc_error_reply(503, -32000, call ? "Service Unavailable: no memory for the answer now"
                                                      : "Service Unavailable: no memory for the request now", id);
            reply.headers.emplace_back("Retry-After", "1");
          }
        }
        ++answers;
        require(answers == requests);
        open = write(reply, version, keep_alive && !reply.close, counted) && keep_alive && !reply.close;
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
  table.leave(*third);
  require(table.held() == 0 && table.freeing() == 0);
  return 0;
}
