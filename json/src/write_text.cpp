// The compact JSON writer's texts and any-JSON values.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json/write.hpp"

namespace vel::json {

namespace {

// The bytes a character adds when escaped: 1 for the two-character escapes, 5 for \u00XX.
constexpr std::array<std::uint8_t, 256> kEscapeExtra = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = 5;
  for (unsigned char c : {'"', '\\', '\b', '\f', '\n', '\r', '\t'}) t[c] = 1;
  return t;
}();

// Writes the escape of `c`, a byte that kEscapeExtra marks.
char* write_escape(char* p, unsigned char c) {
  static constexpr char hex[] = "0123456789abcdef";
  *p++ = '\\';
  switch (c) {
    case '"': *p++ = '"'; break;
    case '\\': *p++ = '\\'; break;
    case '\b': *p++ = 'b'; break;
    case '\f': *p++ = 'f'; break;
    case '\n': *p++ = 'n'; break;
    case '\r': *p++ = 'r'; break;
    case '\t': *p++ = 't'; break;
    default:
      *p++ = 'u';
      *p++ = '0';
      *p++ = '0';
      *p++ = hex[c >> 4];
      *p++ = hex[c & 0xF];
  }
  return p;
}

// The escaped bytes of a block of kBlock bytes, the bytes looked at in one step.
struct Escapes {
  unsigned quotes;    // bit i: byte i is '"' or '\\', escaped as a backslash before it
  unsigned controls;  // bit i: byte i is below 0x20
};

// The bits set in the low 16 bits of `x`, without a library call where the processor's own
// instruction is not assumed.
std::size_t popcount16(unsigned x) {
  x = x - ((x >> 1) & 0x5555u);
  x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
  x = (x + (x >> 4)) & 0x0F0Fu;
  return (x + (x >> 8)) & 0x1Fu;
}

#if defined(__SSE2__)
constexpr std::size_t kBlock = 16;

Escapes escapes_in_block(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
  const __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
  return {static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(quote, backslash))),
          static_cast<unsigned>(_mm_movemask_epi8(control))};
}
#else
constexpr std::size_t kBlock = 1;

Escapes escapes_in_block(const char* p) {
  const auto c = static_cast<unsigned char>(*p);
  return {c == '"' || c == '\\' ? 1u : 0u, c < 0x20 ? 1u : 0u};
}
#endif

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  // One pass to size the output, one to write it: no growth and no append per escape.  Both
  // passes take a block of bytes at a step; a block without escapes is copied whole, and one
  // with only '"' and '\\' is written without a branch per byte.
  const char* s = text.data();
  const std::size_t n = text.size();
  const std::size_t blocks = n - n % kBlock;
  std::size_t extra = 0;
  for (std::size_t i = 0; i < blocks; i += kBlock) {
    const Escapes e = escapes_in_block(s + i);
    extra += popcount16(e.quotes);
    for (unsigned m = e.controls; m; m &= m - 1)
      extra += kEscapeExtra[static_cast<unsigned char>(s[i + static_cast<std::size_t>(__builtin_ctz(m))])];
  }
  for (std::size_t i = blocks; i < n; ++i) extra += kEscapeExtra[static_cast<unsigned char>(s[i])];
  const std::size_t at = out.size();
  const std::size_t size = at + n + extra + 2;
  // A block copied whole may reach up to a block past the end: room for it, given back after.
  out.resize(size + kBlock);
  char* p = out.data() + at;
  *p++ = '"';
  if (extra == 0) {
    if (n) std::memcpy(p, s, n);
    p += n;
  } else {
    auto one_by_one = [&p](const char* from, std::size_t count) {
      for (std::size_t t = 0; t < count; ++t) {
        const auto c = static_cast<unsigned char>(from[t]);
        if (kEscapeExtra[c] == 0)
          *p++ = static_cast<char>(c);
        else
          p = write_escape(p, c);
      }
    };
    for (std::size_t i = 0; i < blocks; i += kBlock) {
      const Escapes e = escapes_in_block(s + i);
      if (e.controls) {
        one_by_one(s + i, kBlock);
      } else if (e.quotes == 0) {
        std::memcpy(p, s + i, kBlock);
        p += kBlock;
      } else {
        // The bytes before each escaped one go as a whole block where the text has one to read
        // (what it writes past them is written over next), then the backslash and the byte.
        std::size_t done = 0;
        for (unsigned m = e.quotes; m; m &= m - 1) {
          const auto k = static_cast<std::size_t>(__builtin_ctz(m));
          if (i + done + kBlock <= n)
            std::memcpy(p, s + i + done, kBlock);
          else
            std::memcpy(p, s + i + done, k - done);
          p += k - done;
          p[0] = '\\';
          p[1] = s[i + k];
          p += 2;
          done = k + 1;
        }
        std::memcpy(p, s + i + done, kBlock - done);
        p += kBlock - done;
      }
    }
    one_by_one(s + blocks, n - blocks);
  }
  *p = '"';
  out.resize(size);
}

void append_escaped(std::string& out, std::string_view text) {
  const std::size_t at = out.size();
  append_json_string(out, text);
  out.pop_back();
  out.erase(at, 1);
}

void append_json_string_escaped(std::string& out, std::string_view text) {
  const char* s = text.data();
  const std::size_t n = text.size();
  bool plain = true;
  const std::size_t blocks = n - n % kBlock;
  for (std::size_t i = 0; i < blocks && plain; i += kBlock) {
    const Escapes e = escapes_in_block(s + i);
    plain = (e.quotes | e.controls) == 0;
  }
  for (std::size_t i = blocks; i < n && plain; ++i) plain = kEscapeExtra[static_cast<unsigned char>(s[i])] == 0;
  if (plain) {
    // The common case: nothing to escape in the text, only its quotation marks.
    const std::size_t at = out.size();
    out.resize(at + n + 4);
    char* p = out.data() + at;
    p[0] = '\\';
    p[1] = '"';
    if (n) std::memcpy(p + 2, s, n);
    p[n + 2] = '\\';
    p[n + 3] = '"';
    return;
  }
  // Each escape's backslash is escaped again, and so is the quotation mark in \".
  out += "\\\"";
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (kEscapeExtra[c] == 0) {
      out += static_cast<char>(c);
      continue;
    }
    char once[8];
    const char* end = write_escape(once, c);
    for (const char* q = once; q != end; ++q) {
      if (*q == '\\' || *q == '"') out += '\\';
      out += *q;
    }
  }
  out += "\\\"";
}

void append_json_value(std::string& out, const nlohmann::json& value) {
  char buf[24];
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      out += value.get_ref<const bool&>() ? "true" : "false";
      return;
    case nlohmann::json::value_t::number_unsigned: {
      auto r = std::to_chars(buf, buf + sizeof buf, value.get_ref<const nlohmann::json::number_unsigned_t&>());
      out.append(buf, r.ptr);
      return;
    }
    case nlohmann::json::value_t::number_integer: {
      auto r = std::to_chars(buf, buf + sizeof buf, value.get_ref<const nlohmann::json::number_integer_t&>());
      out.append(buf, r.ptr);
      return;
    }
    case nlohmann::json::value_t::number_float:
      append_float_json(out, value.get_ref<const nlohmann::json::number_float_t&>(), false);
      return;
    case nlohmann::json::value_t::string:
      append_json_string(out, value.get_ref<const std::string&>());
      return;
    case nlohmann::json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& e : value) {
        if (!first) out += ',';
        first = false;
        append_json_value(out, e);
      }
      out += ']';
      return;
    }
    case nlohmann::json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [k, e] : value.get_ref<const nlohmann::json::object_t&>()) {
        if (!first) out += ',';
        first = false;
        append_json_string(out, k);
        out += ':';
        append_json_value(out, e);
      }
      out += '}';
      return;
    }
    default:
      out += "null";
      return;
  }
}

}  // namespace vel::json
