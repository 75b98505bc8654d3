// The memory a request's handling takes, counted while it is taken: the task's memory meter
// (base/memory_meter.hpp) from the request's parse until its answer is made, drawing room from
// the connection table a step at a time.
//
// What is built tells the account what it takes and frees: the request's parsed tree as it is
// read (`prepare_counted`), then the growth of the texts and values the answer's making builds.
// The first `ConnectionTable::Limits::small` bytes are free, so that small requests and answers
// never touch the table; past them the account asks the table for whole steps (`Limits::step`,
// 1 MiB), and when the table has no room for the next one the work is refused: `take` throws
// rt::NoRoom before the room is taken, the parse or making unwinds and frees what it built, and
// the client is told to come back.  What the making frees goes back to the table once a step or
// more is spare.  Once the answer is made, `settle` hands what was granted to the table's
// `routed`, which holds the answer in its place; an account that ends unsettled (its making
// cancelled) gives it all back.
//
// Thread safety: used by the connection's task only.
#pragma once

#include <cstddef>

#include <optional>

#include "base/memory_meter.hpp"
#include "connection_table.hpp"
#include "mcp/http_router.hpp"

namespace vel::mcp {

class AnswerAccount final : public rt::MemoryMeter {
 public:
  AnswerAccount(ConnectionTable& table, ConnectionSlot& slot) : table_(table), slot_(slot) {}
  ~AnswerAccount() override;
  AnswerAccount(const AnswerAccount&) = delete;
  AnswerAccount& operator=(const AnswerAccount&) = delete;

  void take(std::size_t bytes) override;
  void give(std::size_t bytes) override;

  // The most the answer's making held at once, beyond what the request held when it began.
  std::size_t peak() const { return peak_ - request_; }
  // The making begins: what is held now is the request's.
  void begin_making() {
    request_ = used_;
    peak_ = used_;
  }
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
  std::size_t request_ = 0;  // held for the request when its making began
  bool refused_ = false;
};

// Checks `req` and reads its message as `router.prepare` does, with the account as the task's
// meter, so that the parsed tree takes its room as it is built; then the making begins.  None
// when the account had no room for the tree (the table keeps what it granted until `settle`).
std::optional<HttpRouter::Call> prepare_counted(const HttpRouter& router, const HttpRequest& req,
                                                AnswerAccount& account);

}  // namespace vel::mcp
