// Which side of its type's range a decimal number falls out of.
#include "base/text.hpp"

namespace vel::text {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool decimal_below_range(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  // The power of ten of the first significant digit: 0 for units, 1 for tens, -1 for tenths.
  long long place = 0;
  bool significant = false;
  for (; i < t.size() && is_digit(t[i]); ++i) {
    if (significant) ++place;
    else if (t[i] != '0') significant = true;
  }
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && is_digit(t[i]) && !significant; ++i) {
      --place;
      significant = t[i] != '0';
    }
    while (i < t.size() && is_digit(t[i])) ++i;
  }
  if (!significant) return true;
  constexpr long long k_exponent_cap = 1'000'000'000'000'000;
  long long exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    const bool negative = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    for (; i < t.size() && is_digit(t[i]); ++i)
      if (exponent < k_exponent_cap) exponent = exponent * 10 + (t[i] - '0');
    if (negative) exponent = -exponent;
  }
  return place + exponent < 0;
}

}  // namespace vel::text
