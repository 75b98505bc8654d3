// JSON Schema (draft 2020-12) of declared records, for the MCP tool parameter records.
//
//   record schema   {"type": "object", "properties": {...}, "required": [...]}   ("required" only
//                   when a field is required; a field's description becomes "description")
//   optional X      X's schema with "null" added to its "type", or, for a nested record,
//                   {"anyOf": [{"$ref": "#/$defs/Name"}, {"type": "null"}]}
//   nested record   {"$ref": "#/$defs/Name"}, its schema once under "$defs"
//   integers        {"type": "integer", "format": "int64"} (unsigned: "uint64" and "minimum": 0)
//   root schema     the record schema plus "$schema", "title" (the record name) and "$defs"
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "json/declare.hpp"

namespace vel::json {

inline constexpr const char* k_schema_dialect = "https://json-schema.org/draft/2020-12/schema";

namespace detail {


template <class I>
constexpr const char* int_format() {
  if constexpr (std::is_same_v<I, std::uint8_t>) return "uint8";
  else if constexpr (std::is_same_v<I, std::uint16_t>) return "uint16";
  else if constexpr (std::is_same_v<I, std::uint32_t>) return "uint32";
  else if constexpr (std::is_same_v<I, std::uint64_t>) return "uint64";
  else if constexpr (std::is_same_v<I, std::int8_t>) return "int8";
  else if constexpr (std::is_same_v<I, std::int16_t>) return "int16";
  else if constexpr (std::is_same_v<I, std::int32_t>) return "int32";
  else return "int64";
}

template <class T>
nlohmann::json schema_any(nlohmann::json& defs);

template <class T>
nlohmann::json record_schema(nlohmann::json& defs) {
  constexpr auto& meta = meta_of<T>;
  nlohmann::json s = {{"type", "object"}};
  nlohmann::json props = nlohmann::json::object();
  nlohmann::json required = nlohmann::json::array();
  for_each_field(meta, [&](const auto& f, auto) {
    using M = typename std::remove_cvref_t<decltype(f)>::member_type;
    nlohmann::json p = schema_any<M>(defs);
    if (!f.description.empty()) p["description"] = std::string(f.description);
    props[std::string(f.key)] = std::move(p);
    if (f.presence == Presence::required) required.push_back(std::string(f.key));
  });
  s["properties"] = std::move(props);
  if (!required.empty()) s["required"] = std::move(required);
  return s;
}

template <class T>
nlohmann::json schema_any(nlohmann::json& defs) {
  if constexpr (std::is_same_v<T, bool>) {
    return {{"type", "boolean"}};
  } else if constexpr (std::is_same_v<T, std::string>) {
    return {{"type", "string"}};
  } else if constexpr (std::is_integral_v<T>) {
    nlohmann::json s = {{"type", "integer"}, {"format", int_format<T>()}};
    if constexpr (std::is_unsigned_v<T>) s["minimum"] = 0;
    return s;
  } else if constexpr (std::is_floating_point_v<T>) {
    return {{"type", "number"}, {"format", std::is_same_v<T, float> ? "float" : "double"}};
  } else if constexpr (is_std_optional<T>::value) {
    nlohmann::json inner = schema_any<typename T::value_type>(defs);
    auto t = inner.find("type");
    if (t != inner.end() && t->is_string()) {
      *t = nlohmann::json::array({*t, "null"});
      return inner;
    }
    return {{"anyOf", nlohmann::json::array({std::move(inner), {{"type", "null"}}})}};
  } else if constexpr (is_box<T>::value) {
    return schema_any<std::remove_cvref_t<decltype(*std::declval<const T&>().get_if())>>(defs);
  } else if constexpr (is_vector<T>::value) {
    return {{"type", "array"}, {"items", schema_any<typename T::value_type>(defs)}};
  } else if constexpr (is_string_map<T>::value) {
    return {{"type", "object"}, {"additionalProperties", schema_any<typename T::mapped_type>(defs)}};
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    return nlohmann::json::object();
  } else if constexpr (RecordType<T>) {
    const std::string name(meta_of<T>.name);
    if (!defs.contains(name)) {
      defs[name] = nullptr;  // registered first: a recursive record refers to itself
      defs[name] = record_schema<T>(defs);
    }
    return {{"$ref", "#/$defs/" + name}};
  } else if constexpr (EnumType<T>) {
    nlohmann::json names = nlohmann::json::array();
    for (const auto& e : meta_of<T>.entries) names.push_back(std::string(e.name));
    return {{"type", "string"}, {"enum", std::move(names)}};
  } else if constexpr (NewtypeType<T>) {
    return schema_any<typename std::remove_cvref_t<decltype(meta_of<T>)>::member_type>(defs);
  } else {
    static_assert(sizeof(T) == 0, "type without a schema");
  }
}

}  // namespace detail

// The schema of a record alone (nested records as "$ref"; their definitions are dropped).
template <class T>
  requires RecordType<T>
nlohmann::json record_schema() {
  nlohmann::json defs = nlohmann::json::object();
  return detail::record_schema<T>(defs);
}

// The root schema: the record schema plus "title", "$schema" and, when nested records occur,
// "$defs".
template <class T>
  requires RecordType<T>
nlohmann::json root_schema() {
  nlohmann::json defs = nlohmann::json::object();
  nlohmann::json s = detail::record_schema<T>(defs);
  if (!s.contains("title")) s["title"] = std::string(meta_of<T>.name);
  s["$schema"] = k_schema_dialect;
  if (!defs.empty()) s["$defs"] = std::move(defs);
  return s;
}

// The schema published as a tool's input schema: the root schema without "title" and
// "description".
template <class T>
  requires RecordType<T>
nlohmann::json input_schema() {
  nlohmann::json s = root_schema<T>();
  s.erase("title");
  s.erase("description");
  return s;
}

}  // namespace vel::json
