// Two small families of records nested in each other, each compiled once in family_records.cpp:
// `drawing` never counts skipped levels toward the nesting limit, `message` always does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace vel::json::testing::message {
inline constexpr auto json_family = vel::json::family({.count_skipped_levels = true});
struct Envelope;
}  // namespace vel::json::testing::message

namespace vel::json::testing::drawing {
inline constexpr auto json_family = vel::json::family({.count_skipped_levels = false});

VEL_JSON_MARKER(Mark);
VEL_JSON_EXTERN_RECORD(Mark);

VEL_JSON_RECORD(Note, (text, std::string));
VEL_JSON_EXTERN_RECORD(Note);

}  // namespace vel::json::testing::drawing

namespace vel::json::testing::message {

// A message holds drawings; a drawing holds messages again (boxed).
VEL_JSON_RECORD(Header, (id, std::int32_t));
VEL_JSON_EXTERN_RECORD(Header);

}  // namespace vel::json::testing::message

namespace vel::json::testing::drawing {

VEL_JSON_RECORD(Drawing,
    (mark, std::optional<Mark>)
    (notes, std::vector<Note>, defaulted)
    (header, std::optional<message::Header>)
    (inner, std::optional<vel::json::Box<message::Envelope>>));
VEL_JSON_EXTERN_RECORD(Drawing);

}  // namespace vel::json::testing::drawing

namespace vel::json::testing::message {

struct Envelope {
  VEL_JSON_BODY(Envelope, "Envelope", (header, Header)(drawing, std::optional<drawing::Drawing>))
};
VEL_JSON_EXTERN_RECORD(Envelope);

}  // namespace vel::json::testing::message
