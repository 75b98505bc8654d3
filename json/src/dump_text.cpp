// The compact text of any nlohmann::json value (see dump.hpp).
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "json/dump.hpp"
#include "json/write.hpp"

namespace vel::json {
namespace {

using Json = nlohmann::json;

// The binary subtype that marks an escaped string.
constexpr std::uint64_t kEscapedString = 0x6573;
// An escaped string this large gets room of its own in the text, with `kClosingRoom` after it.
constexpr std::size_t kLargeText = 64 * 1024;
constexpr std::size_t kClosingRoom = 256;

// Appends `text` as a quoted, escaped string; false (and nothing appended) when the text is not
// valid UTF-8, which nlohmann writes with replacement characters.
bool append_string(std::string& out, std::string_view text) {
  if (!text::is_valid_utf8(text)) return false;
  append_json_string(out, text);
  return true;
}

void append_nlohmann(std::string& out, const Json& value) {
  out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void append_text(std::string& out, const std::string& text) {
  if (!append_string(out, text)) append_nlohmann(out, Json(text));
}

template <class Int>
void append_integer(std::string& out, Int v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

}  // namespace

void append_compact(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: out += "null"; return;
    case Json::value_t::boolean: out += value.get_ref<const bool&>() ? "true" : "false"; return;
    case Json::value_t::number_integer: append_integer(out, value.get_ref<const Json::number_integer_t&>()); return;
    case Json::value_t::number_unsigned: append_integer(out, value.get_ref<const Json::number_unsigned_t&>()); return;
    case Json::value_t::string: {
      const auto& s = value.get_ref<const std::string&>();
      if (!append_string(out, s)) append_nlohmann(out, value);
      return;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& e : value.get_ref<const Json::array_t&>()) {
        if (!first) out += ',';
        first = false;
        append_compact(out, e);
      }
      out += ']';
      return;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [k, e] : value.get_ref<const Json::object_t&>()) {
        if (!first) out += ',';
        first = false;
        append_text(out, k);
        out += ':';
        append_compact(out, e);
      }
      out += '}';
      return;
    }
    case Json::value_t::binary: {
      const auto& b = value.get_binary();
      if (b.has_subtype() && b.subtype() == kEscapedString) {
        // A large text (a tool's rows) is most of what is written: room for it and for the few
        // bytes that close the message, so that they do not double the text's room.
        if (b.size() >= kLargeText && out.capacity() < out.size() + b.size() + 2)
          out.reserve(out.size() + b.size() + kClosingRoom);
        out += '"';
        out.append(reinterpret_cast<const char*>(b.data()), b.size());
        out += '"';
        return;
      }
      append_nlohmann(out, value);
      return;
    }
    default:  // floating point, discarded
      append_nlohmann(out, value);
      return;
  }
}

Json escaped_string(std::string_view escaped) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(escaped.data());
  return Json::binary(std::vector<std::uint8_t>(p, p + escaped.size()), kEscapedString);
}

std::string dump_compact(const Json& value) {
  std::string out;
  append_compact(out, value);
  return out;
}

}  // namespace vel::json
