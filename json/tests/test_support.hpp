// Helpers of the record-layer tests: the outcome of a read as one comparable text.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "json/record.hpp"
#include "json/read_value.hpp"

namespace vel::json::testing {

// "ok: <printed form>" or the error's display text, read from JSON text.
template <class T>
std::string text_outcome(std::string_view text, const ReadOptions& options = {}) {
  T out{};
  if (auto e = read_text(text, out, options)) return e->display();
  return "ok: " + printed(out);
}

// The same, read from the value nlohmann parses from `text`.
template <class T>
std::string value_outcome(std::string_view text) {
  T out{};
  if (auto e = read_value(nlohmann::json::parse(text), out)) return e->display();
  return "ok: " + printed(out);
}

struct Case {
  const char* input;
  const char* expected;
};

}  // namespace vel::json::testing
