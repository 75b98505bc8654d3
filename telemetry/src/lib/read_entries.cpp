// velmaris-read entries of the telemetry records, one line per type.
#include "telemetry/types.hpp"
#include "types/read_entry.hpp"

namespace vel::types {

std::span<const ReadEntry> telemetry_read_entries() {
  static constexpr ReadEntry entries[] = {
      read_entry<telemetry::TelemetryInitConfig>("TelemetryInitConfig"),
  };
  return entries;
}

}  // namespace vel::types
