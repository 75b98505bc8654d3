// The entity of the catalogue table `tamro_access`.
#pragma once

#include "entities/entity.hpp"

namespace vel::entity::tamro_access {

// Columns in declaration order; name is nullable.
enum Col : int { id, name };

inline const Table& table() {
  static const Table t = make_table("tamro_access", {{"id", Kind::I32, false}, {"name", Kind::Text, true}});
  return t;
}

}  // namespace vel::entity::tamro_access
