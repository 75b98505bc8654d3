// libFuzzer target: arbitrary bytes, as a connection receives them, through the HTTP request
// reader, the MCP router and the connection table's admission, as the server's request cycle
// (connection_read.cpp, connection_answer.cpp) drives them.  The first byte picks how the bytes
// arrive (whole, or in reads of 1 to 255 bytes); the second how much of the heap another
// connection's body holds (up to twice the budget; past the budget it is the one claim past it).
// The table's heap is a figure the run keeps, of what each connection's parts hold, and the
// answer's making is metered by its account against the real heap count of the task that makes
// it.  It checks that:
//   - reading never crashes, and what the reader holds stays within its limits;
//   - a refused request ends the connection: nothing after it is read, let alone answered;
//   - an answer is written only for a request read whole, and after an answer that closes the
//     connection nothing more is answered;
//   - every answer's head is a well-formed HTTP/1.x response head whose Content-Length is its
//     body's size;
//   - after every step (a claim, its begun part, a turn, each check of the making, the answer's
//     hold and release) the table's figure is what the heap holds and what is promised, never
//     below the heap; what it has promised is what the connections' claims promised and have not
//     begun (a body's step, a tree, what a turn's kind is expected still to take, as the making's
//     growth meets it); and what its claims hold is what the connections' parts hold;
//   - a body grows only by the room claimed for it before a read (but for the bytes that came
//     with its head, which are held after), a step ahead of what it has received;
//   - a claim (a body's step, a tree, a turn of a kind whose makings took more than `small`) is
//     granted when it fits beside the figure, or as the one claim past the budget (a body's
//     whatever the load, any other beside a light load); one that is not waits, and is granted,
//     or not, by the same rule as soon as the other connection leaves (else its wait runs out
//     and the request is answered with a 503); nothing goes past the budget but the one past
//     claim (and what is always given: a read's worth of a body, a small tree), and it stays past
//     until its request is routed (a body's, until the body is whole);
//   - a request let through is in the Routing stage at once; a making's step (what it asks
//     beyond what is still promised to it) is refused only when it does not fit and cannot be the
//     one past the budget, the making stops there, and its request is answered with a 503 in its
//     id's name;
//   - an answer whose client never reads is closed once stalled while room is wanted, and its
//     claims go at once: the table holds the other connections' again;
//   - once every connection has left the table holds and promises nothing.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "../tests/echo_handler.hpp"
#include "answer_account.hpp"
#include "answer_sizes.hpp"
#include "base/heap.hpp"
#include "base/memory_meter.hpp"
#include "base/runtime.hpp"
#include "connection_table.hpp"
#include "mcp/http_router.hpp"
#include "mcp/request_reader.hpp"

namespace {

using namespace vel::mcp;
using Status = RequestReader::Status;

constexpr std::uint16_t kPort = 8080;
// Small bounds, so that the fuzzer reaches them: bodies of a few KiB pass the budget.
constexpr std::size_t kBudget = 8 * 1024;
constexpr std::size_t kLight = kBudget / 8;  // the load beside which a tree or making may go past the budget
constexpr std::size_t kFloor = 256;  // room given whatever the figure (the server: a read buffer)
constexpr std::size_t kSmall = 512;  // a tree always given room; a kind whose makings take more takes a turn
constexpr std::size_t kStep = 1024;  // the room a making asks for ahead of what it holds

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

// Which connection holds the one claim past the budget.
enum class Past { None, Ours, Other };

// One run's table, with its heap figure and what each connection's parts hold and promise, as
// the run expects them.
struct Run {
  // What the heap holds, by owner: the third connection's first read, the other connection's
  // body, and this connection's body, tree, making and answer.
  std::size_t third_heap = 0, other_heap = 0, body_heap = 0, tree_heap = 0, making_heap = 0, answer_heap = 0;
  std::size_t heap() const { return third_heap + other_heap + body_heap + tree_heap + making_heap + answer_heap; }
  ConnectionTable table{{.capacity = 4,
                         .budget = kBudget,
                         .stall = std::chrono::seconds(1),
                         .small = kSmall,
                         .step = kStep,
                         .heap = [this] { return heap(); },
                         .resident = [] { return std::size_t{0}; }}};  // the allocator keeps nothing freed
  // What this connection's claims hold, and of that what is promised, by part; the others' claims.
  std::size_t body_held = 0, tree_held = 0, making_held = 0, answer_held = 0;
  std::size_t body_promised = 0, tree_promised = 0, making_promised = 0;
  std::size_t others_held = 0;
  bool listed = true;      // this connection is in the table (neither shed nor left)
  bool other_here = true;  // the other connection has not left
  Past past = Past::None;
  bool past_is_body = false;  // this connection's claim past the budget is its body's
  bool woken = false, shed = false;
  AnswerSizes sizes;  // what the table has learnt of the kinds, as routed tells it

  std::size_t held() const { return body_held + tree_held + making_held + answer_held; }
  std::size_t promised() const { return body_promised + tree_promised + making_promised; }
  std::size_t figure() const { return heap() + promised(); }

  // The table's figures are the run's.
  void check(int line = __builtin_LINE()) const {
    require(table.promised() == promised(), line);
    require(table.figure() == heap() + table.promised(), line);
    require(table.figure() >= heap(), line);
    require(table.held() == (listed ? held() : 0) + others_held, line);
  }

  // Rule 1 for a claim of `bytes` by this connection, now.
  bool fits(std::size_t bytes, bool body) const {
    if (figure() + bytes <= kBudget || past == Past::Ours) return true;
    if (past == Past::Other) return false;
    return body || figure() - std::min(figure(), held()) <= kLight;
  }

  // A claim of `bytes` by this connection is granted now, before the run counts it: past the
  // budget, it must be the one claim past it.
  void granted(std::size_t bytes, bool always, bool body, int line = __builtin_LINE()) {
    if (always || figure() + bytes <= kBudget || past == Past::Ours) return;
    require(past == Past::None, line);
    require(body || figure() - std::min(figure(), held()) <= kLight, line);
    past = Past::Ours;
    past_is_body = body;
  }

  // The other connection ends, its body freed.
  void other_leaves(ConnectionSlot& other) {
    other_heap = 0;
    others_held = third_heap;
    if (past == Past::Other) past = Past::None;
    other_here = false;
    table.leave(other);
  }
};

// The meter of the making's task: the answer's account, with the run's checks after each of its
// checks.  The making's heap is what the task has taken since the account began, as the account
// reads it; the account asks the table at its first check past `small` and then at each one a
// step past its last ask, and the table's promise of the making shrinks by the growth it is told.
class Watch final : public vel::rt::MemoryMeter {
 public:
  Watch(Run& run, AnswerAccount& account) : run_(run), account_(account) {}

  void check() override {
    const std::int64_t took = vel::rt::task_heap() - start_;
    const std::size_t n = took > 0 ? static_cast<std::size_t>(took) : 0;
    run_.making_heap = n;
    const bool told = account_.refused() || account_.left();
    const bool asks = !told && n >= next_;
    if (asks) {
      run_.making_promised -= std::min(run_.making_promised, n - last_);
      run_.making_held = n + run_.making_promised;
      last_ = n;
      next_ = n + kStep;
    }
    // The step beyond what is still promised to the making, which rule 1 grants.
    const std::size_t more = kStep - std::min(kStep, run_.making_promised);
    const bool fits = more == 0 || run_.fits(more, false);
    if (asks && fits && more) run_.granted(more, false, false);
    bool threw = false;
    try {
      account_.check();
    } catch (const vel::rt::NoRoom&) {
      threw = true;
    }
    // Refused only when its step does not fit and cannot be the one past the budget.
    require(threw == (told || (asks && !fits)));
    require(account_.refused() == threw && !account_.left());
    run_.check();
    if (threw) throw vel::rt::NoRoom();
  }

 private:
  Run& run_;
  AnswerAccount& account_;
  const std::int64_t start_ = vel::rt::task_heap();
  std::size_t next_ = kSmall, last_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World* world = new World();
  if (size < 2) return 0;
  const std::size_t step = data[0] == 0 ? size : data[0];
  const std::size_t other_holds = std::size_t{data[1]} * 64;  // up to twice the budget
  std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  const auto stall = std::chrono::seconds(1);
  Run run;
  ConnectionTable& table = run.table;
  const auto t0 = Clock::time_point{};
  auto slot_ptr = table.admit([&] { run.shed = true; }, [&] { run.woken = true; }, t0);
  auto other = table.admit([] {}, {}, t0);
  auto third = table.admit([] {}, {}, t0);
  require(slot_ptr && other && third);
  ConnectionSlot& slot = *slot_ptr;
  // A byte held by a third connection, always given; then the other connection's body, which goes
  // past the budget when it does not fit.
  require(table.claim(*third, Part::Body, 1, true, t0));
  run.third_heap = 1;
  table.begun(*third, Part::Body);
  run.others_held = 1;
  if (other_holds) {
    require(table.claim(*other, Part::Body, other_holds, false, t0));
    run.other_heap = other_holds;
    table.begun(*other, Part::Body);
    run.others_held += other_holds;
    if (run.heap() > kBudget) run.past = Past::Other;
  }
  run.check();
  auto now = t0 + std::chrono::hours(1);

  RequestReader reader(world->settings.request);
  std::string buffered;  // what the connection has read and the reader has not taken
  bool open = true;
  std::size_t answers = 0, requests = 0;

  // A claim or turn that waits, as the server waits for it: the other connection ends meanwhile,
  // if it is still here, and the wait is granted then if `fits_now` by then; else it runs out and
  // is taken back.  True when granted.
  auto wait = [&](auto fits_now) {
    require(!run.woken && slot.stage() != Stage::Routing);
    if (run.other_here) {
      run.other_leaves(*other);
      require(run.woken == fits_now());
      if (run.woken) return true;
    }
    require(!table.withdraw(slot));
    return false;
  };
  // A claim of `bytes` of `part` for this connection, as the server makes it; true when granted,
  // at once or after its wait, and then counted.
  auto claim = [&](Part part, std::size_t bytes, bool always) {
    const bool body = part == Part::Body;
    run.woken = false;
    const bool fits = always || run.fits(bytes, body);
    if (fits) run.granted(bytes, always, body);
    const bool got = table.claim(slot, part, bytes, always, now);
    require(got == fits);
    if (!got) {
      if (!wait([&] { return run.fits(bytes, body); })) return false;
      run.granted(bytes, false, body);
    }
    (body ? run.body_held : run.tree_held) += bytes;
    (body ? run.body_promised : run.tree_promised) += bytes;
    run.check();
    return true;
  };
  // Writes `reply` as the server does: held by the table while written, and its writer closed once
  // stalled while room is wanted.  False when it was closed.
  auto write = [&](const HttpReply& reply, unsigned version, bool keep_alive) {
    const std::string head = wire_head(reply, version, keep_alive);
    check_wire(head, reply.body);
    const std::size_t held = head.capacity() + reply.body.capacity();
    slot.enter(Stage::Answering, now);
    table.hold(slot, Part::Answer, held);
    run.answer_held = run.answer_heap = held;
    run.check();
    const bool wanted = run.figure() > kBudget;
    table.sweep(now + 2 * stall);  // its client never took a byte
    require(run.shed == wanted);
    if (run.shed) {
      run.listed = false;
      run.check();  // its claims went with it: the table holds the others' again
      table.leave(slot);
      run.answer_held = run.answer_heap = 0;
      run.check();
      return false;
    }
    table.release(slot, Part::Answer);
    run.answer_held = run.answer_heap = 0;
    run.check();
    return true;
  };

  while (open && !(bytes.empty() && buffered.empty())) {
    bool planned = false;  // room was claimed for what the reader is given now
    if (buffered.empty() || reader.status() == Status::Head || reader.status() == Status::Body) {
      const std::size_t n = std::min(step, bytes.size());
      if (reader.status() == Status::Body) {
        require(buffered.empty());
        // As the server asks: room for the read a step ahead of what has come, at once when it
        // fits or stays within the floor; a step that waits is granted once the other body, past
        // the budget, has gone (it goes past in its place).
        const std::size_t want = world->settings.body_room(reader, n);
        if (want > run.body_held) {
          slot.enter(Stage::Body, now);
          if (!claim(Part::Body, want - run.body_held, want <= kFloor)) break;  // its deadline passed
          reader.reserve_body(want);
          run.body_heap = reader.request().body.capacity();
          table.begun(slot, Part::Body);
          run.body_promised = 0;
          run.check();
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
      require(body.capacity() <= run.body_held);
    } else if (body.capacity() > run.body_held) {  // the bytes that came with the head
      table.hold(slot, Part::Body, body.capacity() - run.body_held);
      run.body_held = body.capacity();
    }
    run.body_heap = body.capacity();
    run.check();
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
        table.end_body(slot);
        if (run.past == Past::Ours && run.past_is_body) run.past = Past::None;
        run.check();
        const bool keep_alive = reader.keep_alive();
        const unsigned version = reader.version();
        HttpReply reply;
        {
          const HttpRequest req = reader.take_request();
          HttpRouter::Call call = world->router.prepare(req);
          // The message's tree gets its room before it is read: at once when it is small or fits,
          // or as the one claim past the budget beside a light load; else it waits.
          bool room = true;
          if (const std::size_t tree = call.tree()) {
            room = claim(Part::Tree, tree, tree <= kSmall);
            if (room) {
              world->router.read(call);
              require(call.tree() == 0);
              run.tree_heap = tree;
              table.begun(slot, Part::Tree);
              run.tree_promised = 0;
              run.check();
            }
          } else {
            world->router.read(call);
          }
          const std::uint64_t kind = call.kind();
          const Json id = room ? call.id() : message_id(req.body);
          // Its turn: of a kind whose makings took more than `small`, when its kind's expectation
          // fits (rule 1), promised to it; any other at once (nothing else is routed, so the
          // first of a kind too).
          bool through = false;
          if (room) {
            run.woken = false;
            const std::optional<std::size_t> expected = kind ? run.sizes.expected(kind) : std::size_t{0};
            const std::size_t expects = expected && *expected > kSmall ? *expected : 0;
            const bool fits = !expects || run.fits(expects, false);
            if (expects && fits) run.granted(expects, false, false);
            through = table.begin_routing(slot, kind, now);
            require(through == fits);
            if (!through && wait([&] { return run.fits(expects, false); })) {
              run.granted(expects, false, false);
              through = true;
            }
            if (through) {
              require(slot.stage() == Stage::Routing);  // in its stage at once
              run.making_held = run.making_promised = expects;
              run.check();
            }
          }
          if (through) {
            // The answer made under its account, as the server makes it, in the connection's
            // task: the making stops when a step finds no room.
            std::optional<HttpReply> answered;
            bool refused = false;
            std::size_t peak = 0;
            auto make = [&]() -> vel::rt::Task<void> {
              AnswerAccount account(table, slot, [] { return false; });
              Watch watch(run, account);
              {
                vel::rt::MeterScope metered(&watch);
                try {
                  answered = co_await world->router.answer(std::move(call));
                } catch (const vel::rt::NoRoom&) {
                }
              }
              refused = account.refused();
              peak = account.peak();
              require(!account.left());
            };
            world->runtime.block_on(make());
            require(answered.has_value() != refused);
            if (answered) reply = std::move(*answered);
            run.making_heap = run.tree_heap = 0;
            const std::size_t answer = refused ? 0 : reply.body.capacity();
            const std::uint64_t learnt = !refused && reply.status != 200 ? 0 : kind;
            require(table.routed(slot, learnt, peak, answer));
            if (learnt && answer) run.sizes.learn(learnt, std::max(peak, answer));
            if (learnt && !answer) run.sizes.raise(learnt, peak);
            if (refused) {
              reply = rpc_error_reply(503, -32000, "Service Unavailable: no memory for the answer now", id);
              reply.headers.emplace_back("Retry-After", "1");
            }
          } else {
            require(table.routed(slot, 0, 0, 0));
            reply = rpc_error_reply(503, -32000, "Service Unavailable: no memory for the request now", id);
            reply.headers.emplace_back("Retry-After", "1");
          }
          // Its body's, tree's and making's claims go, and the claim past the budget if it was its.
          run.body_held = run.tree_held = run.making_held = 0;
          run.body_promised = run.tree_promised = run.making_promised = 0;
          if (run.past == Past::Ours) run.past = Past::None;
          run.check();
        }
        run.body_heap = 0;  // the request is freed
        run.check();
        ++answers;
        require(answers == requests);
        open = write(reply, version, keep_alive && !reply.close) && keep_alive && !reply.close;
        reader.reset();
        now += std::chrono::seconds(10);
        slot.enter(Stage::Headers, now);
        break;
      }
    }
  }
  require(answers <= requests + 1);
  if (run.listed) table.leave(slot);
  run.listed = false;
  run.body_held = run.tree_held = run.making_held = run.answer_held = 0;
  run.body_promised = run.tree_promised = run.making_promised = 0;
  run.body_heap = run.tree_heap = run.making_heap = run.answer_heap = 0;
  run.check();  // the table holds the other connections' again
  if (run.other_here) table.leave(*other);
  table.leave(*third);
  require(table.held() == 0 && table.promised() == 0 && table.size() == 0);
  return 0;
}
