// Record tests: the outcome of one read as a single comparable text.
#pragma once

#include <string>
#include <string_view>

#include "types/read_entry.hpp"

namespace vel::types::testing {

// The printed form of the value read from `text`, or "error: " and the reader's error as
// displayed, position included.
template <class T>
std::string read_as(std::string_view text) {
  auto r = read_json_printed<T>(text);
  return r.ok ? r.text : "error: " + r.text;
}

// The same, with the reader's message alone (no position): for tables whose inputs are built by
// editing a fixture.
template <class T>
std::string read_message(std::string_view text) {
  T value{};
  if (auto e = vel::json::read_text(text, value)) return "error: " + e->message;
  return vel::json::printed(value);
}

struct Case {
  std::string input;
  std::string expected;
};

}  // namespace vel::types::testing
