// The reader's rules for numbers and for any JSON value kept as nlohmann's value.  Part of the
// reader: include json/read.hpp.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "json/error.hpp"
#include "json/text_source.hpp"
#include "json/tree_walk.hpp"

namespace vel::json::detail {

template <class I>
constexpr std::string_view int_name() {
  if constexpr (std::is_same_v<I, std::uint8_t>) return "u8";
  else if constexpr (std::is_same_v<I, std::uint16_t>) return "u16";
  else if constexpr (std::is_same_v<I, std::uint32_t>) return "u32";
  else if constexpr (std::is_same_v<I, std::uint64_t>) return "u64";
  else if constexpr (std::is_same_v<I, std::int8_t>) return "i8";
  else if constexpr (std::is_same_v<I, std::int16_t>) return "i16";
  else if constexpr (std::is_same_v<I, std::int32_t>) return "i32";
  else if constexpr (std::is_same_v<I, std::int64_t>) return "i64";
  else static_assert(sizeof(I) == 0, "integer fields use the fixed-width types");
}

// The error of an integer of the wrong kind or out of the range of the field's type `name`.
template <class S>
[[gnu::noinline]] bool fail_integer(S& s, const Number& n, std::string_view name) {
  std::string m = n.kind == Number::floating ? "invalid type: " : "invalid value: ";
  m += describe_number(n);
  m += ", expected ";
  m += name;
  return s.fail(std::move(m));
}

// Read where the field is found: a record's integers are read without a call.
template <class S, class I>
[[gnu::always_inline]] inline bool read_integer(S& s, I& out) {
  if (s.peek() != Tok::number) return s.fail_invalid_type(int_name<I>());
  Number n;
  if (!s.take_number(n)) return false;
  if (n.kind == Number::unsigned_ && n.u <= static_cast<std::uint64_t>(std::numeric_limits<I>::max())) {
    out = static_cast<I>(n.u);
    return true;
  }
  if constexpr (std::is_signed_v<I>) {
    if (n.kind == Number::signed_ && n.i >= static_cast<std::int64_t>(std::numeric_limits<I>::min())) {
      out = static_cast<I>(n.i);
      return true;
    }
  }
  return fail_integer(s, n, int_name<I>());
}

template <class S>
[[gnu::always_inline]] inline bool read_bool(S& s, bool& out) {
  const Tok t = s.peek();
  if (t != Tok::true_ && t != Tok::false_) return s.fail_invalid_type("a boolean");
  return s.take_bool(out);
}

// The nearest 32-bit float of `v`; beyond the 32-bit range, the infinity of its sign.
float narrow_to_float(double v);

template <class S, class F>
bool read_float(S& s, F& out) {
  if (s.peek() != Tok::number) return s.fail_invalid_type(std::is_same_v<F, float> ? "f32" : "f64");
  Number n;
  if (!s.take_number(n)) return false;
  switch (n.kind) {
    case Number::unsigned_: out = static_cast<F>(n.u); break;
    case Number::signed_: out = static_cast<F>(n.i); break;
    default:
      if constexpr (std::is_same_v<F, float>) out = narrow_to_float(n.f);
      else out = n.f;
      break;
  }
  return true;
}

// Any JSON value, kept as nlohmann's value `J` (TreeBuilder: objects keep the last of repeated
// keys).  json::measure_tree walks a text the same way without building it.
template <class S, class J>
bool read_json_tree(S& s, J& out) {
  TreeBuilder<J> builder;
  return walk_tree(s, builder, out);
}

}  // namespace vel::json::detail
