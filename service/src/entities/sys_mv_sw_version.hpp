// The entity of the catalogue table `sys_mv_sw_version`.
#pragma once

#include "entities/entity.hpp"

namespace vel::entity::sys_mv_sw_version {

// Columns in declaration order.  release_id is not nullable.
enum Col : int { id, name, version, release_id, description, created_at, updated_at };

// A software version belongs to a software release.
inline const Table& table() {
  static const Table t = make_table("sys_mv_sw_version",
                                    {{"id", Kind::I32, false},
                                     {"name", Kind::Text, false},
                                     {"version", Kind::Text, false},
                                     {"release_id", Kind::I32, false},
                                     {"description", Kind::Text, true},
                                     {"created_at", Kind::TimestampUtc, true},
                                     {"updated_at", Kind::TimestampUtc, true}},
                                    {{RelationKind::BelongsTo, "sys_mv_sw_version", "release_id", "sys_software_release", "id"}});
  return t;
}

}  // namespace vel::entity::sys_mv_sw_version
