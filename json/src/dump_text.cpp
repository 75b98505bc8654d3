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

// Writes a value into one text.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}
  void write(const Json& value);

 private:
  // A large text (a tool's rows) is most of what is written: room for it and for the few bytes
  // that close the message, made before it is copied, so that it does not double the text's room.
  void room_for_large(std::size_t size) {
    if (size < kLargeText || out_.capacity() >= out_.size() + size + 2) return;
    out_.reserve(out_.size() + size + kClosingRoom);
  }

  std::string& out_;
};

void Writer::write(const Json& value) {
  std::string& out = out_;
  switch (value.type()) {
    case Json::value_t::null: out += "null"; return;
    case Json::value_t::boolean: out += value.get_ref<const bool&>() ? "true" : "false"; return;
    case Json::value_t::number_integer: append_integer(out, value.get_ref<const Json::number_integer_t&>()); return;
    case Json::value_t::number_unsigned: append_integer(out, value.get_ref<const Json::number_unsigned_t&>()); return;
    case Json::value_t::string: {
      const auto& s = value.get_ref<const std::string&>();
      room_for_large(s.size());
      if (!append_string(out, s)) append_nlohmann(out, value);
      return;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& e : value.get_ref<const Json::array_t&>()) {
        if (!first) out += ',';
        first = false;
        write(e);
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
        write(e);
      }
      out += '}';
      return;
    }
    case Json::value_t::binary: {
      const auto& b = value.get_binary();
      if (b.has_subtype() && b.subtype() == kEscapedString) {
        room_for_large(b.size());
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

}  // namespace

void append_compact(std::string& out, const Json& value) {
  Writer(out).write(value);
}

Json escaped_string(std::string_view escaped) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(escaped.data());
  return Json::binary(std::vector<std::uint8_t>(p, p + escaped.size()), kEscapedString);
}

std::size_t footprint(const Json& value) {
  constexpr std::size_t kBlock = 16;  // what the allocator adds to each block
  auto text = [](const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 + kBlock : 0; };
  switch (value.type()) {
    case Json::value_t::string: return sizeof(std::string) + kBlock + text(value.get_ref<const std::string&>());
    case Json::value_t::array: {
      const auto& a = value.get_ref<const Json::array_t&>();
      std::size_t n = sizeof(Json::array_t) + kBlock + (a.capacity() ? a.capacity() * sizeof(Json) + kBlock : 0);
      for (const auto& e : a) n += footprint(e);
      return n;
    }
    case Json::value_t::object: {
      const auto& o = value.get_ref<const Json::object_t&>();
      // A map node: its links and colour, the key and the value.
      constexpr std::size_t kNode = 4 * sizeof(void*) + sizeof(std::string) + sizeof(Json) + kBlock;
      std::size_t n = sizeof(Json::object_t) + kBlock;
      for (const auto& [k, e] : o) n += kNode + text(k) + footprint(e);
      return n;
    }
    case Json::value_t::binary: {
      const auto& b = value.get_binary();
      return sizeof(Json::binary_t) + kBlock + (b.capacity() ? b.capacity() + kBlock : 0);
    }
    default: return 0;
  }
}

std::string dump_compact(const Json& value) {
  std::string out;
  append_compact(out, value);
  return out;
}

}  // namespace vel::json
