// Reading a parameter record from an already parsed JSON value, its debug text and its JSON
// Schema (draft 2020-12), all driven by the record's declaration table (params.hpp).
//
// Reading: an object is read by name, visiting its members in ascending byte order of the keys
// (so the error concerns the first wrong key in that order); keys that name no field are skipped;
// an array is read by position; anything else is refused.  The first refusal ends the reading.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>

#include "base/system_error.hpp"
#include "services/mcp_server/params.hpp"

namespace vel::service::mcp_params {

using Json = nlohmann::json;

// "null", "boolean `true`", "integer `42`", "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_value(const Json& v);
std::string invalid_type(const Json& v, std::string_view expected);

// Readers of the field kinds: an error text, or nothing when the value was stored.
std::optional<std::string> read_i64(const Json& v, std::optional<std::int64_t>& out);
std::optional<std::string> read_text(const Json& v, std::optional<std::string>& out);
std::optional<std::string> read_bool(const Json& v, std::optional<bool>& out);
std::optional<std::string> read_required_text(const Json& v, std::string& out);

template <class T>
using ReadResult = std::variant<T, std::string>;

template <class T>
ReadResult<T> read_record(const Json& v);

namespace detail {

template <class M>
std::optional<std::string> read_member(const Json& v, M& out) {
  if constexpr (std::is_same_v<M, std::optional<std::int64_t>>) {
    return read_i64(v, out);
  } else if constexpr (std::is_same_v<M, std::optional<std::string>>) {
    return read_text(v, out);
  } else if constexpr (std::is_same_v<M, std::optional<bool>>) {
    return read_bool(v, out);
  } else if constexpr (std::is_same_v<M, std::string>) {
    return read_required_text(v, out);
  } else {
    // An optional nested record.
    using Inner = typename M::value_type;
    if (v.is_null()) {
      out.reset();
      return std::nullopt;
    }
    if (!v.is_object() && !v.is_array())
      return invalid_type(v, "struct " + std::string(json_meta(tag<Inner>{}).name));
    auto r = read_record<Inner>(v);
    if (auto* e = std::get_if<std::string>(&r)) return *e;
    out = std::move(std::get<Inner>(r));
    return std::nullopt;
  }
}

std::string length_expected(std::string_view record, std::size_t n);

}  // namespace detail

template <class T>
ReadResult<T> read_record(const Json& v) {
  constexpr auto meta = json_meta(tag<T>{});
  constexpr std::size_t n = decltype(meta)::size;
  T out{};
  std::optional<std::string> err;
  if (v.is_object()) {
    bool seen[n > 0 ? n : 1] = {};
    for (auto it = v.begin(); it != v.end() && !err; ++it) {
      std::size_t i = 0;
      std::apply(
          [&](const auto&... f) {
            (void)((f.key == it.key() ? (err = seen[i] ? std::optional<std::string>(
                                                             "duplicate field `" + std::string(f.key) + "`")
                                                       : detail::read_member(it.value(), out.*(f.member)),
                                         seen[i] = true, true)
                                      : (++i, false)) ||
                   ...);
          },
          meta.fields);
    }
    if (!err) {
      std::size_t i = 0;
      std::apply(
          [&](const auto&... f) {
            (void)((!seen[i] && f.presence == Presence::required
                        ? (err = "missing field `" + std::string(f.key) + "`", true)
                        : (++i, false)) ||
                   ...);
          },
          meta.fields);
    }
  } else if (v.is_array()) {
    std::size_t i = 0;
    std::apply(
        [&](const auto&... f) {
          (void)((i >= v.size()
                      ? (err = "invalid length " + std::to_string(i) + ", expected " +
                               detail::length_expected(meta.name, n),
                         true)
                      : ((err = detail::read_member(v[i], out.*(f.member))), ++i, err.has_value())) ||
                 ...);
        },
        meta.fields);
    if (!err && v.size() > n)
      err = "invalid length " + std::to_string(v.size()) + ", expected fewer elements in array";
  } else {
    err = invalid_type(v, "struct " + std::string(meta.name));
  }
  if (err) return *err;
  return out;
}

// ---- debug text: `Name { field: Some(5), text: Some("a"), other: None }` ----

namespace detail {
template <class M>
void debug_value(std::string& s, const M& m);

template <class T>
std::string debug_record(const T& r) {
  constexpr auto meta = json_meta(tag<T>{});
  std::string s(meta.name);
  s += " { ";
  bool first = true;
  std::apply(
      [&](const auto&... f) {
        ((s += (first ? "" : ", "), first = false, s += f.key, s += ": ", debug_value(s, r.*(f.member))), ...);
      },
      meta.fields);
  s += " }";
  return s;
}

template <class M>
void debug_value(std::string& s, const M& m) {
  if constexpr (std::is_same_v<M, std::string>) {
    s += debug_quote(m);
  } else if constexpr (std::is_same_v<M, std::int64_t>) {
    s += std::to_string(m);
  } else if constexpr (std::is_same_v<M, bool>) {
    s += m ? "true" : "false";
  } else if constexpr (requires { typename M::value_type; m.has_value(); }) {
    if (!m) {
      s += "None";
    } else {
      s += "Some(";
      debug_value(s, *m);
      s += ")";
    }
  } else {
    s += debug_record(m);
  }
}
}  // namespace detail

template <class T>
std::string debug_text(const T& r) {
  return detail::debug_record(r);
}

// ---- JSON Schema ----

template <class T>
Json record_schema(Json& defs);

namespace detail {
template <class M>
Json property_schema(Json& defs, std::string_view description) {
  Json p = Json::object();
  if constexpr (std::is_same_v<M, std::optional<std::int64_t>>) {
    p["type"] = Json::array({"integer", "null"});
    p["format"] = "int64";
  } else if constexpr (std::is_same_v<M, std::optional<std::string>>) {
    p["type"] = Json::array({"string", "null"});
  } else if constexpr (std::is_same_v<M, std::optional<bool>>) {
    p["type"] = Json::array({"boolean", "null"});
  } else if constexpr (std::is_same_v<M, std::string>) {
    p["type"] = "string";
  } else {
    using Inner = typename M::value_type;
    std::string name(json_meta(tag<Inner>{}).name);
    if (!defs.contains(name)) defs[name] = record_schema<Inner>(defs);
    p["anyOf"] = Json::array({Json{{"$ref", "#/$defs/" + name}}, Json{{"type", "null"}}});
  }
  if (!description.empty()) p["description"] = std::string(description);
  return p;
}
}  // namespace detail

// The record schema: "type" "object", "properties" in declaration order, "required" when a field
// is required.  Nested records are added to `defs`.
template <class T>
Json record_schema(Json& defs) {
  constexpr auto meta = json_meta(tag<T>{});
  Json s = Json::object();
  s["type"] = "object";
  Json props = Json::object();
  std::apply(
      [&](const auto&... f) {
        ((props[std::string(f.key)] =
              detail::property_schema<typename std::decay_t<decltype(f)>::member_type>(defs, f.description),
          (f.presence == Presence::required ? (void)s["required"].push_back(std::string(f.key)) : (void)0)),
         ...);
      },
      meta.fields);
  s["properties"] = std::move(props);
  return s;
}

// The root schema: the record schema with "title", "$schema" and, when nested records occur, "$defs".
template <class T>
Json root_schema() {
  Json defs = Json::object();
  Json s = record_schema<T>(defs);
  s["title"] = std::string(json_meta(tag<T>{}).name);
  s["$schema"] = "https://json-schema.org/draft/2020-12/schema";
  if (!defs.empty()) s["$defs"] = std::move(defs);
  return s;
}

}  // namespace vel::service::mcp_params
