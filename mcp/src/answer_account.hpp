// The memory an answer's making takes, counted while the answer is made: the task's memory meter
// (base/memory_meter.hpp) while the server routes a request, drawing room from the connection
// table a step at a time.  (The request's own tree had its room before it was read, as its body
// did: HttpRouter::Call::tree.)
//
// The making tells the account what it takes and frees (the growth of the texts and values it
// builds).  The first `ConnectionTable::Limits::small` bytes are free, so that small answers
// never touch the table; past them the account asks the table for whole steps (`Limits::step`,
// 1 MiB), and when the table
// has no room for the next one the making is refused: `take` throws rt::NoRoom before the room is
// taken, the making unwinds and frees what it made, and the client is told to come back.  What
// the making frees goes back to the table once a step or more is spare.  Once the answer is made,
// `settle` hands what was granted to the table's `routed`, which holds the answer in its place;
// an account that ends unsettled (its making cancelled) gives it all back.
//
// Thread safety: used by the connection's task only.
#pragma once

#include <cstddef>

#include "base/memory_meter.hpp"
#include "connection_table.hpp"

namespace vel::mcp {

class AnswerAccount final : public rt::MemoryMeter {
 public:
  AnswerAccount(ConnectionTable& table, ConnectionSlot& slot) : table_(table), slot_(slot) {}
  ~AnswerAccount() override;
  AnswerAccount(const AnswerAccount&) = delete;
  AnswerAccount& operator=(const AnswerAccount&) = delete;

  void take(std::size_t bytes) override;
  void give(std::size_t bytes) override;

  // The most the making held at once.
  std::size_t peak() const { return peak_; }
  // True once a step was refused.
  bool refused() const { return refused_; }
  // What the table granted, now in the table's hands (ConnectionTable::routed gives it back).
  void settle() { granted_ = 0; }
  std::size_t granted() const { return granted_; }

 private:
  std::size_t beyond_free() const;

  ConnectionTable& table_;
  ConnectionSlot& slot_;
  std::size_t used_ = 0, peak_ = 0, granted_ = 0;
  bool refused_ = false;
};

}  // namespace vel::mcp
