// Helpers of the record tests: the outcome of a read as one comparable text.
#pragma once

#include <string>
#include <string_view>

#include "json/record.hpp"

namespace vel::types::testing {

// "ok: <printed form>", or the error's message (without its position).
template <class T>
std::string outcome(std::string_view text) {
  T out{};
  if (auto e = vel::json::read_text(text, out)) return e->message;
  return "ok: " + vel::json::printed(out);
}

template <class T>
T read_ok(std::string_view text) {
  T out{};
  auto e = vel::json::read_text(text, out);
  if (e) throw std::runtime_error("unexpected read error: " + e->display());
  return out;
}

struct Case {
  std::string input;
  std::string expected;
};

}  // namespace vel::types::testing
