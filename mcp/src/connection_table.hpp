// The open connections of the MCP HTTP server and the one figure they admit work against: what
// the process's heap holds beyond what it held when the table was made (rt::heap_in_use, counted
// by the allocator itself, so that any copy a handler makes, an array while it grows and a
// session's state are in it), what the allocator keeps of what was freed, not yet given back to
// the system, and what has been promised to work not yet begun (a body's next step until its
// storage is made, a request's tree as measured from its text until it is built, what a routed
// request's kind is expected still to take until its making takes it).  Each connection owns its
// claims, by part (body, tree, making, answer): they tell what closing it would free, and they
// go when it leaves.  The rules:
//
// 1. Room.  A claim is granted when it fits within the budget beside the figure (a making's next
//    step, beside what the heap holds alone: it draws on its own promise first).  One claim at a
//    time may go past the budget: a body's (a body is at most its limit), or any other beside a
//    light load (the rest of the figure at most an eighth of the budget); its request then goes
//    on past it until it is answered (a body, until it is whole).
// 2. One line.  A body's step or a tree that does not fit waits, first come first served, and so
//    do the turns, before the rooms: a request of a kind whose makings lately took more than
//    `small` waits until its kind's expectation fits (as rule 1 says), and one of a kind never
//    answered waits for the first of its kind.  A turn ends a request that holds its room already:
//    rooms wait while a turn waits, and a turn that cannot go while nothing is routed lacks what
//    the turns behind it hold: the latest of those are refused until it is covered.  A making's
//    next step that does not fit is refused.
// 3. Places.  At the cap, the connection whose progress is oldest is closed, among those still
//    reading their request (a body waiting for room included), kept alive or closing, and the
//    writers that have stalled; never one whose request is whole (waiting for room or its turn,
//    or being read or routed).  Progress is a byte received, a byte taken by the socket, an
//    answer sent, or the end of a wait for the server.  Under pressure (three quarters of the
//    places taken) answers close their connections.
// 4. Stalls.  While room is wanted, the holders whose client has made no progress for the stall
//    time (an answer not read, a body not sent; not one whose bytes wait for a server that is
//    behind, nor a body whose bytes the system dropped since, for want of buffer room: its
//    client sends them again) are closed, the one that stalled first first.
// 5. Return.  What the allocator keeps of what was freed since the last return (resident memory
//    past what the heap holds, beyond what it was after that return) is in the figure, and goes
//    back to the system once it passes half what the heap holds (8 to 64 MiB, `return_slack`).
//
// Thread safety: every member of the table locks it; `ConnectionSlot::enter` is lock-free and is
// called by the connection's own task.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "answer_sizes.hpp"
#include "base/heap.hpp"

namespace vel::mcp {

using Clock = std::chrono::steady_clock;

// Where a connection is in its request cycle.  Its progress time is kept beside it (see
// `ConnectionSlot::enter`).
enum class Stage : std::uint8_t {
  Idle,       // kept alive after an answer, nothing of a next request received
  Headers,    // accepted or started a request, its headers not complete
  Body,       // headers complete, the body being read (or waiting for room)
  Whole,      // the request whole: the server measures it, reads it, or it waits for room or its turn
  Closing,    // a refusal answered, the rest of what the client sends let go
  Routing,    // the request is being routed: the server is at work, not the client
  Answering,  // the answer is being written
};

// What a connection's request holds, by part.
enum class Part : std::uint8_t { Body, Tree, Making, Answer };

struct ShedCandidate {
  Stage stage;
  Clock::time_point since;  // its last progress
  std::size_t held = 0;     // bytes its claims hold
  bool waits = false;       // waiting for room or for its turn to be routed
  bool turn = false;        // of those, waiting for its turn: its request is whole
  // Its client sends or reads, but the server is behind (its lane at other work): bytes it sent
  // wait unread, or none of what was written waits for it; or the system dropped what a body's
  // client sent since its last progress.  Not stalled, whatever its time.
  bool server_behind = false;
};

// The connection to close so that a new one can be served (rule 3): the one whose progress is
// oldest among those still reading their request (a body that waits for room included) or kept
// alive, and the writers that have made no progress since `now - stall`.  None when every
// connection has a whole request, or writes to a client that reads.
std::optional<std::size_t> shed_choice(std::span<const ShedCandidate> open, Clock::time_point now,
                                       Clock::duration stall);

// How much freed memory the allocator keeps (rule 5), and when it is to go back.  The allocator
// keeps a thread's freed blocks in that thread's arena for its next ones, and a flood of makings
// of many small blocks on every lane left the arenas with ten times the budget (2.7 GB for a
// budget of 256 MiB) while the heap held no more than the budget.  What it keeps beyond what it
// kept when the table began (the gap between resident memory and what the heap holds, grown
// since) is in the table's figure, as the heap really holds it, and what it keeps beyond what it
// kept after the last return is to go back once it passes half of what the heap holds, at least
// an eighth of `slack` and at most `slack`: so a making is not begun beside the pages its
// predecessor freed until they have gone back, a flood's memory goes back while it lasts and
// once it ends (the heap small again, an eighth of `slack` kept at most), and a steady load whose
// arenas do not grow never pays for a return.
class MemoryReturn {
 public:
  explicit MemoryReturn(std::size_t slack) : slack_(slack) {}
  // What the allocator keeps beyond what it kept when first told (the figure's part), told the
  // resident memory and what the heap holds.
  std::size_t kept(std::size_t resident, std::size_t in_use);
  // True when what it keeps beyond what it kept after the last return passes half of what the
  // heap holds, at least an eighth of `slack` and at most `slack`.
  bool due(std::size_t resident, std::size_t in_use);
  // The memory has gone back: these are the figures after it.
  void returned(std::size_t resident, std::size_t in_use);

 private:
  std::size_t slack_;
  std::optional<std::size_t> start_, base_;  // the gap when first told, and after the last return
};

// The connections to close so that `wanted` bytes come within `budget` (rule 4): those that hold
// bytes, write an answer or read a body, wait for nothing and have made no progress since
// `now - stall`, oldest progress first, until what they hold covers the excess.
std::vector<std::size_t> holders_to_close(std::span<const ShedCandidate> open, std::size_t wanted, std::size_t budget,
                                          Clock::time_point now, Clock::duration stall);

// True when the client of the socket has closed it, or its sending side: the socket has its end
// (or an error) to give rather than bytes or nothing yet (-1: never).
bool client_left(int fd);

class ConnectionSlot {
 public:
  // The connection is in `stage` and made progress at `now`.
  void enter(Stage stage, Clock::time_point now = Clock::now()) {
    since_.store(now.time_since_epoch().count(), std::memory_order_relaxed);
    stage_.store(stage, std::memory_order_relaxed);
  }
  Stage stage() const { return stage_.load(std::memory_order_relaxed); }
  Clock::time_point since() const { return Clock::time_point(Clock::duration(since_.load(std::memory_order_relaxed))); }
  // The connection's socket, so that a client that looks stalled can be told from a server that
  // is behind (-1: none, or closed).
  void watch(int fd) { fd_.store(fd, std::memory_order_relaxed); }
  // Its turn was refused for the first in the line (rule 2): told by its wake, its request is to
  // be answered 503 and `routed` told.
  bool refused() const { return refused_.load(std::memory_order_acquire); }

 private:
  friend class ConnectionTable;
  enum class Wait : std::uint8_t { None, Room, Turn };
  // What its claims hold, all parts.
  std::size_t held() const { return std::accumulate(held_.begin(), held_.end(), std::size_t{0}); }

  std::atomic<Stage> stage_{Stage::Headers};
  std::atomic<Clock::rep> since_{0};
  std::atomic<int> fd_{-1};
  // Guarded by the table's lock:
  std::function<void()> shed_;  // closes the connection (from any thread)
  std::function<void()> wake_;  // tells the connection its room or turn was granted (from any thread)
  std::size_t index_ = 0;       // position in the table
  bool listed_ = false;
  bool closed_for_room_ = false;           // closed by rule 4, its task not left yet
  std::uint32_t drops_ = 0;                // its socket's drops when last seen stalled
  Clock::rep dropped_at_ = -1;             // its progress time when they were seen to rise
  std::array<std::size_t, 4> held_{};      // by part: what closing the connection would free
  std::array<std::size_t, 4> promised_{};  // by part: of those, what is not in the heap yet
  Wait waits_ = Wait::None;                // in the line
  Part part_ = Part::Body;                 // the part whose room it waits for
  std::size_t wanted_ = 0;                 // the room it waits for
  // The request being routed, or waiting to be:
  std::uint64_t kind_ = 0;
  bool through_ = false;  // let through (its task told, or about to be)
  bool first_ = false;    // the first of its kind, never answered yet, being routed
  std::atomic<bool> refused_{false};  // its turn refused for the first in the line, `routed` not told
};

class ConnectionTable {
 public:
  struct Limits {
    std::size_t capacity = 1024;                  // connections at once
    std::size_t budget = std::size_t{256} << 20;  // bytes the figure may reach
    Clock::duration stall = std::chrono::seconds(1);
    // A tree or an answer this small is always given room, and a request whose kind makes
    // answers this small is routed at once: a JSON-RPC error, `initialize` or one catalogue row
    // is a few hundred bytes to a few KiB.
    std::size_t small = 64 * 1024;
    // A making asks for room a step ahead of what it holds (answer_account.hpp).
    std::size_t step = std::size_t{1} << 20;
    // What the heap holds, and the process's resident memory (tests give their own).
    std::function<std::size_t()> heap = rt::heap_in_use;
    std::function<std::size_t()> resident = rt::anon_resident_recent;
    // Freed memory kept past the last return that makes a return due (rule 5).
    std::size_t return_slack = std::size_t{64} << 20;
  };
  explicit ConnectionTable(Limits limits)
      : limits_(std::move(limits)), return_(limits_.return_slack), heap_at_start_(limits_.heap()) {}

  // A slot for a new connection (in stage Headers, progress at `now`), whose `shed` closes it
  // when it must make room later and whose `wake` tells it a waiting room or turn was granted.
  // When the table is full one connection is shed first; null when none can be, and the new
  // connection is to be refused.
  std::shared_ptr<ConnectionSlot> admit(std::function<void()> shed, std::function<void()> wake = {},
                                        Clock::time_point now = Clock::now());
  // Sheds one connection as `admit` does when full (for when the process runs out of
  // descriptors); false when none can be shed.
  bool shed_one(Clock::time_point now = Clock::now());
  // The connection has ended: its claims go.
  void leave(ConnectionSlot& slot);
  std::size_t size() const;
  // Three quarters of the places are taken: answers close their connections.
  bool pressed() const { return open_count_.load(std::memory_order_relaxed) * 4 >= limits_.capacity * 3; }
  const Limits& limits() const { return limits_; }

  // Room for `bytes` more of the slot's body or tree, promised until `begun`.  Granted at once
  // when nothing waits in the line and it fits (rule 1), or `always` (a body within its read
  // buffer, a tree within `small`); otherwise it waits in the line, the slot's `wake` is called
  // once it is granted (false here), and the holders that have stalled by `now` are closed for
  // it.  One wait at a time per slot; `withdraw` takes back one that is still waiting.
  bool claim(ConnectionSlot& slot, Part part, std::size_t bytes, bool always = false,
             Clock::time_point now = Clock::now());
  // What the slot was granted of `part` is in the heap now (the body's storage made, the tree
  // built): its promise ends, and it stays the slot's until released.
  void begun(ConnectionSlot& slot, Part part);
  // `bytes` more of `part` held by the slot, in the heap already (the bytes of a body that came
  // with its head, an answer being written).
  void hold(ConnectionSlot& slot, Part part, std::size_t bytes);
  // The slot's `part` is freed: its claim goes, and what waits in the line and now fits is granted.
  void release(ConnectionSlot& slot, Part part);
  // The slot's body is whole: if it went past the budget, another claim may.
  void end_body(ConnectionSlot& slot);
  // Takes back the slot's waiting room or turn.  True when its request had been let through to
  // be routed already (its wake on its way): it is counted as routed until `routed`.
  bool withdraw(ConnectionSlot& slot);

  // True when the slot's request, of `kind` (0: its answer is known to be small), may be routed
  // now (rule 2): it is then in the Routing stage, counted as routed until `routed`, and what its
  // kind is expected to take is promised to it.  False when it waits for its turn: the slot's
  // `wake` is called once it is let through, and `withdraw` takes it back.
  bool begin_routing(ConnectionSlot& slot, std::uint64_t kind, Clock::time_point now = Clock::now());
  // The slot's making holds `held` bytes of the heap: true when its next step fits (rule 1),
  // false when it is to stop, or the slot was shed.
  bool grow_making(ConnectionSlot& slot, std::size_t held);
  // The slot's request has been routed, its making having taken `making` bytes at its most, and
  // its answer is `bytes` (0: the making was stopped, or it answered a refusal): its body's,
  // tree's and making's claims go; `kind` (0: none) learns what its making took, or, with no
  // bytes, at least that much.  False for a shed slot whose answer is not small: it is not to be
  // written.
  bool routed(ConnectionSlot& slot, std::uint64_t kind, std::size_t making, std::size_t bytes);

  // Closes the requests waiting in the line whose clients have gone, and, while room is wanted,
  // the holders that have stalled (rule 4); true while room is still wanted.
  bool sweep(Clock::time_point now = Clock::now());
  // True when freed memory is to go back to the system now (rule 5); the caller gives it back
  // (rt::return_free_memory) and then tells `returned`, which grants what now fits.
  bool return_due(Clock::time_point now = Clock::now());
  void returned();
  // What the heap holds, what the allocator keeps of what it freed since the last return, and what
  // is promised, added (the figure of rule 1); the promised part.
  std::size_t figure() const;
  std::size_t promised() const;
  // What the listed connections' claims hold.
  std::size_t held() const;

 private:
  using Wait = ConnectionSlot::Wait;

  bool shed_locked(Clock::time_point now);           // mu_ held
  bool close_holders_locked(Clock::time_point now);  // mu_ held; true when room is still wanted
  void unlist(ConnectionSlot& slot);                 // mu_ held
  void shed_slot(ConnectionSlot& slot);              // mu_ held: unlists and closes it
  void grant_waiting(Clock::time_point now);         // mu_ held
  void candidates_locked(Clock::time_point now);     // mu_ held: fills scratch_ from open_
  void promise(ConnectionSlot& slot, Part part, std::size_t bytes);  // mu_ held: held and promised
  void drop(ConnectionSlot& slot, Part part);        // mu_ held: the part's claim goes
  void dequeue(ConnectionSlot& slot);                // mu_ held: out of the line
  // mu_ held: rule 1; for a making `under_way`, beside what the heap holds alone.
  bool fits(ConnectionSlot& slot, Part part, std::size_t bytes, bool under_way = false);
  std::size_t figure_locked(bool whole = true) const;  // mu_ held; not whole: the heap's part alone
  // mu_ held: what a kind's making is expected to take (0 for kind 0; none, never answered), and
  // whether a request of it waits for the first of its kind, still being routed.
  std::optional<std::size_t> expects_of(std::uint64_t kind) const;
  bool follows_first(std::uint64_t kind) const;
  bool let_through(ConnectionSlot& slot);  // mu_ held: lets it be routed if it may
  void refuse_behind(const ConnectionSlot& first);  // mu_ held: rule 2's refusals, for the line's first
  void end_routing(ConnectionSlot& slot);  // mu_ held
  std::size_t wanted_locked() const;       // mu_ held: the figure and what the line's first asks

  Limits limits_;
  mutable std::mutex mu_;
  std::vector<std::shared_ptr<ConnectionSlot>> open_;
  std::atomic<std::size_t> open_count_{0};
  std::deque<std::shared_ptr<ConnectionSlot>> line_;  // rooms and turns, in turn
  std::vector<ShedCandidate> scratch_;
  AnswerSizes sizes_;
  mutable MemoryReturn return_;
  Clock::time_point idle_return_at_{};  // the next return of an idle table, at the soonest
  const std::size_t heap_at_start_;  // what the process held before it served: not the endpoint's  // its first figures are set by whichever reads it first
  std::size_t promised_ = 0;  // the listed slots' promises
  std::size_t closing_ = 0;   // holders closed for room whose tasks have not left yet
  std::size_t routing_ = 0;   // requests let through and not yet routed
  std::size_t refusing_ = 0;  // turns refused for room whose tasks have not told `routed` yet
  std::unordered_set<std::uint64_t> firsts_;  // kinds never answered whose first request is being routed
  const ConnectionSlot* past_ = nullptr;      // the claim past the budget (rule 1)
  Part past_part_ = Part::Body;
};

}  // namespace vel::mcp
