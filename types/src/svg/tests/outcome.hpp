// The outcome of reading one SVG value from JSON text, as one comparable text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/record.hpp"

namespace vel::types::svg::testing {

// "ok: <text form>" or the error with its line and column.
template <class T>
std::string outcome(std::string_view text) {
  T value{};
  if (auto e = vel::json::read_text(text, value)) return e->display();
  return "ok: " + vel::json::printed(value);
}

using ReadFn = std::string (*)(std::string_view);

// n JSON nulls separated by commas, for array forms.
inline std::string nulls(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += i ? ",null" : "null";
  return s;
}

// One read of one type.  An expectation ending in "..." is compared with the outcome's start.
struct Row {
  ReadFn read;
  std::string input;
  std::string expected;
};

inline void expect_rows(std::initializer_list<Row> rows) {
  for (const Row& r : rows) {
    const std::string got = r.read(r.input);
    const std::string_view e = r.expected;
    if (e.size() >= 3 && e.substr(e.size() - 3) == "...") {
      const std::string_view head = e.substr(0, e.size() - 3);
      EXPECT_EQ(std::string_view(got).substr(0, head.size()), head) << r.input << "\n  got: " << got;
    } else {
      EXPECT_EQ(got, r.expected) << r.input;
    }
  }
}

}  // namespace vel::types::svg::testing
