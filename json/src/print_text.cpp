// Printed form of texts and of any-JSON values, and descriptions of parsed values.
#include <unicode/uchar.h>

#include <charconv>

#include "json/print.hpp"
#include "json/value_source.hpp"

namespace vel::json {

namespace {

void append_hex_escape(std::string& out, std::uint32_t cp) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, cp, 16);
  out += "\\u{";
  out.append(buf, r.ptr);
  out += '}';
}

}  // namespace

std::uint32_t decode_utf8(std::string_view text, std::size_t i, std::size_t& len) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i;
  const std::size_t left = text.size() - i;
  const unsigned char c = p[0];
  auto cont = [&](std::size_t k) { return k < left && (p[k] & 0xC0) == 0x80; };
  len = 1;
  if (c < 0x80) return c;
  if (c >= 0xC2 && c <= 0xDF && cont(1)) {
    len = 2;
    return ((c & 0x1Fu) << 6) | (p[1] & 0x3Fu);
  }
  if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2)) {
    const std::uint32_t cp = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
      len = 3;
      return cp;
    }
    return 0xFFFD;
  }
  if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3)) {
    const std::uint32_t cp =
        ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      len = 4;
      return cp;
    }
  }
  return 0xFFFD;
}

namespace {

bool needs_escape(std::uint32_t cp) {
  const auto c = static_cast<UChar32>(cp);
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    case U_SPACE_SEPARATOR:
      return cp != ' ';
    default:
      return u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND) != 0;
  }
}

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

void append_debug_string(std::string& out, std::string_view text) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
          if (c < 0x20 || c == 0x7F) append_hex_escape(out, c);
          else out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    std::size_t len = 1;
    const std::uint32_t cp = decode_utf8(text, i, len);
    if (needs_escape(cp)) append_hex_escape(out, cp);
    else if (cp == 0xFFFD && len == 1) out += "\xEF\xBF\xBD";
    else out.append(text.data() + i, len);
    i += len;
  }
  out += '"';
}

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
      append_debug_string(out, value.get_ref<const std::string&>());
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
        append_debug_string(out, k);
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
