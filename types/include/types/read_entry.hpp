// One line of velmaris-read's registration table: a type's name and, type-erased, how to read its
// JSON (and, where it has one, XML) form and print the result.
//
// Each family of records lists its types in its own read_entries.cpp, one line per type:
//
//   std::span<const ReadEntry> mqtt_read_entries() {
//     static constexpr ReadEntry entries[] = {
//         read_entry<Msg>("Msg"),
//         read_entry<mqtt::DataType>("mqtt::DataType"),
//     };
//     return entries;
//   }
//
// and velmaris-read's family list (service/src/velmaris_read/families.def) names that function
// once.  The name is the type's declared name; where two types share one, the export name
// (`MqttTamroLibrary`) or the module-qualified name (`mqtt::DataType`).
//
// read_entry<T> instantiates only the small wrapper below; the reading and printing it calls are
// those of T's family, so a family compiled once (extern templates) is not compiled again here.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "json/record.hpp"

namespace vel::types {

// The outcome of one read: the printed form on success, else the reader's error as displayed
// ("<message> at line L column C").
struct ReadOutcome {
  bool ok = false;
  std::string text;
};

using ReadFn = ReadOutcome (*)(std::string_view input);

struct ReadEntry {
  std::string_view name;
  ReadFn read_json = nullptr;
  ReadFn read_xml = nullptr;  // null: the type has no XML form
};

// Reads `input` as the JSON form of T (one value, white space around it) and prints it.
template <class T>
ReadOutcome read_json_printed(std::string_view input) {
  T value{};
  if (auto e = vel::json::read_text(input, value)) return {false, e->display()};
  ReadOutcome r{true, {}};
  vel::json::print_to(r.text, value);
  return r;
}

template <class T>
constexpr ReadEntry read_entry(std::string_view name) {
  return ReadEntry{name, &read_json_printed<T>, nullptr};
}

}  // namespace vel::types
