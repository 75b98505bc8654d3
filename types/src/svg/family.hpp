// The SVG family of records: every SVG record, union, marker record and keyword enumeration is
// declared in this namespace and reads with these options.  Values skipped in an SVG record
// (undeclared keys, the members of a marker record) never count toward the nesting limit, also
// when the drawing lies inside a message or project object that counts them.
#pragma once

#include "json/record.hpp"

namespace vel::types::svg {

inline constexpr auto json_family = vel::json::family({.count_skipped_levels = false});

}  // namespace vel::types::svg
