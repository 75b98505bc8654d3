// The entity of the catalogue table `tamro_logs`.
#pragma once

#include "entities/entity.hpp"

namespace vel::entity::tamro_logs {

// Columns in declaration order.
enum Col : int { id, msg };

inline const Table& table() {
  static const Table t = make_table("tamro_logs", {{"id", Kind::I32, false}, {"msg", Kind::Text, true}});
  return t;
}

}  // namespace vel::entity::tamro_logs
