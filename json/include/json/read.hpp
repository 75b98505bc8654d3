// The reader, generic over its source: JSON text (TextSource) or a parsed value (ValueSource,
// read_value.hpp).  Only the forward declarations of nlohmann's value are needed here; a record
// that holds a nlohmann::json member includes <nlohmann/json.hpp> itself.
//
// Each kind of value has one reading rule; records, enumerations and unions take theirs from
// their declaration tables.  Every function returns false once the source holds an error; the
// first error wins and ends the read of the whole value.
#pragma once

#include <bitset>
#include <cstdint>
#include <limits>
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
#include "json/text_source.hpp"

namespace vel::json {

namespace detail {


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

// Record texts: a plain record ("struct R") or a struct variant ("struct variant U::V").
struct RecordTexts {
  std::string_view union_name;  // empty for a plain record
  std::string_view name;
  std::string type_text() const {
    if (union_name.empty()) return struct_text(name);
    std::string s = "struct variant ";
    s += union_name;
    s += "::";
    s += name;
    return s;
  }
  std::string length_text(std::size_t n) const {
    std::string s = type_text();
    s += " with ";
    s += std::to_string(n);
    s += n == 1 ? " element" : " elements";
    return s;
  }
};

template <class S, class T>
bool read_any(S& s, T& out);
template <class S, class T>
bool read_declared(S& s, T& out);

template <class S, class I>
bool read_integer(S& s, I& out) {
  if (s.peek() != Tok::number) return s.fail_invalid_type(int_name<I>());
  Number n;
  if (!s.take_number(n)) return false;
  auto invalid_value = [&] {
    std::string m = "invalid value: ";
    m += describe_number(n);
    m += ", expected ";
    m += int_name<I>();
    return s.fail(std::move(m));
  };
  switch (n.kind) {
    case Number::unsigned_:
      if (n.u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return invalid_value();
      out = static_cast<I>(n.u);
      return true;
    case Number::signed_:
      if constexpr (std::is_unsigned_v<I>) {
        return invalid_value();
      } else {
        if (n.i < static_cast<std::int64_t>(std::numeric_limits<I>::min())) return invalid_value();
        out = static_cast<I>(n.i);
        return true;
      }
    case Number::big:
      return invalid_value();
    case Number::floating:
      break;
  }
  std::string m = "invalid type: ";
  m += describe_float(n.f);
  m += ", expected ";
  m += int_name<I>();
  return s.fail(std::move(m));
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

// The field index whose key equals `key`, or -1.
template <class Meta>
int match_field(const Meta& meta, std::string_view key) {
  int found = -1;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (void)((std::get<I>(meta.fields).key == key ? (found = static_cast<int>(I), true) : false) || ...);
  }(std::make_index_sequence<Meta::size>{});
  return found;
}

// Reads the value of field `index`.
template <class S, class T, class Meta>
bool read_field_at(S& s, const Meta& meta, int index, T& out) {
  bool ok = false;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (void)((static_cast<int>(I) == index ? (ok = read_any(s, out.*(std::get<I>(meta.fields).member)), true)
                                         : false) ||
           ...);
  }(std::make_index_sequence<Meta::size>{});
  return ok;
}

template <class S, class T, class Meta>
bool read_record_object(S& s, const Meta& meta, const RecordTexts&, T& out) {
  constexpr std::size_t n = Meta::size;
  std::bitset<n == 0 ? 1 : n> seen;
  if (!s.begin_object()) return false;
  bool first = true;
  std::string_view key;
  for (;;) {
    const int r = s.next_member(first, key);
    if (r < 0) return false;
    if (r == 0) break;
    const int idx = match_field(meta, key);
    if (idx < 0) {
      if (!s.skip_value()) return false;
      continue;
    }
    if (seen.test(static_cast<std::size_t>(idx))) {
      std::string m = "duplicate field `";
      m += key;
      m += '`';
      return s.fail_at_key(std::move(m));
    }
    seen.set(static_cast<std::size_t>(idx));
    if (!read_field_at(s, meta, idx, out)) return false;
  }
  bool ok = true;
  for_each_field(meta, [&](const auto& f, auto index) {
    if (!ok || seen.test(index)) return;
    if (f.presence == Presence::required) {
      std::string m = "missing field `";
      m += f.key;
      m += '`';
      ok = s.fail(std::move(m));
    } else if (f.presence == Presence::optional) {
      if constexpr (is_std_optional<typename std::remove_cvref_t<decltype(f)>::member_type>::value) {
        (out.*(f.member)).reset();
      }
    }
  });
  return ok;
}

template <class S, class T, class Meta>
bool read_record_array(S& s, const Meta& meta, const RecordTexts& texts, T& out) {
  if (!s.begin_array()) return false;
  bool first = true;
  bool ok = true;
  bool ended = false;
  std::size_t given = 0;
  for_each_field(meta, [&](const auto& f, auto index) {
    if (!ok) return;
    if (!ended) {
      const int r = s.next_element(first);
      if (r < 0) {
        ok = false;
        return;
      }
      if (r == 1) {
        ++given;
        ok = read_any(s, out.*(f.member));
        return;
      }
      ended = true;
    }
    if (!f.has_default()) {
      std::string m = "invalid length ";
      m += std::to_string(LengthCountsPosition<T> ? std::size_t{index} : given);
      m += ", expected ";
      m += texts.length_text(Meta::size);
      ok = s.fail(std::move(m));
    }
  });
  if (!ok) return false;
  if (!ended) {
    const int r = s.next_element(first);
    if (r < 0) return false;
    if (r == 1) return s.fail_trailing_elements();
  }
  return true;
}

template <class S, class T, class Meta>
bool read_record(S& s, const Meta& meta, const RecordTexts& texts, T& out) {
  switch (s.peek()) {
    case Tok::object: return read_record_object(s, meta, texts, out);
    case Tok::array: return read_record_array(s, meta, texts, out);
    default: return s.fail_invalid_type(texts.type_text());
  }
}

// A tuple: an array of exactly its elements.  `type_text` names it in errors ("a tuple of size
// 2", "tuple variant U::V"); `length_text` is the expectation of a short array.
template <class S, class Tuple>
bool read_tuple(S& s, Tuple& out, const std::string& type_text, const std::string& length_text) {
  if (s.peek() != Tok::array) return s.fail_invalid_type(type_text);
  if (!s.begin_array()) return false;
  bool first = true;
  bool ok = true;
  std::size_t given = 0;
  std::apply(
      [&](auto&... element) {
        auto one = [&](auto& e) {
          if (!ok) return;
          const int r = s.next_element(first);
          if (r < 0) {
            ok = false;
          } else if (r == 0) {
            ok = s.fail("invalid length " + std::to_string(given) + ", expected " + length_text);
          } else {
            ++given;
            ok = read_any(s, e);
          }
        };
        (one(element), ...);
      },
      out);
  if (!ok) return false;
  const int r = s.next_element(first);
  if (r < 0) return false;
  if (r == 1) return s.fail_trailing_elements();
  return true;
}

template <class S, class E>
bool read_enum(S& s, E& out) {
  constexpr auto& meta = meta_of<E>;
  std::string_view name;
  const int form = s.begin_enum(name, meta.identifier_key);
  if (form < 0) return false;
  const EnumEntry<E>* hit = nullptr;
  for (const auto& e : meta.entries) {
    if (e.matches(name)) {
      hit = &e;
      break;
    }
  }
  if (!hit) {
    std::string_view names[meta.entries.size()];
    for (std::size_t i = 0; i < meta.entries.size(); ++i) names[i] = meta.entries[i].name;
    return s.fail_at_key(unknown_variant(name, variant_list(names, meta.entries.size())));
  }
  out = hit->value;
  if (form == 0) return true;
  if (s.peek() == Tok::null) {
    if (!s.take_null()) return false;
  } else {
    return s.fail_invalid_type("unit");
  }
  return s.end_enum();
}

// A keyword enumeration: a keyword by its name (bare or as the one key of an object whose value
// is null), or `__Unknown__` holding a text (only as an object: a bare `__Unknown__` lacks it).
template <class S, class K>
bool read_keywords(S& s, K& out) {
  constexpr auto& meta = meta_of<K>;
  constexpr std::size_t n = meta.keywords.size();
  std::string_view name;
  const int form = s.begin_enum(name);
  if (form < 0) return false;
  std::size_t idx = n + 1;
  for (std::size_t i = 0; i < n; ++i) {
    if (meta.keywords[i] == name) {
      idx = i;
      break;
    }
  }
  if (name == k_unknown_variant) idx = n;
  if (idx > n) {
    std::string_view names[n + 1];
    for (std::size_t i = 0; i < n; ++i) names[i] = meta.keywords[i];
    names[n] = k_unknown_variant;
    return s.fail_at_key(unknown_variant(name, variant_list(names, n + 1)));
  }
  out.keyword = static_cast<decltype(out.keyword)>(idx);
  out.text.clear();
  if (idx == n) {
    if (form == 0) return s.fail("invalid type: unit variant, expected newtype variant");
    if (!read_any(s, out.text)) return false;
  } else if (form == 1) {
    if (s.peek() != Tok::null) return s.fail_invalid_type("unit");
    if (!s.take_null()) return false;
  }
  return form == 0 ? true : s.end_enum();
}

template <class S, class U, std::size_t I>
bool read_alternative(S& s, U& out, int form) {
  constexpr auto& meta = meta_of<U>;
  constexpr Alt a = meta.alts[I];
  using V = std::variant_alternative_t<I, typename U::variant_type>;
  if constexpr (std::is_same_v<V, Unit>) {
    out.as_variant().template emplace<I>();
    if (form == 0) return true;
    if (s.peek() != Tok::null) return s.fail_invalid_type("unit");
    return s.take_null();
  } else if constexpr (is_tuple<V>::value) {
    if (form == 0) return s.fail("invalid type: unit variant, expected tuple variant");
    auto& payload = out.as_variant().template emplace<I>();
    std::string type_text = "tuple variant ";
    type_text += meta.name;
    type_text += "::";
    type_text += a.printed_name();  // the declared name, also where the JSON name differs
    const std::size_t n = std::tuple_size_v<V>;
    return read_tuple(s, payload, type_text, type_text + " with " + std::to_string(n) + (n == 1 ? " element" : " elements"));
  } else if constexpr (a.kind == AltKind::struct_variant) {
    static_assert(RecordType<V>, "a struct variant carries a declared record");
    if (form == 0) return s.fail("invalid type: unit variant, expected struct variant");
    auto& payload = out.as_variant().template emplace<I>();
    return read_record(s, meta_of<V>, RecordTexts{meta.name, a.printed_name()}, payload);
  } else {
    if (form == 0) return s.fail("invalid type: unit variant, expected newtype variant");
    auto& payload = out.as_variant().template emplace<I>();
    return read_any(s, payload);
  }
}

template <class S, class U>
bool read_union(S& s, U& out) {
  constexpr auto& meta = meta_of<U>;
  std::string_view name;
  const int form = s.begin_enum(name, meta.identifier_key);
  if (form < 0) return false;
  int idx = -1;
  for (std::size_t i = 0; i < meta.alts.size(); ++i) {
    if (meta.alts[i].matches(name)) {
      idx = static_cast<int>(i);
      break;
    }
  }
  if (idx < 0) {
    std::string_view names[meta.alts.size()];
    for (std::size_t i = 0; i < meta.alts.size(); ++i) names[i] = meta.alts[i].name;
    return s.fail_at_key(unknown_variant(name, variant_list(names, meta.alts.size())));
  }
  bool ok = false;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (void)((static_cast<int>(I) == idx ? (ok = read_alternative<S, U, I>(s, out, form), true) : false) || ...);
  }(std::make_index_sequence<meta.alts.size()>{});
  if (!ok) return false;
  return form == 0 ? true : s.end_enum();
}

// Any JSON value, kept as nlohmann's value (objects keep the last of repeated keys).
template <class S, class J>
bool read_json_value(S& s, J& out) {
  switch (s.peek()) {
    case Tok::null:
      out = nullptr;
      return s.take_null();
    case Tok::true_:
    case Tok::false_: {
      bool b;
      if (!s.take_bool(b)) return false;
      out = b;
      return true;
    }
    case Tok::number: {
      Number n;
      if (!s.take_number(n)) return false;
      switch (n.kind) {
        case Number::unsigned_: out = n.u; break;
        case Number::signed_: out = n.i; break;
        default: out = n.f; break;
      }
      return true;
    }
    case Tok::string: {
      std::string str;
      if (!s.take_string(str)) return false;
      out = std::move(str);
      return true;
    }
    case Tok::array: {
      out = J::array();
      if (!s.begin_array()) return false;
      bool first = true;
      for (;;) {
        const int r = s.next_element(first);
        if (r < 0) return false;
        if (r == 0) return true;
        J element;
        if (!read_json_value(s, element)) return false;
        out.push_back(std::move(element));
      }
    }
    case Tok::object: {
      out = J::object();
      if (!s.begin_object()) return false;
      bool first = true;
      std::string_view key;
      for (;;) {
        const int r = s.next_member(first, key);
        if (r < 0) return false;
        if (r == 0) return true;
        J& slot = out[std::string(key)];
        if (!read_json_value(s, slot)) return false;
      }
    }
    default:
      return s.fail_invalid_type("any valid JSON value");
  }
}

template <class S, class T>
bool read_any(S& s, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    const Tok t = s.peek();
    if (t != Tok::true_ && t != Tok::false_) return s.fail_invalid_type("a boolean");
    return s.take_bool(out);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (s.peek() != Tok::string) return s.fail_invalid_type("a string");
    return s.take_string(out);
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
    if (!s.begin_array()) return false;
    bool first = true;
    for (;;) {
      const int r = s.next_element(first);
      if (r < 0) return false;
      if (r == 0) return true;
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
    return read_json_value(s, out);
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
