// Pull lexer over JSON text, the source of the reader for JSON text and bytes.
//
// The reader asks for one token at a time; nothing is buffered and no document tree is built.
// Strings are validated (UTF-8, escapes, surrogate pairs, control characters) and unescaped,
// integers are kept exact (unsigned and signed 64-bit, and the literal text beyond that), floats
// are converted with correct rounding.  One nesting counter covers the whole text.
//
// Every operation returns false (or -1) after setting the first error; the caller stops at once,
// so the first error wins.  Positions are computed only when an error is made.
//
// Thread safety: one source belongs to one read on one thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "json/error.hpp"
#include "json/scan_words.hpp"

namespace vel::json {

enum class Tok : std::uint8_t { eof, null, true_, false_, number, string, array, object, other };

// A JSON number as read.
struct Number {
  enum Kind : std::uint8_t { unsigned_, signed_, floating, big };
  Kind kind = unsigned_;
  std::uint64_t u = 0;  // unsigned_
  std::int64_t i = 0;   // signed_ (always negative)
  double f = 0;         // floating, and the nearest double of a big integer
  std::string_view text;  // the literal as written
};

// "integer `5`", "floating point `1.5`", or the literal digits of an integer beyond 64 bits.
std::string describe_number(const Number& n);

class TextSource {
 public:
  explicit TextSource(std::string_view text, const ReadOptions& options = {})
      : begin_(text.data()),
        p_(text.data()),
        end_(text.data() + text.size()),
        estimate_room_(2 * text.size()),
        options_(options) {}

  static constexpr bool has_positions = true;

  bool failed() const { return failed_; }
  const ReadError& error() const { return error_; }

  // The kind of the next value, after white space.
  [[gnu::always_inline]] Tok peek() {
    skip_ws();
    if (p_ == end_) return Tok::eof;
    return tok_of(static_cast<unsigned char>(*p_));
  }

  bool take_null() { return take_literal("null", 4); }
  [[gnu::always_inline]] bool take_bool(bool& out) {
    if (*p_ == 't') {
      out = true;
      if (end_ - p_ >= 4 && std::memcmp(p_, "true", 4) == 0) {
        p_ += 4;
        return true;
      }
      return take_literal("true", 4);
    }
    out = false;
    if (end_ - p_ >= 5 && std::memcmp(p_, "false", 5) == 0) {
      p_ += 5;
      return true;
    }
    return take_literal("false", 5);
  }
  // A number (the current token must be one).  An integer of up to 19 digits, the common case,
  // is read here; any other number, and any malformed one, by scan_number.
  [[gnu::always_inline]] bool take_number(Number& out) {
    const char* q = p_;
    const bool negative = *q == '-';
    q += negative;
    const char* digits = q;
    std::uint64_t mag = 0;
    while (q != end_ && q - digits < 19 && static_cast<unsigned>(*q - '0') < 10) {
      mag = mag * 10 + static_cast<unsigned>(*q - '0');
      ++q;
    }
    const std::ptrdiff_t n = q - digits;
    const bool more = q != end_ && (static_cast<unsigned>(*q - '0') < 10 || *q == '.' || *q == 'e' || *q == 'E');
    if (n == 0 || more || (*digits == '0' && n > 1) || (negative && (mag == 0 || mag > std::uint64_t{1} << 63)))
      return scan_number(true, out);
    out.text = std::string_view(p_, static_cast<std::size_t>(q - p_));
    if (negative) {
      out.kind = Number::signed_;
      out.i = static_cast<std::int64_t>(0 - mag);
    } else {
      out.kind = Number::unsigned_;
      out.u = mag;
    }
    p_ = q;
    return true;
  }

  // A string value into `out` (the current token must be a string).  A string without escapes and
  // of ASCII only, found to its end eight bytes at a time, is copied once; any other is decoded
  // straight into `out` (string_slow).
  [[gnu::always_inline]] bool take_string(std::string& out) {
    const char* start = ++p_;
    const char* stop = scan::find_string_stop(start, end_);
    if (stop != end_ && *stop == '"') {
      out.assign(start, static_cast<std::size_t>(stop - start));
      p_ = stop + 1;
      return true;
    }
    p_ = stop;
    return string_slow(out, start);
  }

  // A string as a view, valid until the next string is read (the current token must be a string):
  // into the text itself when the key needs no decoding.
  bool take_key(std::string_view& out) {
    const char* start = ++p_;
    const char* stop = scan::find_string_stop(start, end_);
    if (stop != end_ && *stop == '"') {
      out = std::string_view(start, static_cast<std::size_t>(stop - start));
      p_ = stop + 1;
      return true;
    }
    p_ = stop;
    if (!string_slow(scratch_, start)) return false;
    out = scratch_;
    return true;
  }

  // Objects: begin_object() consumes "{"; next_member() yields 1 with the key (colon consumed,
  // positioned at the value), 0 after consuming "}", -1 on error.  `first` starts true.  With
  // `expected` (a record's next field in declaration order), a key that is those very bytes is
  // taken at once, without a scan, and yields 2; any other key is read as without it.
  bool begin_object() { return open(); }
  [[gnu::always_inline]] int next_member(bool& first, std::string_view& key,
                                         const scan::QuotedKey* expected = nullptr) {
    // A comma, at most one space and the expected key right after its colon: the rule of the
    // general path below, taken here without its branches.
    if (expected && !first) {
      skip_ws();
      if (p_ != end_ && *p_ == ',') {
        const char* q = p_ + 1;
        if (q != end_ && *q == ' ') ++q;
        if (q != end_ && *q == '"' && expected->at(q + 1, end_)) {
          const char* after = q + 2 + expected->size;
          if (after != end_ && *after == ':') {
            key = std::string_view(q + 1, expected->size);
            key_end_ = after;
            p_ = after + 1;
            return 2;
          }
        }
      }
    }
    return next_member_general(first, key, expected);
  }

  // Arrays: begin_array() consumes "["; next_element() yields 1 when an element follows, 0 after
  // consuming "]", -1 on error.
  bool begin_array() { return open(); }
  int next_element(bool& first) {
    skip_ws();
    if (p_ == end_) return fail_peek("EOF while parsing a list"), -1;
    const char c = *p_;
    if (c == ']') {
      ++p_;
      --depth_;
      return 0;
    }
    if (first) {
      first = false;
      return 1;
    }
    if (c != ',') return fail_peek("expected `,` or `]`"), -1;
    ++p_;
    skip_ws();
    if (p_ == end_) return fail_peek("EOF while parsing a value"), -1;
    if (*p_ == ']') return fail_peek("trailing comma"), -1;
    return 1;
  }
  // The room an array whose storage is full should make, estimated from the text: `count`
  // elements have taken the text from offset `from` (its bracket) to here, and as many again are
  // expected per byte of the text that remains, an eighth more for elements that grow longer.
  // 0 leaves the array to grow as it would: fewer than 64 elements read, an estimate under twice
  // `count`, or a storage of `element_size` bytes per element beyond the room left for estimates
  // (all the estimates of one read reserve together at most twice the size of the text).
  std::size_t array_estimate(std::size_t from, std::size_t count, std::size_t element_size);
  // The offset of the next byte in the text.
  std::size_t offset() const { return static_cast<std::size_t>(p_ - begin_); }

  // A record's positional form has an element after its last field.  A record without fields
  // given `[,]` has a trailing comma rather than an element.
  bool fail_trailing_elements() {
    if (p_ != end_ && *p_ == ',') {
      const char* comma = p_++;
      skip_ws();
      if (p_ != end_ && *p_ == ']') return fail_peek("trailing comma");
      p_ = comma;
    }
    return fail_peek("trailing characters");
  }

  // Enumerations and unions: 0 for a bare string (the name), 1 for an object whose first key is
  // the name (colon consumed, positioned at the payload), -1 on error.  end_enum() closes the
  // object form.  Input that ends anywhere inside the object, right after its brace included,
  // fails with "EOF while parsing an object".  An object whose first key is not a string fails
  // with "key must be a string", or, for a union or enumeration that reads its key as a variant
  // identifier, with the invalid-type error "invalid type: <the key>, expected variant identifier".
  int begin_enum(std::string_view& name, bool identifier_key = false);
  bool end_enum();

  // Skips one well-formed value of any depth without recursion; skipped levels count toward the
  // nesting limit only with `ReadOptions::count_skipped_levels`.
  bool skip_value();

  // Errors.  fail() places the error after the last consumed byte; fail_at_key() after the key
  // just read; fail_peek() at the next byte.
  bool fail(std::string message) { return set_error(std::move(message), p_); }
  bool fail_at_key(std::string message) { return set_error(std::move(message), key_end_); }
  bool fail_peek(std::string message) { return set_error(std::move(message), p_ == end_ ? p_ : p_ + 1); }
  // "invalid type: <the next value>, expected <expected>"; a scalar is consumed first.
  bool fail_invalid_type(std::string_view expected);

  // After the top-level value: only white space may follow.
  bool finish() {
    skip_ws();
    if (p_ != end_) return fail_peek("trailing characters");
    return true;
  }

  const ReadOptions& options() const { return options_; }
  // The options of the family being read (see Family in declare.hpp).
  void set_options(const ReadOptions& options) { options_ = options; }

 private:
  // The kind of value each first byte begins.
  static constexpr std::array<Tok, 256> k_tokens = [] {
    std::array<Tok, 256> t{};
    t.fill(Tok::other);
    t['n'] = Tok::null;
    t['t'] = Tok::true_;
    t['f'] = Tok::false_;
    t['"'] = Tok::string;
    t['['] = Tok::array;
    t['{'] = Tok::object;
    t['-'] = Tok::number;
    for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = Tok::number;
    return t;
  }();
  static Tok tok_of(unsigned char c) { return k_tokens[c]; }
  // White space: none at all and a single space (between the tokens of compact text and after a
  // colon or comma of spaced text) are the common cases; longer runs go eight bytes at a time.
  [[gnu::always_inline]] void skip_ws() {
    if (p_ != end_ && static_cast<unsigned char>(*p_) > ' ') return;
    if (end_ - p_ >= 2 && p_[0] == ' ' && static_cast<unsigned char>(p_[1]) > ' ') {
      ++p_;
      return;
    }
    p_ = scan::find_non_space(p_, end_);
  }
  bool open() {
    if (depth_ >= k_max_depth) return fail_peek("recursion limit exceeded");
    ++depth_;
    ++p_;
    return true;
  }
  int next_member_general(bool& first, std::string_view& key, const scan::QuotedKey* expected);
  bool take_literal(const char* word, int n);
  bool string_slow(std::string& out, const char* start);
  bool skip_string();
  bool scan_number(bool convert, Number& out);
  bool set_error(std::string message, const char* at);

  const char* begin_;
  const char* p_;
  const char* end_;
  const char* key_end_ = nullptr;
  std::size_t estimate_room_;  // bytes that array estimates may still reserve
  int depth_ = 0;
  bool failed_ = false;
  ReadOptions options_;
  ReadError error_;
  std::string scratch_;
};

}  // namespace vel::json
