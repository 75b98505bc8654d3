// The entity of the catalogue table `sys_software_release`.
#pragma once

#include "entities/entity.hpp"

namespace vel::entity::sys_software_release {

// Columns in declaration order.
enum Col : int {
  // Each enumerator doubles as the column's index, so id is 0, file_size 11 and updated_at 16. A
  // column added or moved here must be added or moved at the same place in table(), or values
  // would be read and written under the wrong name and kind.
  id, name, version, release_date, description, build_number, release_type, platform, architecture,
  download_url, checksum, file_size, is_stable, changelog, dependencies, created_at, updated_at
};

inline const Table& table() {
  // Built once, on the first call, and shared by all callers. No relations are passed, so the list
  // stays empty; the link from sys_mv_sw_version.release_id is declared in that table alone.
  // file_size is I64, so it can exceed 2147483647.
  static const Table t = make_table("sys_software_release",
                                    {{"id", Kind::I32, false},
                                     {"name", Kind::Text, false},
                                     {"version", Kind::Text, true},
                                     {"release_date", Kind::TimestampUtc, true},
                                     {"description", Kind::Text, true},
                                     {"build_number", Kind::Text, true},
                                     {"release_type", Kind::Text, true},
                                     {"platform", Kind::Text, true},
                                     {"architecture", Kind::Text, true},
                                     {"download_url", Kind::Text, true},
                                     {"checksum", Kind::Text, true},
                                     {"file_size", Kind::I64, true},
                                     {"is_stable", Kind::Bool, true},
                                     {"changelog", Kind::Text, true},
                                     {"dependencies", Kind::Text, true},
                                     {"created_at", Kind::TimestampUtc, true},
                                     {"updated_at", Kind::TimestampUtc, true}});
  return t;
}

}  // namespace vel::entity::sys_software_release
