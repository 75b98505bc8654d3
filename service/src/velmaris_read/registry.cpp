/*
 * Gathers the entry lists of the families named in families.def into one vector sorted by name,
 * and finds entries in it by exact name. The .def file is expanded twice with its own meaning of
 * VEL_READ_FAMILY, first as enumerators, then as calls whose results are appended. The binary
 * search relies on that sort, so both must keep comparing names alike.
 */
#include "velmaris_read/registry.hpp"

#include <algorithm>
#include <vector>

namespace vel::service {

namespace {
// A function named twice in families.def would add its family twice: the names collide here.
enum class FamilyName {
#define VEL_READ_FAMILY(fn) fn,
#include "velmaris_read/families.def"
#undef VEL_READ_FAMILY
};
}  // namespace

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
  // lower_bound gives the first name not less than the one asked for, which for an unknown name is
  // its successor or the end, so equality is still checked.
  return it != all.end() && it->name == name ? &*it : nullptr;
}

}  // namespace vel::service
