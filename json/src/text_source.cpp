// The out-of-line parts of the JSON text lexer: escapes, UTF-8, numbers, skipping, errors.
#include "json/text_source.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "base/text.hpp"

namespace vel::json {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte each one-letter escape stands for (`\n` a line feed, ...); 0 for every other letter.
constexpr std::array<char, 256> k_one_letter_escapes = [] {
  std::array<char, 256> t{};
  t['"'] = '"';
  t['\\'] = '\\';
  t['/'] = '/';
  t['b'] = '\b';
  t['f'] = '\f';
  t['n'] = '\n';
  t['r'] = '\r';
  t['t'] = '\t';
  return t;
}();

// Writes a decoded string into the buffer of its destination, sized once at the start for the
// whole string (its decoded text is never longer than its JSON text); it grows only for a string
// that does not end at the quote taken for its end, which no well-formed string does.
class Decoded {
 public:
  Decoded(std::string& out, std::size_t room) : out_(out) { out_.resize(room); }

  // Room for `n` more bytes, at the end of what was written.
  char* room(std::size_t n) {
    if (n > out_.size() - at_) [[unlikely]] grow(n);
    char* d = out_.data() + at_;
    at_ += n;
    return d;
  }
  void put(char c) { *room(1) = c; }
  void append(const char* p, std::size_t n) {
    if (n) std::memcpy(room(n), p, n);
  }
  void put_utf8(std::uint32_t cp) {
    if (cp < 0x80) {
      put(static_cast<char>(cp));
    } else if (cp < 0x800) {
      char* d = room(2);
      d[0] = static_cast<char>(0xC0 | (cp >> 6));
      d[1] = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      char* d = room(3);
      d[0] = static_cast<char>(0xE0 | (cp >> 12));
      d[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      d[2] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      char* d = room(4);
      d[0] = static_cast<char>(0xF0 | (cp >> 18));
      d[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      d[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      d[3] = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // Cuts the destination to what was written.
  void finish() { out_.resize(at_); }

 private:
  [[gnu::noinline]] void grow(std::size_t n) { out_.resize(std::max(out_.size() * 2, at_ + n)); }

  std::string& out_;
  std::size_t at_ = 0;
};

// The quote that ends a string whose text continues at `p` (no backslash right before `p`): the
// first quote after an even run of backslashes, or null when the text ends first.
const char* closing_quote(const char* p, const char* end) {
  for (;;) {
    const void* found = std::memchr(p, '"', static_cast<std::size_t>(end - p));
    if (!found) return nullptr;
    const char* quote = static_cast<const char*>(found);
    std::size_t backslashes = 0;
    for (const char* b = quote; b != p && b[-1] == '\\'; --b) ++backslashes;
    if (backslashes % 2 == 0) return quote;
    p = quote + 1;
  }
}

// Length of the well-formed UTF-8 sequence at p (RFC 3629: no overlong forms, no surrogates,
// nothing above U+10FFFF), or 0.
std::size_t utf8_length(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = p[0];
  auto cont = [&](std::size_t i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && p[1] < 0xA0) return 0;  // overlong
    if (c == 0xED && p[1] >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && p[1] < 0x90) return 0;  // overlong
    if (c == 0xF4 && p[1] >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

bool TextSource::set_error(std::string message, const char* at) {
  if (failed_) return false;
  failed_ = true;
  error_.message = std::move(message);
  std::size_t line = 1, column = 0;
  for (const char* q = begin_; q < at && q < end_; ++q) {
    if (*q == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  error_.line = line;
  error_.column = column;
  return false;
}

// next_member() for any text: every white space, the first member, the end of the object and every
// error.
int TextSource::next_member_general(bool& first, std::string_view& key, const scan::QuotedKey* expected) {
  skip_ws();
  if (p_ == end_) return fail_peek("EOF while parsing an object"), -1;
  char c = *p_;
  if (c == '}') {
    ++p_;
    --depth_;
    return 0;
  }
  if (!first) {
    if (c != ',') return fail_peek("expected `,` or `}`"), -1;
    ++p_;
    skip_ws();
    if (p_ == end_) return fail_peek("EOF while parsing a value"), -1;
    c = *p_;
    if (c == '}') return fail_peek("trailing comma"), -1;
  }
  first = false;
  if (c != '"') return fail_peek("key must be a string"), -1;
  int found = 1;
  if (expected && expected->at(p_ + 1, end_)) {
    key = std::string_view(p_ + 1, expected->size);
    p_ += expected->size + 2;
    found = 2;
  } else if (!take_key(key)) {
    return -1;
  }
  key_end_ = p_;
  if (p_ != end_ && *p_ == ':') {
    ++p_;
    return found;
  }
  skip_ws();
  if (p_ == end_) return fail_peek("EOF while parsing an object"), -1;
  if (*p_ != ':') return fail_peek("expected `:`"), -1;
  ++p_;
  return found;
}

std::size_t TextSource::array_estimate(std::size_t from, std::size_t count, std::size_t element_size) {
  const std::size_t used = offset() - from;
  if (count < 64 || used == 0 || element_size == 0) return 0;
  const double left = static_cast<double>(end_ - p_);
  double estimate = static_cast<double>(count) + left * static_cast<double>(count) / static_cast<double>(used);
  estimate += estimate / 8;
  if (estimate < 2.0 * static_cast<double>(count)) return 0;
  if (estimate * static_cast<double>(element_size) > static_cast<double>(estimate_room_)) return 0;
  const auto n = static_cast<std::size_t>(estimate);
  estimate_room_ -= n * element_size;
  return n;
}

bool TextSource::take_literal(const char* word, int n) {
  for (int i = 0; i < n; ++i) {
    if (p_ == end_) return fail_peek("EOF while parsing a value");
    if (*p_ != word[i]) return fail_peek("expected ident");
    ++p_;
  }
  return true;
}

// Continues a string after its plain prefix [start, p_), at an escape, a control character or a
// non-ASCII byte, decoding it into `out`.
bool TextSource::string_slow(std::string& out, const char* start) {
  if (p_ == end_) return fail_peek("EOF while parsing a string");
  const char* close = closing_quote(p_, end_);
  Decoded d(out, static_cast<std::size_t>((close ? close : p_) - start));
  d.append(start, static_cast<std::size_t>(p_ - start));
  for (;;) {
    if (p_ == end_) return fail_peek("EOF while parsing a string");
    const unsigned char c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      ++p_;
      d.finish();
      return true;
    }
    if (c < 0x20) {
      ++p_;
      return fail("control character (\\u0000-\\u001F) found while parsing a string");
    }
    if (c >= 0x80) {
      const std::size_t n = utf8_length(reinterpret_cast<const unsigned char*>(p_),
                                        reinterpret_cast<const unsigned char*>(end_));
      if (n == 0) {
        ++p_;
        return fail("invalid unicode code point");
      }
      d.append(p_, n);
      p_ += n;
      continue;
    }
    if (c != '\\') {
      const char* stop = scan::find_string_stop(p_, end_);
      d.append(p_, static_cast<std::size_t>(stop - p_));
      p_ = stop;
      continue;
    }
    ++p_;  // backslash
    if (p_ == end_) return fail_peek("EOF while parsing a string");
    const char e = *p_++;
    if (const char plain = k_one_letter_escapes[static_cast<unsigned char>(e)]) {
      d.put(plain);
      continue;
    }
    switch (e) {
      case 'u': {
        auto hex4 = [&](std::uint32_t& v) {
          v = 0;
          for (int i = 0; i < 4; ++i) {
            if (p_ == end_) return fail_peek("EOF while parsing a string");
            const int h = hex_value(*p_++);
            if (h < 0) return fail("invalid escape");
            v = v * 16 + static_cast<std::uint32_t>(h);
          }
          return true;
        };
        std::uint32_t cp;
        if (!hex4(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone trailing surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (p_ == end_ || (p_[0] == '\\' && end_ - p_ < 2)) return fail_peek("EOF while parsing a string");
          if (p_[0] != '\\' || p_[1] != 'u') return fail("lone leading surrogate in hex escape");
          p_ += 2;
          std::uint32_t low;
          if (!hex4(low)) return false;
          if (low < 0xDC00 || low > 0xDFFF) return fail("lone leading surrogate in hex escape");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        d.put_utf8(cp);
        break;
      }
      default:
        return fail("invalid escape");
    }
  }
}

bool TextSource::skip_string() {
  const char* start = ++p_;
  const char* stop = scan::find_string_stop(start, end_);
  if (stop != end_ && *stop == '"') {
    p_ = stop + 1;
    return true;
  }
  p_ = stop;
  return string_slow(scratch_, start);
}

// Scans one number token; with `convert`, also gives its value.
bool TextSource::scan_number(bool convert, Number& out) {
  const char* start = p_;
  const bool negative = *p_ == '-';
  if (negative) ++p_;
  if (p_ == end_) return fail_peek("EOF while parsing a value");
  std::uint64_t mag = 0;
  bool overflow = false;
  if (*p_ == '0') {
    ++p_;
    if (p_ != end_ && *p_ >= '0' && *p_ <= '9') return fail_peek("invalid number");
  } else if (*p_ >= '1' && *p_ <= '9') {
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') {
      const std::uint64_t d = static_cast<std::uint64_t>(*p_ - '0');
      if (mag > (UINT64_MAX - d) / 10) overflow = true;
      else mag = mag * 10 + d;
      ++p_;
    }
  } else {
    return fail_peek("invalid number");
  }
  bool is_float = false;
  if (p_ != end_ && *p_ == '.') {
    is_float = true;
    ++p_;
    if (p_ == end_) return fail_peek("EOF while parsing a value");
    if (*p_ < '0' || *p_ > '9') return fail_peek("invalid number");
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
  }
  if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
    is_float = true;
    ++p_;
    if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
    if (p_ == end_) return fail_peek("EOF while parsing a value");
    if (*p_ < '0' || *p_ > '9') return fail_peek("invalid number");
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
  }
  if (!convert) return true;
  out.text = std::string_view(start, static_cast<std::size_t>(p_ - start));
  if (!is_float && !overflow) {
    if (!negative) {
      out.kind = Number::unsigned_;
      out.u = mag;
      return true;
    }
    if (mag == 0) {  // -0 is the float negative zero
      out.kind = Number::floating;
      out.f = -0.0;
      return true;
    }
    if (mag <= (std::uint64_t{1} << 63)) {
      out.kind = Number::signed_;
      out.i = static_cast<std::int64_t>(0 - mag);
      return true;
    }
    overflow = true;
  }
  double v = 0;
  const char* first = start;
  auto r = std::from_chars(first, p_, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: a number below the range is zero of its sign.
    if (!text::decimal_below_range(out.text)) return fail("number out of range");
    v = negative ? -0.0 : 0.0;
  } else if (r.ec != std::errc()) {
    return fail("invalid number");
  }
  out.f = v;
  if (is_float) {
    out.kind = Number::floating;
  } else {
    out.kind = options_.big_integers_as_float ? Number::floating : Number::big;
  }
  return true;
}


bool TextSource::skip_value() {
  // Open containers of the value being skipped: '[' or '{'.
  std::string stack;
  for (;;) {
    // A value is due here.
    skip_ws();
    if (p_ == end_) return fail_peek("EOF while parsing a value");
    const char c = *p_;
    switch (c) {
      case '"':
        if (!skip_string()) return false;
        break;
      case 'n':
        if (!take_literal("null", 4)) return false;
        break;
      case 't':
        if (!take_literal("true", 4)) return false;
        break;
      case 'f':
        if (!take_literal("false", 5)) return false;
        break;
      case '[':
      case '{': {
        if (options_.count_skipped_levels && depth_ + static_cast<int>(stack.size()) >= k_max_depth) {
          return fail_peek("recursion limit exceeded");
        }
        ++p_;
        stack.push_back(c);
        skip_ws();
        if (p_ == end_) {
          return fail_peek(c == '[' ? "EOF while parsing a list" : "EOF while parsing an object");
        }
        if (*p_ == (c == '[' ? ']' : '}')) {
          ++p_;
          stack.pop_back();
          break;
        }
        if (c == '{') {
          if (*p_ != '"') return fail_peek("key must be a string");
          if (!skip_string()) return false;
          skip_ws();
          if (p_ == end_) return fail_peek("EOF while parsing an object");
          if (*p_ != ':') return fail_peek("expected `:`");
          ++p_;
        }
        continue;  // the first element or member value
      }
      default:
        if (c == '-' || (c >= '0' && c <= '9')) {
          Number unused;
          if (!scan_number(false, unused)) return false;
          break;
        }
        return fail_peek("expected value");
    }
    // After a complete value: close containers or move to the next element.
    for (;;) {
      if (stack.empty()) return true;
      skip_ws();
      const bool in_list = stack.back() == '[';
      if (p_ == end_) return fail_peek(in_list ? "EOF while parsing a list" : "EOF while parsing an object");
      if (*p_ == (in_list ? ']' : '}')) {
        ++p_;
        stack.pop_back();
        continue;
      }
      if (*p_ != ',') return fail_peek(in_list ? "expected `,` or `]`" : "expected `,` or `}`");
      ++p_;
      skip_ws();
      if (p_ == end_) return fail_peek("EOF while parsing a value");
      if (*p_ == (in_list ? ']' : '}')) return fail_peek("trailing comma");
      if (!in_list) {
        if (*p_ != '"') return fail_peek("key must be a string");
        if (!skip_string()) return false;
        skip_ws();
        if (p_ == end_) return fail_peek("EOF while parsing an object");
        if (*p_ != ':') return fail_peek("expected `:`");
        ++p_;
      }
      break;
    }
  }
}

int TextSource::begin_enum(std::string_view& name, bool identifier_key) {
  const Tok t = peek();
  if (t == Tok::string) {
    if (!take_key(name)) return -1;
    key_end_ = p_;
    return 0;
  }
  if (t == Tok::object) {
    if (!open()) return -1;
    skip_ws();
    if (p_ == end_) return fail_peek("EOF while parsing an object"), -1;
    if (*p_ == '}') return fail_peek("expected value"), -1;
    if (*p_ != '"') {
      if (identifier_key) return fail_invalid_type("variant identifier"), -1;
      return fail_peek("key must be a string"), -1;
    }
    if (!take_key(name)) return -1;
    key_end_ = p_;
    skip_ws();
    if (p_ == end_) return fail_peek("EOF while parsing an object"), -1;
    if (*p_ != ':') return fail_peek("expected `:`"), -1;
    ++p_;
    return 1;
  }
  if (t == Tok::eof) return fail_peek("EOF while parsing a value"), -1;
  return fail_peek("expected value"), -1;
}

bool TextSource::end_enum() {
  skip_ws();
  if (p_ == end_) return fail_peek("EOF while parsing an object");
  if (*p_ != '}') return fail("expected value");
  ++p_;
  --depth_;
  return true;
}

bool TextSource::fail_invalid_type(std::string_view expected) {
  std::string found;
  switch (peek()) {
    case Tok::null:
      if (!take_literal("null", 4)) return false;
      found = "null";
      break;
    case Tok::true_:
      if (!take_literal("true", 4)) return false;
      found = "boolean `true`";
      break;
    case Tok::false_:
      if (!take_literal("false", 5)) return false;
      found = "boolean `false`";
      break;
    case Tok::number: {
      Number n;
      if (!take_number(n)) return false;
      found = describe_number(n);
      break;
    }
    case Tok::string: {
      std::string s;
      if (!take_string(s)) return false;
      found = describe_string(s);
      break;
    }
    case Tok::array:
      found = "sequence";
      break;
    case Tok::object:
      found = "map";
      break;
    case Tok::eof:
      return fail_peek("EOF while parsing a value");
    case Tok::other:
      return fail_peek("expected value");
  }
  std::string msg = "invalid type: ";
  msg += found;
  msg += ", expected ";
  msg += expected;
  return fail(std::move(msg));
}

std::string describe_number(const Number& n) {
  switch (n.kind) {
    case Number::unsigned_: return describe_unsigned(n.u);
    case Number::signed_: return describe_integer(n.i);
    case Number::floating: return describe_float(n.f);
    case Number::big: break;
  }
  std::string s = "integer `";
  s += n.text;
  s += '`';
  return s;
}

}  // namespace vel::json
