// libFuzzer target: arbitrary bytes into the readers of nested records, from text and from the
// value nlohmann parses.  Whatever reads must write, read back and print to the same value; the
// measure of a JSON tree must refuse what the reader of one refuses, with the same error.  The
// record families of the type library have targets of their own (types/fuzz).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../tests/test_records.hpp"
#include "json/read_value.hpp"
#include "json/tree_cost.hpp"

namespace {

using namespace vel::json;
using namespace vel::json::testing;

// Whether the writer can express every value of `v` (it writes non-finite floats as null).
template <class T>
bool writable(const T&) {
  return true;
}
bool writable(const Scalars& s) { return std::isfinite(s.f32) && std::isfinite(s.f64); }

template <class T>
void check(std::string_view text) {
  T first{};
  if (read_text(text, first)) return;
  if (!writable(first)) return;
  const std::string written = to_json_text(first);
  T second{};
  if (auto e = read_text(written, second)) std::abort();  // the writer's text must read
  if (!(second == first)) std::abort();
  if (printed(second) != printed(first)) std::abort();
}

template <class T>
void check_value(std::string_view text) {
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return;
  T out{};
  (void)read_value(parsed, out);
  (void)printed(out);
}

// The measure of a tree and its reader refuse the same texts, with the same words at the same place.
void check_measure(std::string_view text) {
  nlohmann::json tree;
  const auto read = read_text(text, tree);
  std::size_t bytes = 0;
  const auto measured = measure_tree(text, bytes);
  if (read.has_value() != measured.has_value()) std::abort();
  if (read && read->display() != measured->display()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check<Bag>(text);
  check<Tree>(text);
  check<Shape>(text);
  check<Settings>(text);
  check<Scalars>(text);
  check_measure(text);
  if (size < 2048) {
    check_value<Bag>(text);
    check_value<Tree>(text);
  }
  return 0;
}
