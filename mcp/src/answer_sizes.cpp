/*
 * Keeps one decaying maximum per kind: learn may lower it, raise only lifts it.
 */
#include "answer_sizes.hpp"

#include <algorithm>

namespace vel::mcp {

std::optional<std::size_t> AnswerSizes::expected(std::uint64_t kind) const {
  auto it = largest_.find(kind);
  if (it == largest_.end()) return std::nullopt;
  return it->second;
}

void AnswerSizes::learn(std::uint64_t kind, std::size_t bytes) {
  auto it = largest_.find(kind);
  if (it == largest_.end()) {
    // Once the map is full a new kind is not stored, so expected keeps giving nullopt for it.
    if (largest_.size() < kMaxKinds) largest_.emplace(kind, bytes);
    return;
  }
  // With 1600 held, 100 bytes leave 1500; below 16 the division gives 0 and the value stops
  // falling.
  it->second = std::max(bytes, it->second - it->second / 16);
}

void AnswerSizes::raise(std::uint64_t kind, std::size_t bytes) {
  auto it = largest_.find(kind);
  if (it != largest_.end()) {
    it->second = std::max(it->second, bytes);
  } else if (largest_.size() < kMaxKinds) {
    largest_.emplace(kind, bytes);
  }
}

}  // namespace vel::mcp
