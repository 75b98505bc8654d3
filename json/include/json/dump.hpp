// The compact text of any nlohmann::json value: byte for byte what
// `value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)` writes, without its
// decoding of every string one character at a time.  A string is checked for valid UTF-8 (mostly
// eight ASCII bytes at a step) and written as append_json_string writes it, which escapes as
// nlohmann does; a string that is not valid UTF-8, a floating-point number and a binary value are
// handed to nlohmann's own writer.
#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace vel::json {

// Appends the compact text of `value` to `out`.
void append_compact(std::string& out, const nlohmann::json& value);
// The compact text of `value`.
std::string dump_compact(const nlohmann::json& value);
// About how many bytes of the heap `value` holds beyond its own 16: its strings, containers and
// their nodes, with the allocator's few bytes each (for counting what a value made in memory
// takes, not exact).
std::size_t footprint(const nlohmann::json& value);
// A value that the two above write as a JSON string whose text is given already escaped, as
// append_escaped writes it (so a large text made in escaped form is not escaped again).  It is
// held as a binary value of its own subtype; nlohmann's writers do not know it.
nlohmann::json escaped_string(std::string_view escaped);

}  // namespace vel::json
