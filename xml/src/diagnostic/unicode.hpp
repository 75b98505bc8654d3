// Small UTF-8 helpers of the XML diagnostics.
//
// Texts reaching the diagnostics (messages, snippets cut at byte offsets, environment values) may
// hold invalid UTF-8.  Nothing here fails on it: the decoder yields U+FFFD for each byte that does
// not start a well-formed sequence, and callers either copy such bytes or write the replacement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vel::xml::diagnostic {

inline constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point starting at `text[i]`; `len` receives the bytes it spans (1 for an
// invalid byte, which decodes as U+FFFD).  Requires i < text.size().
char32_t decode_utf8(std::string_view text, std::size_t i, std::size_t& len);
void append_utf8(std::string& out, char32_t cp);

bool is_valid_utf8(std::string_view text);

// Full Unicode lower-casing of the whole text (invalid bytes become U+FFFD).
std::string to_lower(std::string_view text);
// Case-insensitive containment: `needle` lower-cased occurs in `haystack` lower-cased.
bool contains_ignore_case(std::string_view haystack, std::string_view needle);

// The Unicode White_Space property, and "alphanumeric" as letters (Alphabetic) or numbers (Nd, Nl, No).
bool is_white_space(char32_t cp);
bool is_alphanumeric(char32_t cp);

// The text without the White_Space characters at its two ends.
std::string_view trim_white_space(std::string_view text);

}  // namespace vel::xml::diagnostic
