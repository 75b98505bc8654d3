// What a JSON value read into nlohmann's tree takes from the heap: measured from its text before
// the tree is built (`measure_tree`), so that a server can give a request's tree its room before
// reading it, and told to the task's memory meter (base/memory_meter.hpp) while a tree is built
// under one, so that a value read in the middle of other work (a record's free-form member) is
// counted with it.  Where no meter is installed the reader pays one look-up per value read.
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

#include <bit>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "base/memory_meter.hpp"
#include "json/error.hpp"

namespace vel::json {

// The heap a tree of `J` (nlohmann's value type) takes, by the parts the reader builds.
template <class J>
struct TreeCosts {
  // A heap block asked for `bytes`, as the allocator sizes it.
  static constexpr std::size_t block(std::size_t bytes) { return bytes + 8 <= 32 ? 32 : (bytes + 8 + 15) / 16 * 16; }
  // A text of this capacity kept outside its string (past the short-string room).
  static constexpr std::size_t text(std::size_t capacity) { return capacity < 16 ? 0 : block(capacity + 1); }
  // A string value whose text has this capacity.
  static constexpr std::size_t string(std::size_t capacity) { return block(sizeof(typename J::string_t)) + text(capacity); }
  // The capacity a string read from text of `length` bytes gets: the short-string room, twice
  // it, or its length (a string assigned its text at once grows so).
  static constexpr std::size_t read_capacity(std::size_t length) { return length < 16 ? 15 : length < 30 ? 30 : length; }
  static constexpr std::size_t array() { return block(sizeof(typename J::array_t)); }
  // An array's elements' block, once it holds `capacity` elements.
  static constexpr std::size_t elements(std::size_t capacity) { return capacity ? block(capacity * sizeof(J)) : 0; }
  // The capacity `count` elements pushed one by one reach (doubling from one).
  static constexpr std::size_t pushed_capacity(std::size_t count) { return count ? std::bit_ceil(count) : 0; }
  static constexpr std::size_t object() { return block(sizeof(typename J::object_t)); }
  // A member: its tree node (the links and colour of a node, its key and its value) and its key's
  // text, of `key_length` bytes, copied at its size.
  static constexpr std::size_t member(std::size_t key_length) {
    return block(4 * sizeof(void*) + sizeof(typename J::object_t::value_type)) + text(key_length);
  }
};

// The heap the tree of the one JSON value in `text` would take once read into nlohmann's value
// (`bytes`), found without building it: its values are checked as the reader checks them and
// skipped.  The reader's error when the text is not one well-formed value (as `read_text` into
// a nlohmann value gives it), and then `bytes` is what was measured before it.  A repeated key is
// counted each time (the tree keeps one).
std::optional<ReadError> measure_tree(std::string_view text, std::size_t& bytes);

namespace detail {

// What a tree being built takes, told to the meter of the task that builds it a batch at a time.
class TreeCost {
 public:
  // `bytes` more are held by the tree.
  void add(std::size_t bytes) {
    if (!meter_) return;
    pending_ += bytes;
    if (pending_ >= kBatch) flush();
  }
  // Tells the meter what is still pending (at the end of a read).
  void flush() {
    if (meter_ && pending_) {
      pending_ = 0;
      meter_->check();
    }
  }

 private:
  // A batch is taken before the blocks it counts are all made: at most this much of a tree is
  // held uncounted, whatever its size.
  static constexpr std::size_t kBatch = 16 * 1024;
  rt::MemoryMeter* meter_ = rt::current_meter();
  std::size_t pending_ = 0;
};

}  // namespace detail
}  // namespace vel::json
