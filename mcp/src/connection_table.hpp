// The open connections of the MCP HTTP server: the stage each is in and when it last made
// progress, the memory they hold against one budget, and the choices of which one to close when
// a new connection needs its room or the answers being written need memory.
//
// The table bounds how many connections are served at once, and how much memory their request
// bodies and unsent answers hold together.  A connection that arrives when the table is full is
// not refused: the connection whose progress is oldest is closed instead (`shed_choice`), so
// that stalled, silent or slow clients cannot keep others out, while one that has just received
// or sent a byte is the last to go.  Progress is what a connection did for the server: a byte of
// its request received, a byte of its answer taken by the socket, its answer sent; a body that
// stops waits from its last byte, whatever it received before.  A connection whose request is
// being routed is never shed, nor one whose answer is being written while its socket takes bytes
// (a writer is shed once it has taken none for the stall time); when nothing can be shed the
// newcomer is refused.
//
// Only writers are kept for having made progress lately: a flood that reopens every connection
// it loses makes thousands of fresh connections a second, and were each kept for a while, they
// would fill the table with connections too young to shed and shut fresh clients out.
//
// The memory budget counts the capacity of every request body being read and every answer being
// written.  A body asks for room before it grows (`reserve`): past the budget it waits, unread in
// the kernel's buffers, until room is given back (first come, first served), and meanwhile it
// makes no progress.  An answer is already made when it is counted (`charge`): it is never kept
// waiting, but once the total is past the budget the stalled writers are closed, oldest progress
// first (`writers_to_close`), so that clients that do not read their answers pay for them.  A
// request is routed, and its answer made, only while answers being written do not keep the total
// past the budget, and beside other requests being routed only while the budget has room for
// their answers too, each counted twice, for its making and its holding (`begin_routing`); so
// the memory of answers stays within the budget plus what requests routed at once make before
// any large answer is known (at most one per worker).  A single answer larger than the whole
// budget is still written to a client that reads it.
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
#include <vector>

namespace vel::mcp {

using Clock = std::chrono::steady_clock;

// Where a connection is in its request cycle.  Its progress time is kept beside it (see
// `ConnectionSlot::enter`).
enum class Stage : std::uint8_t {
  Idle,       // kept alive after an answer, nothing of a next request received
  Headers,    // accepted or started a request, its headers not complete
  Body,       // headers complete, the body being read (or waiting for room in the budget)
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
};

// The connection to close so that a new one can be served: of those that may be shed, writers
// only when they have made no progress since `now - stall`, the one whose progress is oldest,
// whatever its stage.  None when every connection is being routed or written to a client that
// reads.
std::optional<std::size_t> shed_choice(std::span<const ShedCandidate> open, Clock::time_point now,
                                       Clock::duration stall);

// The writers to close so that `total` held bytes come within `budget`: writers (Answering,
// holding bytes) that have made no progress since `now - stall`, oldest progress first, until
// what they hold covers the excess.  Fewer (or none) when the stalled writers do not hold enough:
// an answer that its client is reading is never closed for the budget.
std::vector<std::size_t> writers_to_close(std::span<const ShedCandidate> open, std::size_t total, std::size_t budget,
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
  std::atomic<Stage> stage_{Stage::Headers};
  std::atomic<Clock::rep> since_{0};
  // Guarded by the table's lock:
  std::function<void()> shed_;   // closes the connection (from any thread)
  std::function<void()> wake_;   // tells the connection its reservation was granted (from any thread)
  std::size_t index_ = 0;        // position in the table
  bool listed_ = false;
  std::size_t held_ = 0;         // counted in the table's total while listed
  std::size_t wanted_ = 0;       // a reservation waiting in the queue, 0 when none
};

class ConnectionTable {
 public:
  struct Limits {
    std::size_t capacity = 1024;                  // connections at once
    std::size_t budget = std::size_t{256} << 20;  // bytes of bodies and answers
    Clock::duration stall = std::chrono::seconds(1);
  };
  explicit ConnectionTable(Limits limits) : limits_(limits) {}

  // A slot for a new connection (in stage Headers, progress at `now`), whose `shed` closes it
  // when it must make room later and whose `wake` tells it a waiting reservation was granted.
  // When the table is full one connection is shed first; null when none can be, and the new
  // connection is to be refused.
  std::shared_ptr<ConnectionSlot> admit(std::function<void()> shed, std::function<void()> wake = {},
                                        Clock::time_point now = Clock::now());
  // Sheds one connection as `admit` does when full (for when the process runs out of
  // descriptors); false when none can be shed.
  bool shed_one(Clock::time_point now = Clock::now());
  // The connection has ended: what it still holds is given back.  A shed one has left already.
  void leave(ConnectionSlot& slot);
  std::size_t size() const;
  const Limits& limits() const { return limits_; }

  // Room for `bytes` more of the slot's request body.  Granted at once when the total stays
  // within the budget, when the slot holds all that is held (a body larger than the whole budget
  // still goes, alone), or `always` (for what costs no more than a read buffer); otherwise the
  // reservation waits in turn and the slot's `wake` is called once it is granted (false here).
  // One reservation at a time per slot; `withdraw` takes back one that is still waiting.
  bool reserve(ConnectionSlot& slot, std::size_t bytes, bool always = false);
  void withdraw(ConnectionSlot& slot);
  // Counts `bytes` more for the slot (an answer, or a body's growth past its reservation),
  // whatever the total.  Past the budget, stalled writers are closed until it is met; true when
  // it is still exceeded, and `sweep` is then to be called every so often.
  bool charge(ConnectionSlot& slot, std::size_t bytes, Clock::time_point now = Clock::now());
  // Gives back `bytes` of what the slot holds; waiting reservations that now fit are granted.
  void release(ConnectionSlot& slot, std::size_t bytes);
  // Closes the writers that have stalled while the total is past the budget; true while it still
  // is (call again later), false once it is met.
  bool sweep(Clock::time_point now = Clock::now());
  // True, and the request counts as being routed until `routed`, when a request may be routed
  // now.  With none being routed: when the total is within the budget, or no answer being written
  // holds any of it (what bodies hold past the budget, their first bytes, does not keep answers
  // from being made).  Beside others being routed: when the total leaves room for each of them,
  // and this one, to make and hold an answer as large as the recent largest (twice its size; the
  // largest forgets a sixteenth with every answer), so that requests routed at once cannot take
  // the memory far past the budget; a newcomer waits, and is let through when the others are done.
  bool begin_routing();
  // The routing that `begin_routing` let through has made an answer of `bytes`.
  void routed(std::size_t bytes);
  // Bytes held by the listed connections, and the most they held since the last `take_peak`.
  std::size_t held() const;
  std::size_t take_peak();

 private:
  bool shed_locked(Clock::time_point now);          // mu_ held
  bool close_writers_locked(Clock::time_point now);  // mu_ held; true when still over budget
  void unlist(ConnectionSlot& slot);                 // mu_ held
  void grant_waiting();                              // mu_ held
  void candidates_locked();                          // mu_ held: fills scratch_ from open_
  void add_held(ConnectionSlot& slot, std::size_t bytes);  // mu_ held
  bool writers_keep_budget_exceeded() const;              // mu_ held
  bool fits(const ConnectionSlot& slot, std::size_t bytes) const;  // mu_ held

  Limits limits_;
  mutable std::mutex mu_;
  std::vector<std::shared_ptr<ConnectionSlot>> open_;
  std::deque<std::shared_ptr<ConnectionSlot>> waiting_;  // reservations in turn
  std::vector<ShedCandidate> scratch_;
  std::size_t held_ = 0, peak_ = 0;
  std::size_t routing_ = 0;  // requests being routed
  std::size_t largest_ = 0;  // the recent largest answer
  bool sweeping_ = false;
};

}  // namespace vel::mcp
