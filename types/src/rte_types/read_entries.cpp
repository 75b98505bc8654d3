// velmaris-read entries of the plug-in runtime records, one line per type.
#include "rte_types/shared_memory_role.hpp"
#include "rte_types/shared_memory_segment.hpp"
#include "types/read_entry.hpp"

namespace vel::types {

std::span<const ReadEntry> rte_types_read_entries() {
  static constexpr ReadEntry entries[] = {
      read_entry<rte_types::SharedMemoryRole>("SharedMemoryRole"),
      read_entry<rte_types::SharedMemorySegment>("SharedMemorySegment"),
  };
  return entries;
}

}  // namespace vel::types
