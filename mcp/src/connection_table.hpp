// The open connections of the MCP HTTP server: the stage each is in and when it last made
// progress, the memory they hold against one budget, the turns of the requests waiting to be
// routed, and the choices of which connection to close when a new one needs its room or the
// memory is wanted.
//
// The table bounds how many connections are served at once, and how much memory their request
// bodies, the answers being made and the answers being written hold together.  A connection that
// arrives when the table is full is not refused: the connection whose progress is oldest is
// closed instead (`shed_choice`), so that stalled, silent or slow clients cannot keep others out,
// while one that has just received or sent a byte is the last to go.  Progress is what a
// connection did for the server: a byte of its request received, a byte of its answer taken by
// the socket, its answer sent; a body that stops waits from its last byte, whatever it received
// before.  A connection whose request is being routed is never shed, nor one whose answer is
// being written while its socket takes bytes (a writer is shed once it has taken none for the
// stall time), nor a kept-alive one within twice the stall time of its last answer, so that a
// pooling client that comes back within a second or two is not the one that pays for a flood of
// connections that never read their answers; when nothing can be shed the newcomer is refused.
//
// Only writers and clients just answered are kept for having made progress lately: a flood that
// reopens every connection it loses makes thousands of fresh connections a second, and were each
// kept for a while, they would fill the table with connections too young to shed and shut fresh
// clients out.  A flood's connections reach neither stage while their answers lie unread: the
// socket's send buffer is small (`HttpSettings::send_buffer`), so their writes stall.
//
// The memory budget is an account of what the connections hold, counted as it is taken:
//   - request bodies, by the room they were given.  A body asks for room as it arrives, a step
//     ahead of what it has received (`reserve`), so a client that declares megabytes and trickles
//     them holds only its step.  Room that does not fit waits in turn, first come first served,
//     the body unread in the kernel's buffers meanwhile.  So that bodies which each hold part of
//     the budget never wait on one another for ever, one body at a time may grow past the budget
//     until it is whole;
//   - answers being made, by the room their making takes as it grows (`grant_making`, a step at a
//     time: answer_account.hpp).  A step that does not fit is refused and the making stops, its
//     client told to come back (503), unless the others hold no more than a quarter of the budget
//     and no other making is past it: beside a light load an answer may be made past the budget
//     (and, once past it, goes on until it is made) and written, so that any answer reaches a
//     client that reads it;
//   - answers being written, by their size, from the end of their making (`routed`) until they
//     are written.
// The first `small` bytes of a making, and an answer of that size, are not refused.
//
// The order in which requests are routed is apart from the account: a request of a kind whose
// makings lately took more than `small` (AnswerSizes) waits its turn, first come first served,
// until what is held and what the makings under way are expected still to take leave room for
// its kind's, or nothing else is being routed through its turn.  Kinds that make small answers
// take no turn; of a kind never answered yet, the first request takes none, and those that come
// while it is being routed wait for it in turn, then take their kind's turn as it has been
// learned.  The expectations only order the turns: a request whose kind was expected small takes
// no more than the account gives it.  A request let through
// is in the Routing stage from that moment, and is never closed for the memory it holds.
//
// While room is wanted (what is held, with what the makings are expected still to take and what
// the first body and the first request waiting ask for, passes the budget), connections that hold
// memory and have made no progress for the stall time are closed, oldest progress first
// (`holders_to_close`): writers whose clients do not read and bodies whose clients stopped
// sending pay for the room, never a connection that is waiting for room or being routed.
//
// A connection that is closed to make room holds its memory until its task has ended: that is
// counted as being freed, so that room is granted only from memory that is free, while no further
// holder is closed for it.
//
// Thread safety: every member of the table locks it; `ConnectionSlot::enter` is lock-free and is
// called by the connection's own task.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "answer_sizes.hpp"

namespace vel::mcp {

using Clock = std::chrono::steady_clock;

// Where a connection is in its request cycle.  Its progress time is kept beside it (see
// `ConnectionSlot::enter`).
enum class Stage : std::uint8_t {
  Idle,       // kept alive after an answer, nothing of a next request received
  Headers,    // accepted or started a request, its headers not complete
  Body,       // headers complete, the body being read (or waiting for room, or for its turn)
  Closing,    // a refusal answered, the rest of what the client sends let go
  Routing,    // the request is being routed: the server is at work, not the client
  Answering,  // the answer is being written
};

// Every stage but Routing may be shed (Answering once it has made no progress for the stall time).
constexpr bool sheddable(Stage s) { return s != Stage::Routing; }

struct ShedCandidate {
  Stage stage;
  Clock::time_point since;  // its last progress
  std::size_t held = 0;     // bytes it holds against the memory budget
  bool waits = false;       // waiting for room or for its turn to be routed
};

// The connection to close so that a new one can be served: of those that may be shed, writers
// only when they have made no progress since `now - stall` and kept-alive ones only when they
// have been idle since `now - 2 * stall`, the one whose progress is oldest, whatever its stage.
// None when every connection is being routed, written to a client that reads or idle after an
// answer just sent.
std::optional<std::size_t> shed_choice(std::span<const ShedCandidate> open, Clock::time_point now,
                                       Clock::duration stall);

// The connections to close so that `wanted` bytes come within `budget`: those that hold bytes,
// write an answer or read a body, wait for nothing and have made no progress since
// `now - stall`, oldest progress first, until what they hold covers the excess.  Fewer (or none)
// when they do not hold enough: an answer that its client is reading, a body that keeps coming
// and a connection that waits for room are never closed for the budget.
std::vector<std::size_t> holders_to_close(std::span<const ShedCandidate> open, std::size_t wanted, std::size_t budget,
                                          Clock::time_point now, Clock::duration stall);

// When to give freed memory back to the system after connections held much of it.  Told, period
// by period, the most bytes the connections held during the period just ended, it answers true
// once a whole period has stayed under a quarter of the most held since memory was last given
// back, that most being at least `high`.  So a flood's memory goes back a period or two after
// it ends, while a steady load, or one that never reaches `high`, is never made to pay for it.
class MemoryReturn {
 public:
  explicit MemoryReturn(std::size_t high) : high_(high) {}
  bool after_period(std::size_t peak);

 private:
  std::size_t high_;
  std::size_t most_ = 0;  // since memory was last given back
};

class ConnectionSlot {
 public:
  // The connection is in `stage` and made progress at `now`.
  void enter(Stage stage, Clock::time_point now = Clock::now()) {
    since_.store(now.time_since_epoch().count(), std::memory_order_relaxed);
    stage_.store(stage, std::memory_order_relaxed);
  }
  Stage stage() const { return stage_.load(std::memory_order_relaxed); }
  Clock::time_point since() const { return Clock::time_point(Clock::duration(since_.load(std::memory_order_relaxed))); }

 private:
  friend class ConnectionTable;
  enum class Wait : std::uint8_t { None, Room, Turn };

  std::atomic<Stage> stage_{Stage::Headers};
  std::atomic<Clock::rep> since_{0};
  // Guarded by the table's lock:
  std::function<void()> shed_;   // closes the connection (from any thread)
  std::function<void()> wake_;   // tells the connection its room or turn was granted (from any thread)
  std::size_t index_ = 0;        // position in the table
  bool listed_ = false;
  std::size_t held_ = 0;         // counted in the table's total while listed
  std::size_t freeing_ = 0;      // once shed, what it held, being freed until its task leaves
  Wait waits_ = Wait::None;      // in the queue of rooms or of turns
  std::size_t wanted_ = 0;       // the room asked for
  // The request being routed, or waiting to be:
  std::uint64_t kind_ = 0;
  bool through_ = false;         // let through (its task told, or about to be)
  bool turn_ = false;            // let through by its turn, counted in the table's routings
  bool first_ = false;           // the first of its kind, never answered yet, being routed
  std::size_t expects_ = 0;      // what its making is expected still to take, counted in `expected_`
};

class ConnectionTable {
 public:
  struct Limits {
    std::size_t capacity = 1024;                  // connections at once
    std::size_t budget = std::size_t{256} << 20;  // bytes of bodies and answers
    Clock::duration stall = std::chrono::seconds(1);
    // An answer this small is always held, a making this small is not counted, and a request
    // whose kind makes answers this small is routed at once: a JSON-RPC error, `initialize` or one
    // catalogue row is a few hundred bytes to a few KiB.  With one such answer per connection the
    // total stays within 64 MiB of the budget.
    std::size_t small = 64 * 1024;
    // The room an answer's making takes at a time (answer_account.hpp), so that a making that is
    // refused has taken at most a step more than it had.
    std::size_t step = std::size_t{1} << 20;
  };
  explicit ConnectionTable(Limits limits) : limits_(limits) {}

  // A slot for a new connection (in stage Headers, progress at `now`), whose `shed` closes it
  // when it must make room later and whose `wake` tells it a waiting room or turn was granted.
  // When the table is full one connection is shed first; null when none can be, and the new
  // connection is to be refused.
  std::shared_ptr<ConnectionSlot> admit(std::function<void()> shed, std::function<void()> wake = {},
                                        Clock::time_point now = Clock::now());
  // Sheds one connection as `admit` does when full (for when the process runs out of
  // descriptors); false when none can be shed.
  bool shed_one(Clock::time_point now = Clock::now());
  // The connection has ended: what it still holds is given back; for a shed one, what it held
  // when it was shed, being freed since.
  void leave(ConnectionSlot& slot);
  std::size_t size() const;
  const Limits& limits() const { return limits_; }

  // Room for `bytes` more of the slot's request body.  Granted at once, when no room waits
  // before it: when it fits beside what is held, when the slot holds all that is
  // held, when no other body is past the budget (the slot then is, until `end_body`), or
  // `always` (for what costs no more than a read buffer).  Otherwise it waits in turn and the
  // slot's `wake` is called once it is granted (false here), and the holders that have stalled
  // by `now` are closed for it.  One room or turn at a time per slot; `withdraw` takes back one
  // that is still waiting.
  bool reserve(ConnectionSlot& slot, std::size_t bytes, bool always = false, Clock::time_point now = Clock::now());
  // The slot's body is whole: if it grew past the budget, the next body may.
  void end_body(ConnectionSlot& slot);
  // Takes back the slot's waiting room or turn.  True when its request had been let through to
  // be routed already (its wake on its way): it is counted as routed until `routed`.
  bool withdraw(ConnectionSlot& slot);
  // Counts `bytes` more for the slot, whatever the total: the head of an answer, a refusal, the
  // bytes of a body that came with its head.
  void charge(ConnectionSlot& slot, std::size_t bytes);
  // Gives back `bytes` of what the slot holds; waiting rooms and turns that now fit are granted.
  void release(ConnectionSlot& slot, std::size_t bytes);

  // True when the slot's request, of `kind` (0: its answer is known to be small), may be routed
  // now: it is then in the Routing stage, and counted as routed until `routed`.  False when it
  // waits for its turn (and the holders that have stalled by `now` are closed for it): the slot's
  // `wake` is called once it is let through, and `withdraw` takes it back.
  bool begin_routing(ConnectionSlot& slot, std::uint64_t kind, Clock::time_point now = Clock::now());
  // `bytes` more for the making of the slot's answer: true when granted, false when the budget
  // has no room for them and the making may not go past it (the others hold more than a quarter
  // of it, or another making is past it), or the slot was shed.
  bool grant_making(ConnectionSlot& slot, std::size_t bytes);
  // The making gives back `bytes` of what it was granted.
  void return_making(ConnectionSlot& slot, std::size_t bytes);
  // The slot's request has been routed, its making having taken `making` bytes at its most, and
  // its answer is `bytes` (0: the making was refused): what the slot held for the request and the
  // making is given back and the answer is held until `release`.  False for a shed slot, no longer
  // counted, whose answer is not small: it is not to be written.
  bool routed(ConnectionSlot& slot, std::uint64_t kind, std::size_t making, std::size_t bytes);

  // While room is wanted, closes the holders that have stalled; true while room is still wanted.
  bool sweep(Clock::time_point now = Clock::now());
  // Bytes held by the listed connections; bytes that shed connections held, until their tasks
  // have left (what is being freed); and the most of both since the last `take_peak`.
  std::size_t held() const;
  std::size_t freeing() const;
  std::size_t take_peak();
  // Bytes the makings under way are expected still to take (the turns' outlook, not counted).
  std::size_t expected() const;

 private:
  using Wait = ConnectionSlot::Wait;

  bool shed_locked(Clock::time_point now);          // mu_ held
  bool close_holders_locked(Clock::time_point now);  // mu_ held; true when room is still wanted
  void unlist(ConnectionSlot& slot, bool freed);     // mu_ held; not freed: shed, its task still holds it
  void grant_waiting();                              // mu_ held
  void candidates_locked();                          // mu_ held: fills scratch_ from open_
  void add_held(ConnectionSlot& slot, std::size_t bytes);   // mu_ held
  void drop_held(ConnectionSlot& slot, std::size_t bytes);  // mu_ held
  void dequeue(ConnectionSlot& slot);                       // mu_ held: out of its queue
  bool room_now(ConnectionSlot& slot, std::size_t bytes);   // mu_ held: grants the room if it may be
  bool let_through(ConnectionSlot& slot);                   // mu_ held: lets it be routed if it may
  void end_routing(ConnectionSlot& slot);                   // mu_ held
  std::size_t wanted_locked() const;                        // mu_ held
  std::size_t taken_locked() const;                         // mu_ held: held and being freed

  Limits limits_;
  mutable std::mutex mu_;
  std::vector<std::shared_ptr<ConnectionSlot>> open_;
  std::deque<std::shared_ptr<ConnectionSlot>> rooms_;  // bodies waiting for room, in turn
  std::deque<std::shared_ptr<ConnectionSlot>> turns_;   // requests waiting to be routed, in turn
  std::vector<ShedCandidate> scratch_;
  AnswerSizes sizes_;
  std::size_t held_ = 0, peak_ = 0;
  std::size_t freeing_ = 0;                  // held by shed connections whose tasks have not left yet
  std::size_t expected_ = 0;                 // what the makings let through are expected still to take
  std::size_t routing_ = 0;                  // requests let through by their turn, being routed
  std::unordered_set<std::uint64_t> firsts_;  // kinds never answered whose first request is being routed
  const ConnectionSlot* past_body_ = nullptr;    // the body that may grow past the budget
  const ConnectionSlot* past_answer_ = nullptr;  // the making that went past it beside a light load
};

}  // namespace vel::mcp
