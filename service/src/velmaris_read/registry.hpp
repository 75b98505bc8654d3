// velmaris-read's registration table: every record, enumeration and union of the type library
// that the tool reads, gathered from the families' own entry lists (families.def).
#pragma once

#include <span>
#include <string_view>

#include "types/read_entry.hpp"

namespace vel::types {
// Each family's own entry list, one function a line of families.def.
#define VEL_READ_FAMILY(fn) std::span<const ReadEntry> fn();
#include "velmaris_read/families.def"
#undef VEL_READ_FAMILY
}  // namespace vel::types

namespace vel::service {

// Every entry, sorted by name (byte order).  Built once, on first use.
// Thread safety: safe to call from any thread.
std::span<const types::ReadEntry> read_registry();

// The entry named exactly `name`, or null.
const types::ReadEntry* find_read_entry(std::string_view name);

}  // namespace vel::service
