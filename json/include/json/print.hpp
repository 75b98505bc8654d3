// The printed form: one line of text that shows a value's type and all its contents.
//
//   record        Name { field: value, other: value }   (a record without fields: Name)
//   optional      None | Some(value)
//   list          [a, b]        map   {"k": v}
//   text          "a\"b\n"      (control, format, separator, private-use, unassigned and
//                                grapheme-extending characters as \u{hex})
//   float         1.0  0.25  1e16  1.5e-7  NaN  inf
//   enumeration   its printed name; union: Variant(payload), Variant { ... }, Variant
//   keywords      the keyword's name, or __Unknown__("text")
//   newtype       Name(value)
//   JSON value    Null  Bool(true)  Number(5)  String("x")  Array [..]  Object {"a": ..}
//   secret        the placeholder, whatever the value (Some(placeholder) when optional)
#pragma once

#include <charconv>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/text.hpp"
#include "json/declare.hpp"
#include "json/error.hpp"

namespace vel::json {

// What a secret field prints in place of its value.
inline constexpr std::string_view k_secret_placeholder = "<redacted>";

// Appends the printed form of an any-JSON value.
void append_printed_json(std::string& out, const nlohmann::json& value);

namespace detail {


template <class T>
void print_any(std::string& out, const T& v);
template <class T>
void print_declared(std::string& out, const T& v);

template <class T, class Meta>
void print_record(std::string& out, std::string_view name, const Meta& meta, const T& v) {
  out += name;
  if constexpr (Meta::size == 0) {
    return;
  } else {
    out += " { ";
    bool first = true;
    for_each_field(meta, [&](const auto& f, auto) {
      if (!first) out += ", ";
      first = false;
      out += f.printed_name();
      out += ": ";
      const auto& m = v.*(f.member);
      if (f.secret) {
        if constexpr (is_std_optional<std::remove_cvref_t<decltype(m)>>::value) {
          if (!m) {
            out += "None";
            return;
          }
          out += "Some(";
          out += k_secret_placeholder;
          out += ')';
        } else {
          out += k_secret_placeholder;
        }
        return;
      }
      print_any(out, m);
    });
    out += " }";
  }
}

template <class U, std::size_t I>
void print_alternative(std::string& out, const U& u) {
  constexpr auto& meta = meta_of<U>;
  constexpr Alt a = meta.alts[I];
  using V = std::variant_alternative_t<I, typename U::variant_type>;
  const V& payload = std::get<I>(u.as_variant());
  if constexpr (std::is_same_v<V, Unit>) {
    out += a.printed_name();
  } else if constexpr (is_tuple<V>::value) {
    out += a.printed_name();
    print_any(out, payload);  // (a, b)
  } else if constexpr (a.kind == AltKind::struct_variant) {
    print_record(out, a.printed_name(), meta_of<V>, payload);
  } else {
    out += a.printed_name();
    out += '(';
    print_any(out, payload);
    out += ')';
  }
}

template <class T>
void print_any(std::string& out, const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    out += v ? "true" : "false";
  } else if constexpr (std::is_same_v<T, std::string>) {
    vel::text::append_debug_quoted(out, v);
  } else if constexpr (std::is_integral_v<T>) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
  } else if constexpr (std::is_floating_point_v<T>) {
    append_float_printed(out, static_cast<double>(v), std::is_same_v<T, float>);
  } else if constexpr (is_std_optional<T>::value) {
    if (!v) {
      out += "None";
    } else {
      out += "Some(";
      print_any(out, *v);
      out += ')';
    }
  } else if constexpr (is_box<T>::value) {
    print_any(out, v.value());
  } else if constexpr (is_vector<T>::value) {
    out += '[';
    bool first = true;
    for (const auto& e : v) {
      if (!first) out += ", ";
      first = false;
      print_any(out, e);
    }
    out += ']';
  } else if constexpr (is_string_map<T>::value) {
    out += '{';
    bool first = true;
    for (const auto& [k, e] : v) {
      if (!first) out += ", ";
      first = false;
      print_any(out, k);
      out += ": ";
      print_any(out, e);
    }
    out += '}';
  } else if constexpr (is_tuple<T>::value) {
    out += '(';
    std::apply(
        [&](const auto&... element) {
          bool first = true;
          auto one = [&](const auto& e) {
            if (!first) out += ", ";
            first = false;
            print_any(out, e);
          };
          (one(element), ...);
        },
        v);
    out += ')';
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    append_printed_json(out, v);
  } else if constexpr (std::is_same_v<T, Unit>) {
    out += "()";
  } else if constexpr (requires { vel_json_print(out, v, tag<T>{}); }) {
    // A family compiled once (VEL_JSON_EXTERN_RECORD) prints through its own compiled printer;
    // its table is not even looked at here.
    vel_json_print(out, v, tag<T>{});
  } else if constexpr (Declared<T>) {
    print_declared(out, v);
  } else {
    static_assert(sizeof(T) == 0, "type without a printed form: declare it with json_meta");
  }
}

// A declared type by its own rule.
template <class T>
void print_declared(std::string& out, const T& v) {
  if constexpr (RecordType<T>) {
    constexpr auto& meta = meta_of<T>;
    print_record(out, meta.name, meta, v);
  } else if constexpr (EnumType<T>) {
    constexpr auto& meta = meta_of<T>;
    if (const auto* e = meta.find(v)) {
      out += e->printed_name();
    } else {
      out += std::to_string(static_cast<long long>(v));
    }
  } else if constexpr (UnionType<T>) {
    constexpr auto& meta = meta_of<T>;
    const std::size_t idx = v.as_variant().index();
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)((I == idx ? (print_alternative<T, I>(out, v), true) : false) || ...);
    }(std::make_index_sequence<meta.alts.size()>{});
  } else if constexpr (KeywordType<T>) {
    constexpr auto& meta = meta_of<T>;
    const auto idx = static_cast<std::size_t>(v.keyword);
    if (idx < meta.keywords.size()) {
      out += meta.keywords[idx];
    } else {
      out += k_unknown_variant;
      out += '(';
      vel::text::append_debug_quoted(out, v.text);
      out += ')';
    }
  } else if constexpr (NewtypeType<T>) {
    constexpr auto& meta = meta_of<T>;
    out += meta.name;
    out += '(';
    print_any(out, v.*(meta.member));
    out += ')';
  } else {
    static_assert(sizeof(T) == 0, "type without a printed form: declare it with json_meta");
  }
}

}  // namespace detail

// Appends the printed form of `v`.
template <class T>
void print_to(std::string& out, const T& v) {
  detail::print_any(out, v);
}

// The printed form of `v`.
template <class T>
std::string printed(const T& v) {
  std::string out;
  detail::print_any(out, v);
  return out;
}

}  // namespace vel::json
