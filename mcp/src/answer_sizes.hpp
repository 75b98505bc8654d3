// How large the answers to each kind of request have lately been, so that a request can be let
// through to be routed by what its answer is likely to cost before it is made.
//
// A kind is a number the router gives a request (its method and the tool or prompt it names,
// hashed).  Kinds share a fixed table of slots, so clients that send many methods cannot make it
// grow; two kinds that share a slot share an expectation, the larger one's, which only makes a
// small kind wait as a large one would.  An expectation is the largest answer lately given to its
// slot: it follows a larger answer at once and forgets a sixteenth of itself with every answer,
// so a kind whose answers shrink is trusted again after a few dozen answers.
//
// Thread safety: none; the connection table keeps it under its lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vel::mcp {

class AnswerSizes {
 public:
  static constexpr std::size_t kSlots = 256;

  // The size an answer to a request of `kind` is expected to have; none before the first answer
  // to its slot.
  std::optional<std::size_t> expected(std::uint64_t kind) const;
  // An answer of `bytes` was made to a request of `kind`.
  void learn(std::uint64_t kind, std::size_t bytes);

 private:
  static std::size_t slot(std::uint64_t kind) { return (kind ^ (kind >> 29) ^ (kind >> 47)) % kSlots; }

  std::array<std::size_t, kSlots> largest_{};
  std::array<bool, kSlots> known_{};
};

}  // namespace vel::mcp
