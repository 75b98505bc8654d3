// The spellings of a name made of words.
#include "base/case.hpp"

#include <gtest/gtest.h>

namespace vel::text {
namespace {

TEST(Case, FromPascalCase) {
  struct Case {
    std::string_view pascal, snake, hyphen;
  };
  const Case cases[] = {
      {"LinearGradient", "linear_gradient", "linear-gradient"},
      {"FeFuncR", "fe_func_r", "fe-func-r"},   // a capital is a word of its own
      {"A", "a", "a"},
      {"", "", ""},
      {"Evenodd", "evenodd", "evenodd"},
      {"lowerStart", "lower_start", "lower-start"},  // no separator before the first letter only
      {"Panose1", "panose1", "panose1"},              // digits stay in their word
      {"XMLBase", "x_m_l_base", "x-m-l-base"},
      {"Ä_Ü", "Ä_Ü", "Ä_Ü"},                         // other bytes as they are
  };
  for (const Case& c : cases) {
    EXPECT_EQ(snake_of_pascal(c.pascal), c.snake) << c.pascal;
    EXPECT_EQ(hyphen_of_pascal(c.pascal), c.hyphen) << c.pascal;
  }
}

TEST(Case, NearMissesAreOtherSpellings) {
  struct Case {
    std::string_view pascal, snake;
  };
  const Case mismatches[] = {
      {"TspanType", "tspantype"}, {"TspanType", "tspan_type_"}, {"TspanType", "_tspan_type"},
      {"TspanType", "tspan_Type"}, {"TspanType", ""},          {"", "a"},
      {"Ab", "a"},                 {"A", "ab"},
  };
  for (const Case& c : mismatches) {
    EXPECT_NE(snake_of_pascal(c.pascal), c.snake) << c.pascal << " " << c.snake;
  }
}

TEST(Case, FromSnakeCase) {
  struct Case {
    std::string_view snake, camel, hyphen;
  };
  const Case cases[] = {
      {"view_box", "viewBox", "view-box"},
      {"fe_func_r", "feFuncR", "fe-func-r"},
      {"x_1", "x1", "x-1"},  // a digit has no capital
      {"created_at", "createdAt", "created-at"},
      {"name", "name", "name"},
      {"", "", ""},
      {"a__b", "aB", "a--b"},
      {"_in", "In", "-in"},
      {"trailing_", "trailing", "trailing-"},
      {"already_Upper", "alreadyUpper", "already-Upper"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(camel_of_snake(c.snake), c.camel) << c.snake;
    EXPECT_EQ(hyphen_of_snake(c.snake), c.hyphen) << c.snake;
  }
}

}  // namespace
}  // namespace vel::text
