// The open connections of the MCP HTTP server: the stage each is in and when it last made
// progress, the memory they hold against one budget, the turns of the requests waiting to be
// routed, and which connection to close when a new one needs its place or the memory is wanted.
//
// Places.  A connection that arrives when the table is full closes the one whose progress is
// oldest (`shed_choice`), so that stalled, silent or slow clients cannot keep others out.
// Progress is a byte of its request received, a byte of its answer taken by the socket, its
// answer sent.  Never closed for a newcomer: a connection being routed, a writer whose socket
// took a byte within the stall time, and a kept-alive one that sent its answer within 20 ms (its
// client's next request on its way); when nothing can be closed the newcomer is refused.  A
// kept-alive one within twice the stall time of its last answer (a pooling client that comes
// back within a second or two) is closed only when nothing else but requests that received a
// byte within 20 ms can be, and such kept-alive ones hold more than a quarter of the places, the
// one answered longest ago first: else clients that each ask once and keep their connections
// would shut newcomers out (the newcomers closing one another), while a few clients that keep
// theirs among writers at work are not pushed out by a flood's newcomers.  Requests that
// received a byte within 20 ms go last, so that a flood that reopens its connections as fast as
// they are closed still lets a newcomer in.  A client that reuses a connection closed so,
// unchecked, may lose that request.  Nothing else is kept for being young: a flood that reopens every connection it
// loses would fill the table with connections too young to close.  A flood that never reads
// stays a stalled writer, not a client just answered: the send buffer is small.
//
// Memory, an account of what is taken as it is taken:
//   - a request body, by the room it was given, a step ahead of what it has received
//     (`reserve`), and then its parsed tree, by what its text is measured to make before it is
//     read (`reserve_tree`, granted by a making's rule, below).  Room that does not fit waits in
//     turn, the body unread in the kernel's buffers meanwhile; one body at a time may grow past
//     the budget until it is whole, so that bodies that each hold part of it never wait on one
//     another for ever;
//   - an answer being made, by what its making takes as it grows, a step at a time
//     (`grant_making`, answer_account.hpp).  A step that does not fit is refused: the making
//     stops and its client is told to come back (503).  Beside a light load (the others hold at
//     most a quarter of the budget) one making at a time may go past the budget, and goes on
//     once past it, so that any answer reaches a client that reads it;
//   - an answer being written, by its size, from the end of its making (`routed`);
//   - a closed connection's, until its task has freed it: no room is granted from it meanwhile,
//     and no further holder is closed for it.
//
// Turns, apart from the account: a request of a kind whose makings lately took more than `small`
// (AnswerSizes) waits, first come first served, until what is held and what the makings under
// way are expected still to take leave room for its kind's, or nothing else is routed through
// its turn.  Other kinds go at once, but for a kind never answered: its first request goes, the
// next ones wait for it.  A request let through is in the Routing stage from that moment.
//
// While room is wanted (what is held and expected, with what the first body and the first turn
// waiting ask for, passes the budget), the holders that have made no progress for the stall time
// are closed, oldest progress first (`holders_to_close`): writers whose clients do not read and
// bodies whose clients stopped, never a connection that is waiting or being routed.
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

// How long a connection that received a byte of its request, or sent its answer, is at work
// (being read, or its client's next request on its way).  A lane takes a request from its last
// byte to its routing within a few milliseconds (within 10 ms under a flood of 12,000
// connections a second on 4 cores), while a flood that reopens connections stalled in their
// headers keeps each in a full table for 75 ms at 13,600 a second.
constexpr Clock::duration kJustNow = std::chrono::milliseconds(20);

// The connection to close so that a new one can be served: of those that may be shed, the one
// whose progress is oldest, whatever its stage; writers only when they have made no progress
// since `now - stall`, kept-alive ones never when they sent their answer since `now - kJustNow`.
// Kept-alive ones idle since less than `2 * stall` go only when no other can and they are more
// than a quarter of `open`, the one answered longest ago first; those in their headers or body
// that received a byte since `now - kJustNow` go last, the oldest first.  None when every
// connection is being routed, written to a client that reads, answered just now, or one of
// those few kept-alive ones.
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

// When to give back what the makings of answers freed, while a flood lasts.  The allocator keeps
// a thread's freed blocks in that thread's arena for its next blocks, and a making of many small
// blocks (a row and JSON values per record) that runs on one lane and is freed there leaves its
// pages with that lane's arena, where another lane's making cannot use them: under a flood of
// such makings on every lane the arenas together kept ten times the budget (2.7 GB for a budget
// of 256 MiB) while the account was right.  Each making that took at least `large` bytes at its
// most (what its account saw) adds that to a debt; once the debt reaches `limit`, `made` answers
// true, once, for the caller to give the freed memory back (rt::return_free_memory), and the debt
// starts again.  So at most `limit` bytes that makings freed are kept beyond the account, and
// small makings never pay for it.
//
// Thread safety: `made` may be called from any thread at once.
class FreedMemoryDebt {
 public:
  FreedMemoryDebt(std::size_t large, std::size_t limit) : large_(large), limit_(limit) {}
  bool made(std::size_t peak);

 private:
  std::size_t large_, limit_;
  std::atomic<std::size_t> owed_{0};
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
  bool tree_ = false;            // the room waited for is a request's tree's, granted as a making's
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
  // Room for the tree of the slot's request, measured before it is read (HttpRouter::Call::tree),
  // held until `routed`.  Granted at once, when no room waits before it, as a making's step is:
  // when it is `small`, when it fits, or past the budget while the others hold at most a quarter
  // of it and no other making or tree is past it (the slot's making may then go on past it).
  // Otherwise it waits in turn with the bodies' rooms, as `reserve`.
  bool reserve_tree(ConnectionSlot& slot, std::size_t bytes, Clock::time_point now = Clock::now());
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
  // making is given back and the answer is held until `release`; `kind` (0: none) learns what
  // its making took, or, refused, at least that much.  False for a shed slot, no longer counted,
  // whose answer is not small: it is not to be written.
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

  // Memory that requests' trees and answers' makings have freed and the allocator has not given
  // back to the system yet (FreedMemoryDebt tells when it is given back): the process still holds
  // it.  A tree asks for its room beside it, so that a tree is not built while the last one's
  // pages are still being returned; makings and bodies do not wait for it.  `repaid` takes back
  // what a return gave back, and grants the rooms that then fit.
  void owe(std::size_t bytes);
  void repaid(std::size_t bytes);
  std::size_t owed() const;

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
  // mu_ held: a making's rule (grant_making), with `also` more taken than what is held.
  bool making_room(ConnectionSlot& slot, std::size_t bytes, std::size_t also = 0);
  // mu_ held: what a kind's making is expected to take (0 for kind 0; none, never answered), and
  // whether a request of it waits for the first of its kind, still being routed.
  std::optional<std::size_t> expects_of(std::uint64_t kind) const;
  bool follows_first(std::uint64_t kind) const;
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
  std::size_t owed_ = 0;                     // freed by trees and makings, not given back yet
  std::unordered_set<std::uint64_t> firsts_;  // kinds never answered whose first request is being routed
  const ConnectionSlot* past_body_ = nullptr;    // the body that may grow past the budget
  const ConnectionSlot* past_answer_ = nullptr;  // the making that went past it beside a light load
};

}  // namespace vel::mcp
