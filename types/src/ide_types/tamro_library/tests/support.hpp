// Helpers of the record tests: the outcome of a read as one comparable text.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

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

// The outcome with a success shortened to "ok", for tables that test only whether a value reads.
inline std::string ok_or_error(std::string got) { return got.rfind("ok:", 0) == 0 ? "ok" : got; }

// The required keys of a record in declared order, each with a value: for each key, an object that
// holds the keys before it (in reverse order) must fail naming it.  Returns one line per object
// that did not ("<object> -> <outcome>"), so nothing when the order holds.
template <class T>
std::string first_missing_mismatches(std::span<const std::pair<const char*, const char*>> keys) {
  std::string report;
  for (std::size_t missing = 0; missing < keys.size(); ++missing) {
    std::string s = "{";
    for (std::size_t k = missing; k-- > 0;) {
      if (s.size() > 1) s += ',';
      s += std::string("\"") + keys[k].first + "\":" + keys[k].second;
    }
    s += '}';
    const std::string got = outcome<T>(s);
    if (got != std::string("missing field `") + keys[missing].first + "`") report += s + " -> " + got + "\n";
  }
  return report;
}

struct Case {
  std::string input;
  std::string expected;
};

}  // namespace vel::types::testing
