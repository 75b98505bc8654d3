// The compact JSON writer's texts and any-JSON values.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>

#include "json/write.hpp"

namespace vel::json {

namespace {

// The bytes a character adds when escaped: 1 for the two-character escapes, 5 for \u00XX.
constexpr std::array<std::uint8_t, 256> kEscapeExtra = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = 5;
  for (unsigned char c : {'"', '\\', '\b', '\f', '\n', '\r', '\t'}) t[c] = 1;
  return t;
}();

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  // One pass to size the output, one to write it: no growth and no append per escape.
  std::size_t extra = 0;
  for (char ch : text) extra += kEscapeExtra[static_cast<unsigned char>(ch)];
  const std::size_t at = out.size();
  out.resize(at + text.size() + extra + 2);
  char* p = out.data() + at;
  *p++ = '"';
  if (extra == 0) {
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    p += text.size();
  } else {
    for (char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      if (kEscapeExtra[c] == 0) {
        *p++ = ch;
        continue;
      }
      *p++ = '\\';
      switch (c) {
        case '"': *p++ = '"'; break;
        case '\\': *p++ = '\\'; break;
        case '\b': *p++ = 'b'; break;
        case '\f': *p++ = 'f'; break;
        case '\n': *p++ = 'n'; break;
        case '\r': *p++ = 'r'; break;
        case '\t': *p++ = 't'; break;
        default:
          *p++ = 'u';
          *p++ = '0';
          *p++ = '0';
          *p++ = hex[c >> 4];
          *p++ = hex[c & 0xF];
      }
    }
  }
  *p = '"';
}

void append_json_value(std::string& out, const nlohmann::json& value) {
  char buf[24];
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      out += value.get_ref<const bool&>() ? "true" : "false";
      return;
    case nlohmann::json::value_t::number_unsigned: {
      auto r = std::to_chars(buf, buf + sizeof buf, value.get_ref<const nlohmann::json::number_unsigned_t&>());
      out.append(buf, r.ptr);
      return;
    }
    case nlohmann::json::value_t::number_integer: {
      auto r = std::to_chars(buf, buf + sizeof buf, value.get_ref<const nlohmann::json::number_integer_t&>());
      out.append(buf, r.ptr);
      return;
    }
    case nlohmann::json::value_t::number_float:
      append_float_json(out, value.get_ref<const nlohmann::json::number_float_t&>(), false);
      return;
    case nlohmann::json::value_t::string:
      append_json_string(out, value.get_ref<const std::string&>());
      return;
    case nlohmann::json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& e : value) {
        if (!first) out += ',';
        first = false;
        append_json_value(out, e);
      }
      out += ']';
      return;
    }
    case nlohmann::json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [k, e] : value.get_ref<const nlohmann::json::object_t&>()) {
        if (!first) out += ',';
        first = false;
        append_json_string(out, k);
        out += ':';
        append_json_value(out, e);
      }
      out += '}';
      return;
    }
    default:
      out += "null";
      return;
  }
}

}  // namespace vel::json
