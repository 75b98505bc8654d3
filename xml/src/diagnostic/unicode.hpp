// Small UTF-8 helpers of the XML diagnostics.
//
// Texts reaching the diagnostics (messages, snippets cut at byte offsets, environment values) may
// hold invalid UTF-8.  Nothing here fails on it: the decoder yields U+FFFD for each ill-formed
// part, and callers either copy such bytes or write the replacement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.hpp"

namespace vel::xml::diagnostic {

// Decoding, validation and the White_Space property are the shared ones (base/text.hpp).
using text::decode_utf8;
using text::is_valid_utf8;
using text::is_white_space;

void append_utf8(std::string& out, char32_t cp);

// Full Unicode lower-casing of the whole text (invalid bytes become U+FFFD).
std::string to_lower(std::string_view text);
// Case-insensitive containment: `needle` lower-cased occurs in `haystack` lower-cased.
bool contains_ignore_case(std::string_view haystack, std::string_view needle);

// "Alphanumeric": letters (Alphabetic) or numbers (Nd, Nl, No).
bool is_alphanumeric(char32_t cp);

// The text without the White_Space characters at its two ends.
std::string_view trim_white_space(std::string_view text);

}  // namespace vel::xml::diagnostic
