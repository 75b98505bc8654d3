#include "ide_types/tamro_prj_item/utf8_lossy.hpp"

#include <cstdint>

namespace vel::types {
namespace {

// Length of the well-formed sequence starting at s[i], or the length of the maximal prefix of a
// well-formed sequence (at least 1) negated when the sequence is ill-formed.
int next_sequence(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  std::uint8_t c = b(i);
  if (c < 0x80) return 1;
  int need;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  int got = 1;
  for (int k = 0; k < need; ++k) {
    std::size_t j = i + 1 + static_cast<std::size_t>(k);
    if (j >= s.size()) return -got;
    std::uint8_t d = b(j);
    if (k == 0 ? (d < lo || d > hi) : (d < 0x80 || d > 0xBF)) return -got;
    ++got;
  }
  return got;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    int n = next_sequence(bytes, i);
    if (n > 0) {
      out.append(bytes.substr(i, static_cast<std::size_t>(n)));
      i += static_cast<std::size_t>(n);
    } else {
      out += "\xEF\xBF\xBD";
      i += static_cast<std::size_t>(-n);
    }
  }
  return out;
}

}  // namespace vel::types
