// What a JSON value read into nlohmann's tree takes from the heap, measured from its text before
// the tree is built (`measure_tree`), so that a server can give a request's tree its room before
// reading it.  The measure is the reader's own walk (detail::walk_tree, json/tree_walk.hpp) with a
// sink that adds up the blocks instead of making them, so the two check and refuse alike.
//
// It counts the most the tree holds at any moment while it is built, not only its final size: an
// array grows by doubling, and as it does its old and new elements' blocks are both held (blocks
// freed by earlier doublings are not).  The blocks are the tree containers' as glibc's allocator
// sizes them (a block holds its size and 8 bytes more, in steps of 16, at least 32; from 128 KiB
// on, in whole pages as when mapped alone): each string, array and object of the tree is a block
// of its own, a long string's text another, an array's elements one block that doubles, an
// object's members one tree node each (a long key's text another).
//
// Measured against trees of each shape built by the reader under an allocator that counts the
// blocks alive and the most at once (json/tests/tree_cost_test.cpp): never short of that peak and
// at most 0.4% over it (large blocks are counted as mapped, in whole pages, even when an arena
// gives them).  A body of 4 MB, two million numbers, ends as a tree of 32 MiB but peaks at
// 50,339,872 bytes (48 MiB: its elements' last block and the one it grew from), and the counted
// peak is the same; a list of 200,000 `{}` is measured 16,998,432 bytes and peaked at
// 16,994,352; a list of 1.33 million `{}`, 4 MB of text, takes 119 MB, thirty times its text.
// glibc's own statistics show the tree the reader builds, once read, within 0.04% of the count
// (an arena block cut from a free one may be 16 bytes larger than asked, which neither counts).
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "json/error.hpp"

namespace vel::json {

// The heap a tree of `J` (nlohmann's value type) takes, by the parts the reader builds.
template <class J>
struct TreeCosts {
  // glibc's least threshold for mapping a block alone (its default; the service's is 1 MiB,
  // rt::kMappedBlockSize).
  static constexpr std::size_t kMappedFrom = 128 * 1024;
  static constexpr std::size_t kPage = 4096;
  // A heap block asked for `bytes`, as glibc sizes it: the request and 8 bytes, in steps of 16,
  // at least 32; from kMappedFrom on, that and 8 bytes more in whole pages, as a block mapped
  // alone takes (counted so wherever it comes from, so that the count is never short of it).
  static constexpr std::size_t block(std::size_t bytes) {
    const std::size_t chunk = bytes + 8 <= 32 ? 32 : (bytes + 8 + 15) / 16 * 16;
    return chunk < kMappedFrom ? chunk : (chunk + 8 + kPage - 1) / kPage * kPage;
  }
  // A text of this capacity kept outside its string (past the short-string room).
  static constexpr std::size_t text(std::size_t capacity) { return capacity < 16 ? 0 : block(capacity + 1); }
  // A string value whose text has this capacity.
  static constexpr std::size_t string(std::size_t capacity) { return block(sizeof(typename J::string_t)) + text(capacity); }
  // The capacity of a string read from `length` bytes of text between its quotes, escapes
  // included: the short-string room, twice it, or that length (the source gives a string room
  // for its text as written at once, and decodes its escapes into that room).
  static constexpr std::size_t read_capacity(std::size_t length) { return length < 16 ? 15 : length < 30 ? 30 : length; }
  static constexpr std::size_t array() { return block(sizeof(typename J::array_t)); }
  // An array's elements' block, once it holds `capacity` elements.
  static constexpr std::size_t elements(std::size_t capacity) { return capacity ? block(capacity * sizeof(J)) : 0; }
  static constexpr std::size_t object() { return block(sizeof(typename J::object_t)); }
  // A member: its tree node (the links and colour of a node, its key and its value) and its key's
  // text, of `key_length` bytes, copied at its size.
  static constexpr std::size_t member(std::size_t key_length) {
    return block(4 * sizeof(void*) + sizeof(typename J::object_t::value_type)) + text(key_length);
  }
};

// The most heap the tree of the one JSON value in `text` holds at any moment while it is read
// into nlohmann's value (`bytes`), found without building it: the reader's walk (detail::walk_tree)
// over the text, its values checked as the reader checks them and counted, not kept.  The
// reader's error when the text is not one well-formed value (as `read_text` into a nlohmann value
// gives it), and then `bytes` is what was measured before it.  A repeated key is counted each
// time, its earlier values as if still held (the tree keeps the last).
std::optional<ReadError> measure_tree(std::string_view text, std::size_t& bytes);

template <class J>
void free_tree_in_place(J& tree);

// Frees `tree` (a nlohmann value, null afterwards) without taking more of the heap than the path
// from its root.  nlohmann's own destructor moves a container's elements into a list of its own
// before it destroys them, so as not to recurse: a list of two million numbers (32 MiB) took
// 48 MiB more while it was freed.  Here the last element of the innermost container not yet
// empty goes, one at a time, in place.  (Should the path find no room, the rest goes as
// nlohmann frees it.)
template <class J>
void free_tree(J& tree) noexcept {
  try {
    free_tree_in_place(tree);
  } catch (...) {
  }
  tree = nullptr;
}

template <class J>
void free_tree_in_place(J& tree) {
  std::vector<J*> path{&tree};  // the containers being emptied, each inside the one before it
  while (!path.empty()) {
    J& at = *path.back();
    if (!at.is_structured() || at.empty()) {
      path.pop_back();
      continue;
    }
    if (at.is_array()) {
      auto& elements = at.template get_ref<typename J::array_t&>();
      J& last = elements.back();
      if (last.is_structured() && !last.empty())
        path.push_back(&last);
      else
        elements.pop_back();
    } else {
      auto& members = at.template get_ref<typename J::object_t&>();
      const auto last = std::prev(members.end());
      if (last->second.is_structured() && !last->second.empty())
        path.push_back(&last->second);
      else
        members.erase(last);
    }
  }
}

}  // namespace vel::json
