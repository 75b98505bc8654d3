// Reading a parameter record from the parsed "arguments" of a request, its debug text and its
// published JSON Schema, through the record layer.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "json/record.hpp"
#include "json/read_value.hpp"
#include "json/schema.hpp"
#include "services/mcp_server/params.hpp"

namespace vel::service::mcp_params {

using Json = nlohmann::json;

template <class T>
using ReadResult = std::variant<T, std::string>;

// The record, or the reader's error text.
template <class T>
ReadResult<T> read_record(const Json& v) {
  T out{};
  if (auto e = vel::json::read_value(v, out)) return e->display();
  return out;
}

// `GetPouParams { pou_id: Some(5), name: None, otel: None }`
template <class T>
std::string debug_text(const T& r) {
  return vel::json::printed(r);
}

template <class T>
Json root_schema() {
  return vel::json::root_schema<T>();
}

}  // namespace vel::service::mcp_params
