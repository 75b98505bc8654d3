// Word-at-a-time scanning of JSON text: eight bytes are tested at once in a 64-bit integer (SWAR),
// with no vector instructions, so the default build needs no -march.  Each test returns the lanes
// that hold what it looks for, flagged by their high bit; lane 0 is the byte at the lowest address.
// Only the lowest flagged lane is exact (a borrow can flag lanes above it), and that is the only
// one the scanners use.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vel::json::scan {

inline constexpr std::uint64_t k_ones = 0x0101010101010101u;
inline constexpr std::uint64_t k_highs = 0x8080808080808080u;
inline constexpr std::uint64_t k_lows = 0x7F7F7F7F7F7F7F7Fu;

// The eight bytes at `p`, the byte at `p` in the lowest lane.
inline std::uint64_t load_word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// The index of the lowest flagged lane of a non-zero mask.
inline unsigned first_lane(std::uint64_t mask) { return static_cast<unsigned>(std::countr_zero(mask)) / 8; }

// Lanes that end the plain run of a string: the quote, the backslash, control characters (below
// 0x20) and the bytes of UTF-8 sequences (from 0x80), which are checked one sequence at a time.
inline std::uint64_t string_stops(std::uint64_t w) {
  const std::uint64_t quote = w ^ (k_ones * '"');
  const std::uint64_t backslash = w ^ (k_ones * '\\');
  return (((quote - k_ones) & ~quote) | ((backslash - k_ones) & ~backslash) | (w - k_ones * 0x20) | w) & k_highs;
}

// Lanes that are not JSON white space (space, tab, line feed, carriage return).  Exact in every
// lane: the sums of the low seven bits never carry into the next lane.
inline std::uint64_t non_space(std::uint64_t w) {
  const std::uint64_t low = w & k_lows;
  const std::uint64_t space = (low ^ (k_ones * ' ')) + k_lows;  // high bit clear: the lane is ' '
  const std::uint64_t tab = (low ^ (k_ones * '\t')) + k_lows;
  const std::uint64_t lf = (low ^ (k_ones * '\n')) + k_lows;
  const std::uint64_t cr = (low ^ (k_ones * '\r')) + k_lows;
  return ((space & tab & lf & cr) | w) & k_highs;
}

// The first byte in [p, end) that ends a string's plain run, or `end`.
inline const char* find_string_stop(const char* p, const char* end) {
  for (; end - p >= 8; p += 8) {
    if (const std::uint64_t m = string_stops(load_word(p))) return p + first_lane(m);
  }
  for (; p != end; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) return p;
  }
  return end;
}

// The first byte in [p, end) that is not white space, or `end`.
inline const char* find_non_space(const char* p, const char* end) {
  for (; end - p >= 8; p += 8) {
    if (const std::uint64_t m = non_space(load_word(p))) return p + first_lane(m);
  }
  for (; p != end; ++p) {
    const char c = *p;
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return p;
  }
  return end;
}

// A key as the text gives it when it needs no decoding: its bytes and the closing quote, as one
// word and a mask (up to eight bytes) or as two words that overlap (up to sixteen), made at compile
// time from a record's declaration.  A key of printable ASCII without quote or backslash is read
// the same with or without this; longer keys and any others are not `plain` and are scanned.
struct QuotedKey {
  bool plain = false;
  std::uint32_t size = 0;  // of the key, without its quote
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
  std::uint64_t mask = 0;  // of head; a key of eight bytes and more has no mask

  static constexpr QuotedKey of(std::string_view key) {
    QuotedKey q;
    const std::size_t m = key.size() + 1;
    if (m > 16) return q;
    for (const char c : key)
      if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return q;
    auto byte = [&](std::size_t i) -> std::uint64_t {
      return i < key.size() ? static_cast<unsigned char>(key[i]) : static_cast<unsigned char>('"');
    };
    q.plain = true;
    q.size = static_cast<std::uint32_t>(key.size());
    if (m <= 8) {
      for (std::size_t i = 0; i < m; ++i) q.head |= byte(i) << (8 * i);
      q.mask = m == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * m)) - 1;
    } else {
      for (std::size_t i = 0; i < 8; ++i) q.head |= byte(i) << (8 * i);
      for (std::size_t i = 0; i < 8; ++i) q.tail |= byte(m - 8 + i) << (8 * i);
      q.mask = ~std::uint64_t{0};
    }
    return q;
  }

  // Whether the text at `p` (just after a key's opening quote, `end` its end) is this key and its
  // closing quote.  Needs eight bytes of text at `p` at the least; else answers no.
  [[gnu::always_inline]] bool at(const char* p, const char* end) const {
    const std::size_t m = std::size_t{size} + 1;
    if (!plain || static_cast<std::size_t>(end - p) < (m < 8 ? 8 : m)) return false;
    if (m <= 8) return (load_word(p) & mask) == head;
    return load_word(p) == head && load_word(p + m - 8) == tail;
  }
};

}  // namespace vel::json::scan
