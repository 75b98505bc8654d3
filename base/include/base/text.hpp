// Small text rules that several modules share: UTF-8 validation and decoding, the Unicode
// White_Space test, ASCII case-insensitive comparison, the elements of a header's list, decimal
// port numbers, the side of the range a decimal number falls out of, and the debug form of a text.
//
// Thread safety: pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vel::text {

// True when `s` is well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
// U+0000 is well-formed here; callers with stricter rules (MQTT strings) add their own check.
bool is_valid_utf8(std::string_view s);
// The length of the longest well-formed prefix of `s` (`s.size()` when all of it is well formed).
std::size_t valid_utf8_prefix(std::string_view s);

// One character decoded from UTF-8.
struct Utf8Char {
  char32_t cp;      // U+FFFD when ill-formed
  std::size_t len;  // bytes taken: the sequence, or the maximal ill-formed part (at least 1)
  bool well_formed;
};
// Decodes the character that starts at s[i] (i < s.size()).  An ill-formed sequence takes its
// maximal part that could begin a well-formed one ("\xE9\xA1" at the end is one part, an
// overlong or surrogate lead byte is a part of its own), the substitution Unicode recommends.
Utf8Char decode_utf8(std::string_view s, std::size_t i);
// The same, for loops that step by `len`.
inline char32_t decode_utf8(std::string_view s, std::size_t i, std::size_t& len) {
  const Utf8Char c = decode_utf8(s, i);
  len = c.len;
  return c.cp;
}

// `bytes` as UTF-8 text with each maximal ill-formed part replaced by one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// True for the characters with the Unicode White_Space property (U+0009..U+000D, U+0020, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool is_white_space(char32_t c);

// True when every character of `s` is Unicode white space (so also when `s` is empty).  Ill-formed
// UTF-8 is not white space.
bool only_white_space(std::string_view s);

// ASCII case-insensitive equality (header names, URL schemes, host names).
bool ascii_iequals(std::string_view a, std::string_view b);

// Calls `each` with every element of the comma-separated list `list`, as an HTTP field value
// writes one (RFC 9110 section 5.6.1): each trimmed of blanks and tabs, empty ones skipped.
template <class F>
void for_each_list_element(std::string_view list, F&& each) {
  for (;;) {
    const auto comma = list.find(',');
    std::string_view element = list.substr(0, comma);
    while (!element.empty() && (element.front() == ' ' || element.front() == '\t')) element.remove_prefix(1);
    while (!element.empty() && (element.back() == ' ' || element.back() == '\t')) element.remove_suffix(1);
    if (!element.empty()) each(element);
    if (comma == std::string_view::npos) return;
    list.remove_prefix(comma + 1);
  }
}

// A decimal number from 0 to 65535 written with digits only (no sign, no blanks); leading zeros
// are allowed.  nullopt for anything else, the empty text included.
std::optional<std::uint16_t> parse_u16(std::string_view digits);

// For a decimal number that std::from_chars found beyond the range of its type: true when it lies
// below the range, so that it reads as zero, false when above it.  `number` is what from_chars
// read: an optional sign, digits with an optional fraction (either part may be empty), an optional
// exponent.  It lies below when its first significant digit, moved by the exponent, stands after
// the decimal point, or when it has none.  Exponents beyond 10^15 count as 10^15.
bool decimal_below_range(std::string_view number);

// The debug form of a text, between double quotes, as the printed forms of records and errors
// show it: `"` and `\` get a backslash; tab, line feed, carriage return and U+0000 are written
// \t \n \r \0; other control characters, format characters, unassigned and private-use code
// points, line and paragraph separators, spaces other than U+0020 and grapheme extenders are
// written \u{hex}.  Each maximal ill-formed part of the UTF-8 becomes U+FFFD.
void append_debug_quoted(std::string& out, std::string_view text);
std::string debug_quoted(std::string_view text);

}  // namespace vel::text
