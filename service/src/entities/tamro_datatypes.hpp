// The entity of the catalogue table `tamro_datatypes`.
#pragma once

#include "entities/entity.hpp"

namespace vel::entity::tamro_datatypes {

// Columns in declaration order.
enum Col : int { id, name, data_type, size, description, library_id, created_at, updated_at };

// A data type belongs to a library.
inline const Table& table() {
  // The entries must keep the order of Col, where library_id is 5. That column is nullable, so a
  // data type may have no library, and its I32 kind matches the key of tamro_library. The link is
  // declared from this side only: tamro_library lists just its POUs.
  static const Table t = make_table("tamro_datatypes",
                                    {{"id", Kind::I32, false},
                                     {"name", Kind::Text, false},
                                     {"data_type", Kind::Text, false},
                                     {"size", Kind::I32, true},
                                     {"description", Kind::Text, true},
                                     {"library_id", Kind::I32, true},
                                     {"created_at", Kind::TimestampUtc, true},
                                     {"updated_at", Kind::TimestampUtc, true}},
                                    {{RelationKind::BelongsTo, "tamro_datatypes", "library_id", "tamro_library", "id"}});
  // The static outlives the call, so selects and rows can keep its address.
  return t;
}

}  // namespace vel::entity::tamro_datatypes
