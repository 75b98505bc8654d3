// The memory an answer's making takes, read while the answer is made: the task's memory meter
// (base/memory_meter.hpp) while the server routes a request.  What the making holds is what its
// task has taken from the heap since the account began (rt::task_heap), so every copy and every
// growing array of the handler is in it.  At each check the making makes (a catalogue row, a
// text part), once it holds a step (`ConnectionTable::Limits::step`, 1 MiB) more than when it
// last asked, past its first `small` bytes, the account asks the table whether its next step fits
// (ConnectionTable::grow_making) and whether its client is still there: when not, `check` throws
// rt::NoRoom, the making unwinds and frees what it made, and the server answers 503, or closes the
// connection of a client that has gone.  Small makings never touch the table.
//
// Thread safety: used by the connection's task only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "base/heap.hpp"
#include "base/memory_meter.hpp"
#include "connection_table.hpp"

namespace vel::mcp {

class AnswerAccount final : public rt::MemoryMeter {
 public:
  // `gone` tells whether the connection's client has closed it (or its sending side).
  AnswerAccount(ConnectionTable& table, ConnectionSlot& slot, std::function<bool()> gone)
      : table_(table), slot_(slot), gone_(std::move(gone)), next_(table.limits().small) {}
  AnswerAccount(const AnswerAccount&) = delete;
  AnswerAccount& operator=(const AnswerAccount&) = delete;

  void check() override;

  // The most the making held at once, as its checks and the end of the making saw it.
  std::size_t peak();
  // True once a step was refused: its answer is not to be written.
  bool refused() const { return refused_; }
  // True once the making stopped for a client that has gone: its connection is to be closed.
  bool left() const { return left_; }

 private:
  std::size_t held();

  ConnectionTable& table_;
  ConnectionSlot& slot_;
  std::function<bool()> gone_;
  const std::int64_t start_ = (rt::mark_task_heap(), rt::task_heap());
  std::size_t next_;  // the next check at which the table is asked
  std::size_t peak_ = 0;
  bool refused_ = false, left_ = false;
};

}  // namespace vel::mcp
