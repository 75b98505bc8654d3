// Compact JSON writer for the records that need one.
//
// A record is written as an object with every field in declaration order, present or not (none
// is written as null), except a field declared `omit_empty` whose value is empty; no white space
// anywhere.  Texts escape the quotation mark, the reverse solidus and control characters; every
// other character is written as it is.  Unit enumerations and unit variants are written as their
// JSON spelling, other variants as {"Variant":payload}; keywords as their name, and __Unknown__ as
// {"__Unknown__":"text"}.
#pragma once

#include <charconv>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/declare.hpp"
#include "json/error.hpp"

namespace vel::json {

// Appends `text` as a JSON string.
void append_json_string(std::string& out, std::string_view text);
// Appends `text` escaped as in a JSON string, without the quotation marks around it.
void append_escaped(std::string& out, std::string_view text);
// Appends the JSON string of `text` as it stands escaped inside another JSON string: what
// append_escaped writes for the text that append_json_string writes, in one pass.
void append_json_string_escaped(std::string& out, std::string_view text);
// Appends an any-JSON value in the same compact form (object keys in their stored order).
void append_json_value(std::string& out, const nlohmann::json& value);

namespace detail {


template <class T>
void write_any(std::string& out, const T& v);

template <class T, class Meta>
void write_record(std::string& out, const Meta& meta, const T& v) {
  out += '{';
  bool first = true;
  for_each_field(meta, [&](const auto& f, auto) {
    const auto& value = v.*(f.member);
    if constexpr (requires { value.empty(); }) {
      if (f.omit_empty && value.empty()) return;  // record() admits omit_empty only here
    }
    if (!first) out += ',';
    first = false;
    append_json_string(out, f.key);
    out += ':';
    write_any(out, value);
  });
  out += '}';
}

template <class U, std::size_t I>
void write_alternative(std::string& out, const U& u) {
  constexpr auto& meta = meta_of<U>;
  using V = std::variant_alternative_t<I, typename U::variant_type>;
  if constexpr (std::is_same_v<V, Unit>) {
    append_json_string(out, meta.alts[I].name);
  } else {
    out += '{';
    append_json_string(out, meta.alts[I].name);
    out += ':';
    write_any(out, std::get<I>(u.as_variant()));
    out += '}';
  }
}

template <class T>
void write_any(std::string& out, const T& v) {
  static_assert(!NoWriter<T>, "this type keeps less than it reads and has no JSON writer");
  if constexpr (std::is_same_v<T, bool>) {
    out += v ? "true" : "false";
  } else if constexpr (std::is_same_v<T, std::string>) {
    append_json_string(out, v);
  } else if constexpr (std::is_integral_v<T>) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
  } else if constexpr (std::is_floating_point_v<T>) {
    append_float_json(out, static_cast<double>(v), std::is_same_v<T, float>);
  } else if constexpr (is_std_optional<T>::value) {
    if (v) write_any(out, *v);
    else out += "null";
  } else if constexpr (is_box<T>::value) {
    write_any(out, v.value());
  } else if constexpr (is_vector<T>::value) {
    out += '[';
    bool first = true;
    for (const auto& e : v) {
      if (!first) out += ',';
      first = false;
      write_any(out, e);
    }
    out += ']';
  } else if constexpr (is_string_map<T>::value) {
    out += '{';
    bool first = true;
    for (const auto& [k, e] : v) {
      if (!first) out += ',';
      first = false;
      append_json_string(out, k);
      out += ':';
      write_any(out, e);
    }
    out += '}';
  } else if constexpr (is_tuple<T>::value) {
    out += '[';
    std::apply(
        [&](const auto&... element) {
          bool first = true;
          auto one = [&](const auto& e) {
            if (!first) out += ',';
            first = false;
            write_any(out, e);
          };
          (one(element), ...);
        },
        v);
    out += ']';
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    append_json_value(out, v);
  } else if constexpr (std::is_same_v<T, Unit>) {
    out += "null";
  } else if constexpr (RecordType<T>) {
    write_record(out, meta_of<T>, v);
  } else if constexpr (EnumType<T>) {
    if (const auto* e = meta_of<T>.find(v)) append_json_string(out, e->name);
    else out += "null";
  } else if constexpr (UnionType<T>) {
    constexpr auto& meta = meta_of<T>;
    const std::size_t idx = v.as_variant().index();
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)((I == idx ? (write_alternative<T, I>(out, v), true) : false) || ...);
    }(std::make_index_sequence<meta.alts.size()>{});
  } else if constexpr (KeywordType<T>) {
    constexpr auto& meta = meta_of<T>;
    const auto idx = static_cast<std::size_t>(v.keyword);
    if (idx < meta.keywords.size()) {
      append_json_string(out, meta.keywords[idx]);
    } else {
      out += '{';
      append_json_string(out, k_unknown_variant);
      out += ':';
      append_json_string(out, v.text);
      out += '}';
    }
  } else if constexpr (NewtypeType<T>) {
    write_any(out, v.*(meta_of<T>.member));
  } else {
    static_assert(sizeof(T) == 0, "type without a JSON form: declare it with json_meta");
  }
}

}  // namespace detail

// The compact JSON text of `v` (UTF-8).  Writing to memory cannot fail.
template <class T>
  requires(!NoWriter<T>)
std::string to_json_text(const T& v) {
  std::string out;
  detail::write_any(out, v);
  return out;
}

}  // namespace vel::json
