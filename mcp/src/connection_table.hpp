// The open connections of the MCP HTTP server, by the stage each is in, and the choice of which
// one to close when a new connection needs its room.
//
// The table bounds how many connections are served at once (and so their memory).  A connection
// that arrives when the table is full is not refused: the connection that has kept the server
// waiting longest is closed instead (`shed_choice`), so that stalled, silent or slow clients
// cannot keep others out, while a client that has just been answered, or one sending its body
// at a useful rate, is the last to go.  A connection whose request is being answered is never
// shed; when nothing can be shed the newcomer is refused.
//
// Thread safety: `admit`, `shed_one`, `leave` and `size` lock the table; `ConnectionSlot::enter`
// is lock-free and is called by the connection's own task.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace vel::mcp {

using Clock = std::chrono::steady_clock;

// Where a connection is in its request cycle, and since when it has kept the server waiting.
enum class Stage : std::uint8_t {
  Idle,       // kept alive after an answer, nothing of a next request received; since the answer
  Headers,    // accepted or started a request, its headers not complete; since the accept or the
              // request's first byte
  Body,       // headers complete, the body being read; since the time by which what has arrived
              // was due at the body's minimum rate (later than now while it arrives faster)
  Closing,    // a refusal answered, the rest of what the client sends let go; since the refusal
  Answering,  // the request is being routed or its answer written
};

// Every stage but Answering may be shed (a body only while it is behind its rate, see
// `shed_choice`).
constexpr bool sheddable(Stage s) { return s != Stage::Answering; }

struct ShedCandidate {
  Stage stage;
  Clock::time_point since;  // see Stage
};

// The connection to close so that a new one can be served: of those that may be shed, the one
// waiting since the earliest time, whatever its stage; a body only when its `since` has passed
// (it arrives below the rate its deadline allows).  None when no connection may be shed.
std::optional<std::size_t> shed_choice(std::span<const ShedCandidate> open, Clock::time_point now);

class ConnectionSlot {
 public:
  void enter(Stage stage, Clock::time_point now = Clock::now()) {
    since_.store(now.time_since_epoch().count(), std::memory_order_relaxed);
    stage_.store(stage, std::memory_order_relaxed);
  }
  ShedCandidate candidate() const {
    return {stage_.load(std::memory_order_relaxed),
            Clock::time_point(Clock::duration(since_.load(std::memory_order_relaxed)))};
  }

 private:
  friend class ConnectionTable;
  std::atomic<Stage> stage_{Stage::Headers};
  std::atomic<Clock::rep> since_{0};
  std::function<void()> shed_;  // closes the connection (from any thread)
  std::size_t index_ = 0;       // position in the table; guarded by the table's lock
  bool listed_ = false;         // guarded by the table's lock
};

class ConnectionTable {
 public:
  explicit ConnectionTable(std::size_t capacity) : capacity_(capacity) {}

  // A slot for a new connection (in stage Headers since `now`), whose `shed` closes it when it
  // must make room later.  When the table is full one connection is shed first; null when none
  // can be, and the new connection is to be refused.
  std::shared_ptr<ConnectionSlot> admit(std::function<void()> shed, Clock::time_point now = Clock::now());
  // Sheds one connection as `admit` does when full (for when the process runs out of
  // descriptors); false when none can be shed.
  bool shed_one(Clock::time_point now = Clock::now());
  // The connection has ended; a shed one has left already and this changes nothing.
  void leave(ConnectionSlot& slot);
  std::size_t size() const;
  std::size_t capacity() const { return capacity_; }

 private:
  bool shed_locked(Clock::time_point now);  // mu_ held
  void unlist(ConnectionSlot& slot);  // mu_ held

  std::size_t capacity_;
  mutable std::mutex mu_;
  std::vector<std::shared_ptr<ConnectionSlot>> open_;
  std::vector<ShedCandidate> scratch_;
};

}  // namespace vel::mcp
