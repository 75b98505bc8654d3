#include "de/entity_nesting.hpp"

#include <algorithm>
#include <cstdint>

namespace vel::xml::de {

void EntityNesting::declare(std::string_view name, std::string_view value) {
  if (!index_.emplace(std::string(name), references_.size()).second) return;
  std::vector<std::string>& refs = references_.emplace_back();
  // "&name;": a general entity reference ("&#...;" is a character reference).  Expat has checked
  // that the text is well formed as far as it matters here.
  for (std::size_t i = value.find('&'); i != std::string_view::npos; i = value.find('&', i)) {
    ++i;
    const std::size_t end = value.find(';', i);
    if (end == std::string_view::npos) break;
    if (value[i] != '#') refs.emplace_back(value.substr(i, end - i));
    i = end + 1;
  }
}

std::size_t EntityNesting::deepest() const {
  // Depth-first over the references without recursion (the chains can be as long as the DTD),
  // each entity's depth worked out once.
  constexpr std::size_t kUnknown = SIZE_MAX, kOpen = SIZE_MAX - 1;
  std::vector<std::size_t> depth(references_.size(), kUnknown);
  struct Frame {
    std::size_t entity;
    std::size_t next;  // its next reference to look at
    std::size_t deepest;  // of the references looked at
  };
  std::vector<Frame> path;
  std::size_t result = 0;
  for (std::size_t root = 0; root < references_.size(); ++root) {
    if (depth[root] != kUnknown) continue;
    depth[root] = kOpen;
    path.push_back({root, 0, 0});
    while (!path.empty()) {
      Frame& f = path.back();
      const std::vector<std::string>& refs = references_[f.entity];
      if (f.next == refs.size()) {
        depth[f.entity] = f.deepest + 1;
        const std::size_t d = depth[f.entity];
        path.pop_back();
        if (!path.empty()) path.back().deepest = std::max(path.back().deepest, d);
        result = std::max(result, d);
        continue;
      }
      const auto it = index_.find(refs[f.next++]);
      if (it == index_.end()) continue;  // undeclared: expat refuses it where it is used
      const std::size_t r = it->second;
      if (depth[r] == kOpen) continue;  // a cycle
      if (depth[r] != kUnknown) {
        f.deepest = std::max(f.deepest, depth[r]);
        continue;
      }
      depth[r] = kOpen;
      path.push_back({r, 0, 0});
    }
  }
  return result;
}

}  // namespace vel::xml::de
