// Bytes as UTF-8 text, each maximal ill-formed subsequence replaced by one U+FFFD (the
// substitution that Unicode recommends), as file-system paths are shown and stored.
#pragma once

#include <string>
#include <string_view>

namespace vel::types {

std::string utf8_lossy(std::string_view bytes);

}  // namespace vel::types
