// The entity of the catalogue table `tamro_project_template`.
#pragma once

#include "entities/entity.hpp"

namespace vel::entity::tamro_project_template {

// Columns in declaration order.  `due` is the one date-time without zone of the catalogue.
enum Col : int { id, name, code, description, state, order_no, due, url, category };

inline const Table& table() {
  static const Table t = make_table("tamro_project_template",
                                    {{"id", Kind::I32, false},
                                     {"name", Kind::Text, false},
                                     {"code", Kind::Text, false},
                                     {"description", Kind::Text, true},
                                     {"state", Kind::Text, true},
                                     {"order_no", Kind::I32, true},
                                     {"due", Kind::DateTime, true},
                                     {"url", Kind::Text, true},
                                     {"category", Kind::Text, true}});
  return t;
}

}  // namespace vel::entity::tamro_project_template
