// A tree of topic filters with one node per topic level and separate '+' and '#' branches.
//
// Each filter owns one value slot (`V`), created on demand.  `match` visits the slot of every
// filter that matches a topic name in time proportional to the topic's levels times the
// wildcard branches on its way, not to the number of filters.
//
// Thread safety: none; the broker's single thread owns it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vel::service::mqttd {

template <class V>
class TopicTree {
 public:
  // The value slot of `filter` (a valid topic filter), created empty when missing.
  V& slot(std::string_view filter) {
    Node* n = &root_;
    for_each_level(filter, [&](std::string_view level) {
      if (level == "#") {
        if (!n->hash) n->hash = std::make_unique<Node>();
        n = n->hash.get();
      } else if (level == "+") {
        if (!n->plus) n->plus = std::make_unique<Node>();
        n = n->plus.get();
      } else {
        auto it = n->children.find(level);
        if (it == n->children.end()) it = n->children.emplace(std::string(level), std::make_unique<Node>()).first;
        n = it->second.get();
      }
    });
    if (!n->has_value) {
      n->has_value = true;
      ++size_;
    }
    return n->value;
  }

  // The value slot of `filter`, or null when the filter has none.
  V* find(std::string_view filter) {
    Node* n = &root_;
    bool ok = true;
    for_each_level(filter, [&](std::string_view level) {
      if (!ok) return;
      Node* next = nullptr;
      if (level == "#") next = n->hash.get();
      else if (level == "+") next = n->plus.get();
      else if (auto it = n->children.find(level); it != n->children.end()) next = it->second.get();
      if (!next) ok = false;
      else n = next;
    });
    return ok && n->has_value ? &n->value : nullptr;
  }

  // Removes the slot of `filter` and the nodes left without slots or children.
  void erase(std::string_view filter) {
    std::vector<std::string_view> levels;
    for_each_level(filter, [&](std::string_view l) { levels.push_back(l); });
    if (erase_at(root_, levels, 0)) {
      // the root itself is never removed
    }
  }

  // Calls `f(V&)` for every filter matching `topic` (a valid topic name).  Filters whose first
  // level is a wildcard do not match topics that begin with '$'.
  template <class F>
  void match(std::string_view topic, F&& f) {
    levels_.clear();
    for_each_level(topic, [&](std::string_view l) { levels_.push_back(l); });
    const bool dollar = !topic.empty() && topic.front() == '$';
    match_at(root_, 0, dollar, f);
  }

  // True when some filter matches `topic`.
  bool any_match(std::string_view topic) {
    bool found = false;
    match(topic, [&](V&) { found = true; });
    return found;
  }

  // Number of filters holding a slot.
  std::size_t size() const { return size_; }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  struct Eq {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
  };
  struct Node {
    std::unordered_map<std::string, std::unique_ptr<Node>, Hash, Eq> children;
    std::unique_ptr<Node> plus;
    std::unique_ptr<Node> hash;  // the filter ending in '#' below this level
    V value{};
    bool has_value = false;
    bool empty() const { return !has_value && children.empty() && !plus && !hash; }
  };

  template <class F>
  static void for_each_level(std::string_view s, F&& f) {
    std::size_t start = 0;
    for (;;) {
      std::size_t end = s.find('/', start);
      if (end == std::string_view::npos) {
        f(s.substr(start));
        return;
      }
      f(s.substr(start, end - start));
      start = end + 1;
    }
  }

  template <class F>
  void match_at(Node& n, std::size_t i, bool dollar, F& f) {
    const bool wild_ok = !(i == 0 && dollar);
    if (n.hash && wild_ok && n.hash->has_value) f(n.hash->value);  // '#' matches this level and below
    if (i == levels_.size()) {
      if (n.has_value) f(n.value);
      return;
    }
    if (n.plus && wild_ok) match_at(*n.plus, i + 1, dollar, f);
    if (auto it = n.children.find(levels_[i]); it != n.children.end()) match_at(*it->second, i + 1, dollar, f);
  }

  // Returns true when `n` became empty and may be removed by its parent.
  bool erase_at(Node& n, const std::vector<std::string_view>& levels, std::size_t i) {
    if (i == levels.size()) {
      if (n.has_value) {
        n.has_value = false;
        n.value = V{};
        --size_;
      }
      return n.empty();
    }
    std::string_view level = levels[i];
    if (level == "#") {
      if (n.hash && erase_at(*n.hash, levels, i + 1)) n.hash.reset();
    } else if (level == "+") {
      if (n.plus && erase_at(*n.plus, levels, i + 1)) n.plus.reset();
    } else if (auto it = n.children.find(level); it != n.children.end()) {
      if (erase_at(*it->second, levels, i + 1)) n.children.erase(it);
    }
    return n.empty();
  }

  Node root_;
  std::size_t size_ = 0;
  std::vector<std::string_view> levels_;
};

}  // namespace vel::service::mqttd
