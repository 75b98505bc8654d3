#include "velmaris_read/registry.hpp"

#include <algorithm>
#include <vector>

namespace vel::types {
#define VEL_READ_FAMILY(fn) std::span<const ReadEntry> fn();
#include "velmaris_read/families.def"
#undef VEL_READ_FAMILY
}  // namespace vel::types

namespace vel::service {

std::span<const types::ReadEntry> read_registry() {
  static const std::vector<types::ReadEntry> all = [] {
    std::vector<types::ReadEntry> v;
#define VEL_READ_FAMILY(fn)          \
  {                                  \
    const auto family = types::fn(); \
    v.insert(v.end(), family.begin(), family.end()); \
  }
#include "velmaris_read/families.def"
#undef VEL_READ_FAMILY
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return v;
  }();
  return all;
}

const types::ReadEntry* find_read_entry(std::string_view name) {
  const auto all = read_registry();
  auto it = std::lower_bound(all.begin(), all.end(), name,
                             [](const types::ReadEntry& e, std::string_view n) { return e.name < n; });
  return it != all.end() && it->name == name ? &*it : nullptr;
}

}  // namespace vel::service
