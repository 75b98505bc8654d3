// How much memory the answers to each kind of request have lately taken to make, so that
// requests of kinds that make large answers can be routed in turn, and those of kinds that make
// small ones never wait behind them.  It orders the turns only: what an answer's making may take
// is counted while it is made (answer_account.hpp), whatever its kind has made before.
//
// A kind is a number the router gives a request from the closed set of what the server knows:
// its method, the tool or prompt it names and the bound its arguments set (HttpRouter::Call);
// kinds are kept apart exactly.  An expectation is the most lately taken by its kind: it follows
// a larger making at once and forgets a sixteenth of itself with every answer, so a kind whose
// answers shrink is trusted again after a few dozen answers.
//
// Thread safety: none; the connection table keeps it under its lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace vel::mcp {

class AnswerSizes {
 public:
  // Kinds remembered at most; the set is closed, so this is only a guard.
  static constexpr std::size_t kMaxKinds = 4096;

  // What making an answer to a request of `kind` is expected to take; none before the first.
  std::optional<std::size_t> expected(std::uint64_t kind) const;
  // Making an answer to a request of `kind` took `bytes`.
  void learn(std::uint64_t kind, std::size_t bytes);
  // A making of `kind` was stopped after taking `bytes`: it tells only that its kind takes at
  // least as much, never that it takes less.
  void raise(std::uint64_t kind, std::size_t bytes);

 private:
  std::unordered_map<std::uint64_t, std::size_t> largest_;
};

}  // namespace vel::mcp
