// The table that finds a record's field from a JSON key, made from the record's declaration at
// compile time.  A key is hashed from its length and three of its bytes (the first, the middle and
// the last) into a slot that holds the field's index, and then checked against that one field's
// name; no key is compared with the names in turn.  Part of the reader: include json/read.hpp.
//
// The multiplier of the hash is chosen at compile time so that no two fields of the record share a
// slot where one can be found; keys that no multiplier separates (same length, same three bytes)
// go to the next free slot, where the lookup finds them on.  An undeclared key ends at the first
// empty slot: the table has four slots per field and more, so that is nearly always the first one.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "json/declare.hpp"
#include "json/scan_words.hpp"

namespace vel::json::detail {

// A field's key as the lookup checks it: its size and its bytes as two words that overlap in the
// middle (the first and the last eight bytes; of a shorter key the first and the last four, or,
// below four bytes, its bytes in one word), so a key of up to 16 bytes is checked with two loads
// and two comparisons.  `text` serves the bytes of a longer key between its two words.
struct KeyName {
  const char* text = nullptr;
  std::size_t size = 0;  // k_no_key: a later field with an earlier field's key, never found
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
};

inline constexpr std::size_t k_no_key = ~std::size_t{0};

// The key's bytes [i, i + n) as a word, byte i in the lowest lane (as scan::load_word gives them).
constexpr std::uint64_t key_word(std::string_view key, std::size_t i, std::size_t n) {
  std::uint64_t w = 0;
  for (std::size_t b = 0; b < n; ++b) w |= std::uint64_t{static_cast<unsigned char>(key[i + b])} << (8 * b);
  return w;
}

// The head and tail words of `key` (see KeyName), the same at compile time and at run time.
constexpr void key_words(std::string_view key, std::uint64_t& head, std::uint64_t& tail) {
  const std::size_t n = key.size();
  if (n >= 8) {
    head = key_word(key, 0, 8);
    tail = key_word(key, n - 8, 8);
  } else if (n >= 4) {
    head = key_word(key, 0, 4);
    tail = key_word(key, n - 4, 4);
  } else if (n > 0) {
    head = key_word(key, 0, 1) | key_word(key, n / 2, 1) << 8 | key_word(key, n - 1, 1) << 16;
    tail = 0;
  } else {
    head = tail = 0;
  }
}

// What the hash is taken of: the length and the first, middle and last bytes.
constexpr std::uint32_t key_hash_input(std::string_view key) {
  const std::size_t n = key.size();
  if (n == 0) return 0;
  return static_cast<std::uint32_t>(n & 0xFF) | static_cast<std::uint32_t>(static_cast<unsigned char>(key[0])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(key[n / 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(key[n - 1])) << 24;
}

// The eight (or four) bytes at p, byte p[0] in the lowest lane.
inline std::uint64_t load_word4(const char* p) {
  std::uint32_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
  return w;
}

// Whether `key` is the key `name` describes.
[[gnu::always_inline]] inline bool key_is(const KeyName& name, std::string_view key) {
  const std::size_t n = key.size();
  if (n != name.size) return false;
  const char* k = key.data();
  if (n >= 8) {
    if (scan::load_word(k) != name.head || scan::load_word(k + n - 8) != name.tail) return false;
    return n <= 16 || std::memcmp(k + 8, name.text + 8, n - 16) == 0;
  }
  if (n >= 4) return load_word4(k) == name.head && load_word4(k + n - 4) == name.tail;
  if (n == 0) return true;
  const std::uint64_t w = std::uint64_t{static_cast<unsigned char>(k[0])} |
                          std::uint64_t{static_cast<unsigned char>(k[n / 2])} << 8 |
                          std::uint64_t{static_cast<unsigned char>(k[n - 1])} << 16;
  return w == name.head;
}

template <std::size_t N>
struct KeyTable {
  // Four slots per field at the least, a power of two.
  static constexpr unsigned bits = static_cast<unsigned>(std::bit_width(N == 0 ? std::size_t{1} : N - 1)) + 2;
  static constexpr std::size_t slot_count = std::size_t{1} << bits;
  static_assert(N < 0xFFFF, "a record of fewer than 65535 fields");

  std::uint32_t multiplier = 0;
  std::array<std::uint16_t, slot_count> slots{};  // field index + 1; 0 is an empty slot
  std::array<KeyName, N == 0 ? 1 : N> names{};
  // The keys as the text gives them, for the source to take the expected key at once.
  std::array<scan::QuotedKey, N == 0 ? 1 : N> quoted{};

  constexpr std::size_t slot_of(std::uint32_t hash_input, std::uint32_t m) const {
    return static_cast<std::size_t>((hash_input * m) >> (32 - bits));
  }

  // The index of the field whose key is `key`, or -1.  `expected` is checked first: the field after
  // the one found last, since objects mostly give their keys in the order of the declaration (every
  // writer of records does).
  int find(std::string_view key, std::size_t expected) const {
    if constexpr (N == 0) {
      return -1;
    } else {
      if (expected < N && key_is(names[expected], key)) return static_cast<int>(expected);
      std::size_t s = slot_of(key_hash_input(key), multiplier);
      for (;;) {
        const unsigned entry = slots[s];
        if (entry == 0) return -1;
        if (key_is(names[entry - 1], key)) return static_cast<int>(entry - 1);
        s = (s + 1) & (slot_count - 1);
      }
    }
  }
};

// Odd multipliers tried in turn; the first that gives every field a slot of its own is kept,
// else the one that shares the fewest.
constexpr std::uint32_t k_key_multipliers[] = {
    0x9E3779B1u, 0x85EBCA77u, 0xC2B2AE3Du, 0x27D4EB2Fu, 0x165667B1u, 0xD3A2646Du, 0xFD7046C5u, 0xB55A4F09u,
    0x7FEB352Du, 0x846CA68Bu, 0x2C1B3C6Du, 0x297A2D39u, 0x01000193u, 0x5BD1E995u, 0xCC9E2D51u, 0x1B873593u,
};

template <class Meta>
constexpr KeyTable<Meta::size> make_key_table(const Meta& meta) {
  constexpr std::size_t n = Meta::size;
  KeyTable<n> t;
  if constexpr (n > 0) {
    std::array<std::uint32_t, n> inputs{};
    for_each_field(meta, [&](const auto& f, auto i) {
      KeyName& k = t.names[i];
      k.text = f.key.data();
      k.size = f.key.size();
      key_words(f.key, k.head, k.tail);
      t.quoted[i] = scan::QuotedKey::of(f.key);
      inputs[i] = key_hash_input(f.key);
    });
    std::size_t best_shared = n + 1;
    for (const std::uint32_t m : k_key_multipliers) {
      std::array<bool, KeyTable<n>::slot_count> used{};
      std::size_t shared = 0;
      for (std::size_t i = 0; i < n; ++i) {
        bool& slot = used[t.slot_of(inputs[i], m)];
        if (slot) ++shared;
        slot = true;
      }
      if (shared < best_shared) {
        best_shared = shared;
        t.multiplier = m;
        if (shared == 0) break;
      }
    }
    // In declaration order.  Of two fields with one key only the first is found (as a reader that
    // compared the names in turn would): the later one, met on the same run of slots, is marked
    // as never matching, so that neither the lookup nor the check of the expected field finds it.
    for (std::size_t i = 0; i < n; ++i) {
      const std::string_view key(t.names[i].text, t.names[i].size);
      std::size_t s = t.slot_of(inputs[i], t.multiplier);
      while (t.slots[s] != 0) {
        const KeyName& other = t.names[t.slots[s] - 1u];
        if (other.size == key.size() && std::string_view(other.text, other.size) == key) {
          t.names[i].size = k_no_key;
          t.quoted[i].plain = false;
        }
        s = (s + 1) & (KeyTable<n>::slot_count - 1);
      }
      t.slots[s] = static_cast<std::uint16_t>(i + 1);
    }
  }
  return t;
}

// The key table of record T, built once at compile time.
template <class T>
inline constexpr auto key_table_of = make_key_table(meta_of<T>);

}  // namespace vel::json::detail
