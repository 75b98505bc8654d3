/*
 * Decodes protocol-buffer wire bytes into a flat list of fields without a schema, so that tests
 * can look into a payload by field number. Parsing goes one level deep: a nested message stays raw
 * bytes until a lookup asks for it and runs the parser again on those bytes, so a malformed inner
 * message throws only then. Lookups go through the list in wire order and tell byte fields from
 * numeric ones by wire type alone, so the caller must know what a field number means.
 */
#include "protobuf_reader.hpp"

#include <bit>
#include <cstdio>
#include <stdexcept>

namespace vel::telemetry::testing {

PbMessage PbMessage::parse(std::string_view d) {
  PbMessage m;
  std::size_t i = 0;
  auto varint = [&]() {
    std::uint64_t v = 0;
    int shift = 0;
    for (;;) {
      if (i >= d.size() || shift > 63) throw std::runtime_error("truncated varint");
      auto b = static_cast<std::uint8_t>(d[i++]);
      // Seven-bit groups arrive lowest first: 0xAC 0x02 gives 0x2C | (2 << 7) = 300. The shift
      // runs from 0 to 63, which allows ten bytes at most.
      v |= std::uint64_t(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
      shift += 7;
    }
  };
  while (i < d.size()) {
    std::uint64_t key = varint();
    PbField f;
    // The low three bits hold the wire type and the rest the number: key 0x0A is field 1, wire
    // type 2.
    f.number = static_cast<std::uint32_t>(key >> 3);
    f.wire = static_cast<int>(key & 7);
    switch (f.wire) {
      case 0: f.number_value = varint(); break;
      case 1:
        if (i + 8 > d.size()) throw std::runtime_error("truncated fixed64");
        // Fixed-width values are little-endian on the wire; shifting byte by byte gives the same
        // result on any host.
        for (int k = 0; k < 8; ++k) f.number_value |= std::uint64_t(static_cast<std::uint8_t>(d[i + k])) << (8 * k);
        i += 8;
        break;
      case 5:
        if (i + 4 > d.size()) throw std::runtime_error("truncated fixed32");
        for (int k = 0; k < 4; ++k) f.number_value |= std::uint64_t(static_cast<std::uint8_t>(d[i + k])) << (8 * k);
        i += 4;
        break;
      case 2: {
        std::uint64_t len = varint();
        if (i + len > d.size()) throw std::runtime_error("truncated bytes");
        f.bytes = std::string(d.substr(i, len));
        i += len;
        break;
      }
      default: throw std::runtime_error("bad wire type");
    }
    m.fields.push_back(std::move(f));
  }
  return m;
}

std::vector<PbMessage> PbMessage::messages(std::uint32_t n) const {
  std::vector<PbMessage> out;
  for (const auto& f : fields)
    if (f.number == n && f.wire == 2) out.push_back(parse(f.bytes));
  return out;
}

// Takes the first match; an absent field and an empty message look alike here, and has() tells
// them apart.
PbMessage PbMessage::message(std::uint32_t n) const {
  for (const auto& f : fields)
    if (f.number == n && f.wire == 2) return parse(f.bytes);
  return {};
}

std::string PbMessage::str(std::uint32_t n) const {
  for (const auto& f : fields)
    if (f.number == n && f.wire == 2) return f.bytes;
  return {};
}

std::optional<std::uint64_t> PbMessage::num(std::uint32_t n) const {
  for (const auto& f : fields)
    if (f.number == n && f.wire != 2) return f.number_value;
  return std::nullopt;
}

// Reinterprets the 64 bits, so it suits fixed64 fields; a varint 1 would not come out as 1.0. An
// absent field reads as 0.0.
double PbMessage::dbl(std::uint32_t n) const { return std::bit_cast<double>(num(n).value_or(0)); }

bool PbMessage::has(std::uint32_t n) const {
  for (const auto& f : fields)
    if (f.number == n) return true;
  return false;
}

std::map<std::string, std::string> pb_attributes(const PbMessage& m, std::uint32_t n) {
  std::map<std::string, std::string> out;
  for (const auto& kv : m.messages(n)) {
    PbMessage v = kv.message(2);
    std::string text;
    if (v.has(1)) text = v.str(1);
    else if (v.has(2)) text = *v.num(2) ? "true" : "false";
    else if (v.has(3)) text = std::to_string(static_cast<std::int64_t>(*v.num(3)));
    else if (v.has(4)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%g", v.dbl(4));
      text = buf;
    }
    // A repeated key keeps its last value, and a value of none of the four kinds becomes empty
    // text.
    out[kv.str(1)] = text;
  }
  return out;
}

std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace vel::telemetry::testing
