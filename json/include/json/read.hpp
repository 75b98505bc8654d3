// The reader, generic over its source: JSON text (TextSource) or a parsed value (ValueSource,
// read_value.hpp).  Only the forward declarations of nlohmann's value are needed here; a record
// that holds a nlohmann::json member includes <nlohmann/json.hpp> itself.
//
// Each kind of value has one reading rule; records, enumerations and unions take theirs from
// their declaration tables.  Every function returns false once the source holds an error; the
// first error wins and ends the read of the whole value.
//
// The rules stand by kind of value: numbers and nlohmann's value in read_scalar.hpp, records and
// tuples in read_record.hpp, enumerations and unions in read_variant.hpp.  This header chooses
// among them (`read_any`) and holds the entry points.
#pragma once

#include <cstddef>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/result.hpp"
#include "json/declare.hpp"
#include "json/error.hpp"
#include "json/read_record.hpp"
#include "json/read_scalar.hpp"
#include "json/read_variant.hpp"
#include "json/text_source.hpp"

namespace vel::json {

namespace detail {

// A source that can estimate how long an array is (from the text it has left) has an array
// whose storage is full make room for the elements expected, rather than double it each time.
template <class S>
std::size_t array_offset(const S& s) {
  if constexpr (requires { s.offset(); }) return s.offset();
  else return 0;
}
// Whether room was made.
template <class S, class V>
bool reserve_estimate(S& s, V& out, std::size_t from) {
  if constexpr (requires { s.array_estimate(from, out.size(), sizeof(typename V::value_type)); }) {
    if (const std::size_t n = s.array_estimate(from, out.size(), sizeof(typename V::value_type))) {
      out.reserve(n);
      return true;
    }
  }
  return false;
}

template <class S, class T>
bool read_any(S& s, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    return read_bool(s, out);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return read_string(s, out);
  } else if constexpr (std::is_integral_v<T>) {
    return read_integer(s, out);
  } else if constexpr (std::is_floating_point_v<T>) {
    return read_float(s, out);
  } else if constexpr (is_std_optional<T>::value) {
    if (s.peek() == Tok::null) {
      out.reset();
      return s.take_null();
    }
    return read_any(s, out.emplace());
  } else if constexpr (is_box<T>::value) {
    return read_any(s, out.get());
  } else if constexpr (is_vector<T>::value) {
    if (s.peek() != Tok::array) return s.fail_invalid_type("a sequence");
    out.clear();
    const std::size_t from = array_offset(s);
    if (!s.begin_array()) return false;
    bool first = true;
    bool estimated = false;
    for (;;) {
      const int r = s.next_element(first);
      if (r < 0) return false;
      if (r == 0) {
        // An estimate that took the array for longer than it is keeps no more room than growing
        // by doubling would have.
        if (estimated && out.capacity() / 2 > out.size()) out.shrink_to_fit();
        return true;
      }
      if (out.size() == out.capacity()) estimated |= reserve_estimate(s, out, from);
      if (!read_any(s, out.emplace_back())) return false;
    }
  } else if constexpr (is_string_map<T>::value) {
    if (s.peek() != Tok::object) return s.fail_invalid_type("a map");
    out.clear();
    if (!s.begin_object()) return false;
    bool first = true;
    std::string_view key;
    for (;;) {
      const int r = s.next_member(first, key);
      if (r < 0) return false;
      if (r == 0) return true;
      auto& slot = out[std::string(key)];
      slot = typename T::mapped_type{};
      if (!read_any(s, slot)) return false;
    }
  } else if constexpr (is_tuple<T>::value) {
    const std::string text = "a tuple of size " + std::to_string(std::tuple_size_v<T>);
    return read_tuple(s, out, text, text);
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    return read_json_tree(s, out);
  } else if constexpr (std::is_same_v<T, Unit>) {
    if (s.peek() != Tok::null) return s.fail_invalid_type("unit");
    return s.take_null();
  } else if constexpr (requires { vel_json_read(s, out, tag<T>{}); }) {
    // A family compiled once (VEL_JSON_EXTERN_RECORD) is read through its own compiled reader; its
    // table is not even looked at here.
    return vel_json_read(s, out, tag<T>{});
  } else if constexpr (Declared<T>) {
    return read_declared(s, out);
  } else {
    static_assert(sizeof(T) == 0, "type without a reading rule: declare it with json_meta");
  }
}

template <class S, class T>
bool read_shape(S& s, T& out) {
  if constexpr (RecordType<T>) {
    constexpr auto& meta = meta_of<T>;
    return read_record(s, meta, RecordTexts{{}, meta.name}, out);
  } else if constexpr (EnumType<T>) {
    return read_enum(s, out);
  } else if constexpr (UnionType<T>) {
    return read_union(s, out);
  } else if constexpr (KeywordType<T>) {
    return read_keywords(s, out);
  } else if constexpr (NewtypeType<T>) {
    return read_any(s, out.*(meta_of<T>.member));
  } else {
    static_assert(sizeof(T) == 0, "type without a reading rule: declare it with json_meta");
  }
}

// A declared type by its own rule, in its family's read options when it names a family.
template <class S, class T>
bool read_declared(S& s, T& out) {
  constexpr auto& meta = meta_of<T>;
  if constexpr (requires { meta.family; }) {
    if constexpr (meta.family.declared) {
      const ReadOptions enclosing = s.options();
      s.set_options(meta.family.options);
      const bool ok = read_shape(s, out);
      s.set_options(enclosing);
      return ok;
    } else {
      return read_shape(s, out);
    }
  } else {
    return read_shape(s, out);
  }
}

}  // namespace detail

// Reads one T from JSON text (or bytes).  The text must hold exactly one value, with white space
// around it.  On error `out` is reset to T{} and the error is returned.
template <class T>
std::optional<ReadError> read_text(std::string_view text, T& out, const ReadOptions& options = {}) {
  TextSource s(text, options);
  if (detail::read_any(s, out) && s.finish()) return std::nullopt;
  out = T{};
  return s.error();
}

// The same as read_text, as a Result whose error text is the reader's display text.
template <class T>
Result<T> from_text(std::string_view text, const ReadOptions& options = {}) {
  T out{};
  if (auto e = read_text(text, out, options)) return Error(e->display());
  return out;
}

}  // namespace vel::json
