// Record tests as edits of one small fixture: each case changes the fixture and states what the
// read gives, an error message (without its position) or a piece of the printed form.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "testing/read_outcome.hpp"

namespace vel::types::testing {

using Json = nlohmann::ordered_json;

struct Edit {
  const char* what;
  std::function<void(Json&)> edit;
  // "error: <message>" for a failed read, else text that the printed form contains
  std::string expected;
};

// The positional form of a keyed fixture: its values in key order.
inline Json values_of(const Json& object) {
  Json a = Json::array();
  for (const auto& [k, v] : object.items()) a.push_back(v);
  return a;
}

template <class T>
void check_edits(const Json& fixture, std::initializer_list<Edit> edits) {
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    Json j = fixture;
    e.edit(j);
    const std::string got = read_message<T>(j.dump());
    if (e.expected.starts_with("error: ")) {
      EXPECT_EQ(got, e.expected);
    } else {
      EXPECT_FALSE(got.starts_with("error: ")) << got;
      EXPECT_NE(got.find(e.expected), std::string::npos) << got;
    }
  }
}

}  // namespace vel::types::testing
