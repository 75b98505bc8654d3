// The entity of the catalogue table `tamro_device`.
#pragma once

#include "entities/entity.hpp"

namespace vel::entity::tamro_device {

// Columns in declaration order.  The key is 64-bit; library_id refers to the 32-bit library key.
enum Col : int { id, name, device_type, manufacturer, model, version, description, library_id, created_at, updated_at };

// A device belongs to a library.
inline const Table& table() {
  static const Table t = make_table("tamro_device",
                                    {{"id", Kind::I64, false},
                                     {"name", Kind::Text, false},
                                     {"device_type", Kind::Text, false},
                                     {"manufacturer", Kind::Text, true},
                                     {"model", Kind::Text, true},
                                     {"version", Kind::Text, true},
                                     {"description", Kind::Text, true},
                                     {"library_id", Kind::I32, true},
                                     {"created_at", Kind::TimestampUtc, true},
                                     {"updated_at", Kind::TimestampUtc, true}},
                                    {{RelationKind::BelongsTo, "tamro_device", "library_id", "tamro_library", "id"}});
  return t;
}

}  // namespace vel::entity::tamro_device
