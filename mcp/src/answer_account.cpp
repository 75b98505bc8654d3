#include "answer_account.hpp"

#include <algorithm>

namespace vel::mcp {

std::size_t AnswerAccount::held() {
  const std::int64_t took = rt::task_heap() - start_;
  const std::size_t n = took > 0 ? static_cast<std::size_t>(took) : 0;
  peak_ = std::max(peak_, n);
  return n;
}

// The most the making held, its copies made and freed between checks included.
std::size_t AnswerAccount::peak() {
  held();
  const std::int64_t high = rt::task_heap_high() - start_;
  return std::max(peak_, high > 0 ? static_cast<std::size_t>(high) : std::size_t{0});
}

void AnswerAccount::check() {
  const std::size_t n = held();
  if (refused_ || left_) throw rt::NoRoom();  // told once; a making that went on is told again
  if (n < next_) return;
  if (gone_ && gone_()) {
    left_ = true;
    throw rt::NoRoom();
  }
  if (!table_.grow_making(slot_, n)) {
    refused_ = true;
    throw rt::NoRoom();
  }
  next_ = n + table_.limits().step;
}

}  // namespace vel::mcp
