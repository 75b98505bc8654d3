// A small protocol-buffer wire reader for tests: a message as its list of fields.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel::telemetry::testing {

struct PbField {
  std::uint32_t number = 0;
  int wire = 0;
  std::uint64_t number_value = 0;  // varint, fixed64 or fixed32
  std::string bytes;               // length-delimited
};

struct PbMessage {
  std::vector<PbField> fields;
  // Throws std::runtime_error on malformed input.
  static PbMessage parse(std::string_view data);

  std::vector<PbMessage> messages(std::uint32_t n) const;
  PbMessage message(std::uint32_t n) const;  // empty when absent
  std::string str(std::uint32_t n) const;
  std::optional<std::uint64_t> num(std::uint32_t n) const;
  double dbl(std::uint32_t n) const;
  bool has(std::uint32_t n) const;
};

// KeyValue list under field `n` as key -> value text (strings as they are, others in decimal,
// booleans as true/false).
std::map<std::string, std::string> pb_attributes(const PbMessage& m, std::uint32_t n);
// Lower-case hex of a bytes field.
std::string hex(std::string_view bytes);

}  // namespace vel::telemetry::testing
