// The spellings of a name made of words: snake_case, camelCase, PascalCase and hyphen-case.
//
//   camel_of_snake("view_box")            "viewBox"  ("x_1" is "x1": a digit has no capital)
//   snake_of_pascal("LinearGradient")     "linear_gradient"
//   hyphen_of_pascal("UltraCondensed")    "ultra-condensed"
//   hyphen_of_snake("fill_opacity")       "fill-opacity"
//
// A capital starts a word, and every capital is a word of its own ("FeFuncR" is "fe_func_r").
// Only ASCII letters change case; every other byte is kept as it is.
//
// Thread safety: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace vel::text {

std::string camel_of_snake(std::string_view snake);
std::string snake_of_pascal(std::string_view pascal);
std::string hyphen_of_pascal(std::string_view pascal);
std::string hyphen_of_snake(std::string_view snake);

}  // namespace vel::text
