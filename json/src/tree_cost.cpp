#include "json/tree_cost.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "json/text_source.hpp"
#include "json/tree_walk.hpp"

namespace vel::json {

namespace {

// The sink of detail::walk_tree that adds up the blocks the reader's tree (detail::TreeBuilder)
// asks for, in the order it asks for them, and the most held at once.  Only an array's growth
// frees a block: its elements move to a block twice as large, the old one freed only after the
// new one is taken, so the most is held at one of those moments or at the end.
//
// Thread safety: none needed; one sink belongs to one measure.
template <class J>
class TreePeak {
 public:
  using Costs = TreeCosts<J>;
  struct Slot {};
  using Element = Slot;

  static Slot slot(Element) { return {}; }
  static void null(Slot) {}
  static void boolean(Slot, bool) {}
  static void number(Slot, const Number&) {}
  // The string's room is that of its text as written, found from the source's offsets around it.
  bool string(TextSource& s, Slot) {
    const std::size_t from = s.offset();  // at the opening quote
    std::string_view text;
    if (!s.take_key(text)) return false;
    held_ += Costs::string(Costs::read_capacity(s.offset() - from - 2));
    return true;
  }
  // An array counts its elements: each push that finds its block full moves them to one twice as
  // large (one at first).
  std::size_t array(Slot) {
    held_ += Costs::array();
    return 0;
  }
  void push(std::size_t& count, Slot) {
    if ((count & (count - 1)) == 0) {  // 0 or a power of two: the block is full
      held_ += Costs::elements(count ? 2 * count : 1);
      peak_ = std::max(peak_, held_);
      held_ -= Costs::elements(count);
    }
    ++count;
  }
  Slot object(Slot) {
    held_ += Costs::object();
    return {};
  }
  Slot member(Slot, std::string_view key) {
    held_ += Costs::member(key.size());
    return {};
  }

  std::size_t peak() const { return std::max(peak_, held_); }

 private:
  std::size_t held_ = 0;  // the blocks held now
  std::size_t peak_ = 0;  // the most held at a growth so far
};

}  // namespace

std::optional<ReadError> measure_tree(std::string_view text, std::size_t& bytes) {
  TextSource s(text);
  TreePeak<nlohmann::json> peak;
  const bool read = detail::walk_tree(s, peak, {}) && s.finish();
  bytes = peak.peak();
  if (read) return std::nullopt;
  return s.error();
}

}  // namespace vel::json
