// The entity of the catalogue table `tamro_library`.
#pragma once

#include "entities/entity.hpp"

namespace vel::entity::tamro_library {

// Columns in declaration order.
enum Col : int { id, name, version, description, dll, created_at, updated_at };

// A library has many POUs (tamro_pou.library_id).
inline const Table& table() {
  static const Table t = make_table("tamro_library",
                                    {{"id", Kind::I32, false},
                                     {"name", Kind::Text, false},
                                     {"version", Kind::Text, true},
                                     {"description", Kind::Text, true},
                                     {"dll", Kind::Text, true},
                                     {"created_at", Kind::TimestampUtc, true},
                                     {"updated_at", Kind::TimestampUtc, true}},
                                    {{RelationKind::HasMany, "tamro_library", "id", "tamro_pou", "library_id"}});
  return t;
}

}  // namespace vel::entity::tamro_library
