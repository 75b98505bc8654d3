// Printed form of texts and of any-JSON values, and descriptions of parsed values.
#include <charconv>

#include "base/text.hpp"
#include "json/print.hpp"
#include "json/value_source.hpp"

namespace vel::json {

namespace {

void append_json_number(std::string& out, const nlohmann::json& v) {
  char buf[24];
  if (v.is_number_unsigned()) {
    auto r = std::to_chars(buf, buf + sizeof buf, v.get_ref<const nlohmann::json::number_unsigned_t&>());
    out.append(buf, r.ptr);
  } else if (v.is_number_integer()) {
    auto r = std::to_chars(buf, buf + sizeof buf, v.get_ref<const nlohmann::json::number_integer_t&>());
    out.append(buf, r.ptr);
  } else {
    append_float_json(out, v.get_ref<const nlohmann::json::number_float_t&>(), false);
  }
}

}  // namespace

void append_printed_json(std::string& out, const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      out += "Null";
      return;
    case nlohmann::json::value_t::boolean:
      out += value.get_ref<const bool&>() ? "Bool(true)" : "Bool(false)";
      return;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      out += "Number(";
      append_json_number(out, value);
      out += ')';
      return;
    case nlohmann::json::value_t::string:
      out += "String(";
      vel::text::append_debug_quoted(out, value.get_ref<const std::string&>());
      out += ')';
      return;
    case nlohmann::json::value_t::array: {
      out += "Array [";
      bool first = true;
      for (const auto& e : value) {
        if (!first) out += ", ";
        first = false;
        append_printed_json(out, e);
      }
      out += ']';
      return;
    }
    case nlohmann::json::value_t::object: {
      out += "Object {";
      bool first = true;
      for (const auto& [k, e] : value.get_ref<const nlohmann::json::object_t&>()) {
        if (!first) out += ", ";
        first = false;
        vel::text::append_debug_quoted(out, k);
        out += ": ";
        append_printed_json(out, e);
      }
      out += '}';
      return;
    }
    default:
      out += "Null";
      return;
  }
}

std::string describe_value(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return v.get_ref<const bool&>() ? "boolean `true`" : "boolean `false`";
    case nlohmann::json::value_t::number_unsigned:
      return describe_unsigned(v.get_ref<const nlohmann::json::number_unsigned_t&>());
    case nlohmann::json::value_t::number_integer:
      return describe_integer(v.get_ref<const nlohmann::json::number_integer_t&>());
    case nlohmann::json::value_t::number_float:
      return describe_float(v.get_ref<const nlohmann::json::number_float_t&>());
    case nlohmann::json::value_t::string: return describe_string(v.get_ref<const std::string&>());
    case nlohmann::json::value_t::array: return "sequence";
    case nlohmann::json::value_t::object: return "map";
    default: return "sequence";
  }
}

}  // namespace vel::json
