#include "answer_account.hpp"

#include <algorithm>

namespace vel::mcp {

AnswerAccount::~AnswerAccount() {
  if (granted_) table_.return_making(slot_, granted_);
}

std::size_t AnswerAccount::beyond_free() const {
  const std::size_t free = table_.limits().small;
  return used_ > free ? used_ - free : 0;
}

void AnswerAccount::take(std::size_t bytes) {
  const std::size_t step = table_.limits().step;
  used_ += bytes;
  const std::size_t need = beyond_free();
  if (need > granted_) {
    const std::size_t steps = (need - granted_ + step - 1) / step * step;
    if (!table_.grant_making(slot_, steps)) {
      used_ -= bytes;
      refused_ = true;
      throw rt::NoRoom();
    }
    granted_ += steps;
  }
  peak_ = std::max(peak_, used_);
}

// Whole steps past the one kept spare go back at once, for the makings and bodies beside it.
void AnswerAccount::give(std::size_t bytes) {
  const std::size_t step = table_.limits().step;
  used_ -= std::min(bytes, used_);
  const std::size_t need = beyond_free();
  if (granted_ < need + 2 * step) return;
  const std::size_t back = (granted_ - need - step) / step * step;
  granted_ -= back;
  table_.return_making(slot_, back);
}

std::optional<HttpRouter::Call> prepare_counted(const HttpRouter& router, const HttpRequest& req,
                                                AnswerAccount& account) {
  std::optional<HttpRouter::Call> call;
  {
    rt::MeterScope metered(&account);
    try {
      call.emplace(router.prepare(req));
    } catch (const rt::NoRoom&) {
    }
  }
  account.begin_making();
  return call;
}

}  // namespace vel::mcp
