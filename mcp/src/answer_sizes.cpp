#include "answer_sizes.hpp"

#include <algorithm>

namespace vel::mcp {

std::optional<std::size_t> AnswerSizes::expected(std::uint64_t kind) const {
  const std::size_t i = slot(kind);
  if (!known_[i]) return std::nullopt;
  return largest_[i];
}

void AnswerSizes::learn(std::uint64_t kind, std::size_t bytes) {
  const std::size_t i = slot(kind);
  largest_[i] = known_[i] ? std::max(bytes, largest_[i] - largest_[i] / 16) : bytes;
  known_[i] = true;
}

}  // namespace vel::mcp
