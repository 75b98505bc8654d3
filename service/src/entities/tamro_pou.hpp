// The entity of the catalogue table `tamro_pou`.
#pragma once

#include "entities/entity.hpp"

namespace vel::entity::tamro_pou {

// Columns in declaration order.
enum Col : int { id, name, pou_type, return_type, category_name, description, library_id, created_at, updated_at };

// A POU belongs to a library.
inline const Table& table() {
  // The relation mirrors the HasMany entry in tamro_library, with the two ends swapped, so a
  // renamed key or library_id has to change in both places. library_id is nullable, which allows a
  // POU without a library. The entries follow Col, with library_id at 6.
  static const Table t = make_table("tamro_pou",
                                    {{"id", Kind::I32, false},
                                     {"name", Kind::Text, false},
                                     {"pou_type", Kind::Text, false},
                                     {"return_type", Kind::Text, true},
                                     {"category_name", Kind::Text, true},
                                     {"description", Kind::Text, true},
                                     {"library_id", Kind::I32, true},
                                     {"created_at", Kind::TimestampUtc, true},
                                     {"updated_at", Kind::TimestampUtc, true}},
                                    {{RelationKind::BelongsTo, "tamro_pou", "library_id", "tamro_library", "id"}});
  // Every call returns the same object, so its address can be stored.
  return t;
}

}  // namespace vel::entity::tamro_pou
