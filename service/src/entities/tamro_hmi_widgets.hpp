// The entity of the catalogue table `tamro_hmi_widgets`.
#pragma once

#include "entities/entity.hpp"

namespace vel::entity::tamro_hmi_widgets {

// Columns in declaration order.  img_id and pb_def hold bytes.
enum Col : int { id, name, widget_name, description, img_id, pb_def };

inline const Table& table() {
  static const Table t = make_table("tamro_hmi_widgets",
                                    {{"id", Kind::I64, false},
                                     {"name", Kind::Text, false},
                                     {"widget_name", Kind::Text, true},
                                     {"description", Kind::Text, true},
                                     {"img_id", Kind::Bytes, true},
                                     {"pb_def", Kind::Bytes, true}});
  return t;
}

}  // namespace vel::entity::tamro_hmi_widgets
