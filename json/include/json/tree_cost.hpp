// What a JSON value read into nlohmann's tree takes from the heap as the tree is built, told to
// the memory meter of the task that reads it (base/memory_meter.hpp), so that a parsed request is
// counted as an answer's making is: its room is taken before it is built, and a meter that has no
// room for it stops the read (rt::NoRoom) before the tree takes it.  Where no meter is installed
// nothing is counted, and the reader pays one look-up per value read.
//
// The costs are those of the heap blocks the tree's containers ask for, as glibc's allocator
// gives them (a block holds its size and 8 bytes more, in steps of 16, at least 32): each string,
// array and object of the tree is a block of its own, a long string's text another, an array's
// elements one block that doubles, an object's members one tree node each (a long key's text
// another).  Measured against glibc's own statistics (json/tests/tree_cost_test.cpp), for trees
// of lists, texts, numbers and members: within 0.1% (a list of 200,000 `{}` is counted 16,994,352
// bytes, and the allocator handed out 16,999,728).  So a body of 4 MB, a list of 1.4 million
// `{}`, becomes a tree of about 123 MB, thirty times its text.
#pragma once

#include <cstddef>
#include <utility>

#include "base/memory_meter.hpp"

namespace vel::json::detail {

class TreeCost {
 public:
  // A heap block asked for `bytes`, as the allocator sizes it.
  static constexpr std::size_t block(std::size_t bytes) { return bytes + 8 <= 32 ? 32 : (bytes + 8 + 15) / 16 * 16; }
  // A text of this capacity kept outside its string (past the short-string room).
  static constexpr std::size_t text(std::size_t capacity) { return capacity < 16 ? 0 : block(capacity + 1); }

  // `bytes` more are held by the tree; told to the meter a batch at a time.
  void add(std::size_t bytes) {
    if (!meter_) return;
    pending_ += bytes;
    if (pending_ >= kBatch) flush();
  }
  // Tells the meter what is still pending (at the end of a read).
  void flush() {
    if (meter_ && pending_) meter_->take(std::exchange(pending_, 0));
  }

 private:
  // A batch is taken before the blocks it counts are all made: at most this much of a tree is
  // held uncounted, whatever its size.
  static constexpr std::size_t kBatch = 16 * 1024;
  rt::MemoryMeter* meter_ = rt::current_meter();
  std::size_t pending_ = 0;
};

}  // namespace vel::json::detail
