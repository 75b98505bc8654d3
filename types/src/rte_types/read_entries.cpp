// velmaris-read entries of the plug-in runtime records, one line per type.
#include "rte_types/shared_memory_role.hpp"
#include "rte_types/shared_memory_segment.hpp"
#include "types/read_entry.hpp"

namespace vel::types {
namespace {

// A segment prints in its own text form (the name unquoted).
ReadOutcome read_segment(std::string_view input) {
  rte_types::SharedMemorySegment s;
  if (auto e = vel::json::read_text(input, s)) return {false, e->display()};
  return {true, s.display()};
}

}  // namespace

std::span<const ReadEntry> rte_types_read_entries() {
  static constexpr ReadEntry entries[] = {
      read_entry<rte_types::SharedMemoryRole>("SharedMemoryRole"),
      ReadEntry{"SharedMemorySegment", &read_segment, nullptr},
  };
  return entries;
}

}  // namespace vel::types
