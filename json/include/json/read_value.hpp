// Reading records from an already parsed nlohmann value (the MCP tool arguments).  Kept apart from
// read.hpp so that the families read only from JSON text do not compile nlohmann's header.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "base/result.hpp"
#include "json/read.hpp"
#include "json/value_source.hpp"

namespace vel::json {

// Reads one T from an already parsed value (object members in ascending byte order of their keys,
// no position in errors).  On error `out` is reset to T{} and the error is returned.
template <class T>
std::optional<ReadError> read_value(const nlohmann::json& value, T& out) {
  ValueSource s(value);
  if (detail::read_any(s, out)) return std::nullopt;
  out = T{};
  return s.error();
}

// The same as read_value, as a Result whose error text is the reader's display text.
template <class T>
Result<T> from_value(const nlohmann::json& value) {
  T out{};
  if (auto e = read_value(value, out)) return Error(e->display());
  return out;
}

}  // namespace vel::json
