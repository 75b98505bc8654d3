#include "json/tree_cost.hpp"

#include <nlohmann/json.hpp>

#include "json/text_source.hpp"

namespace vel::json {

namespace {

using Costs = TreeCosts<nlohmann::json>;

// One value, as detail::read_json_tree reads it, without building it: the same calls on the
// source, so the same checks and the same first error.  Nesting is bounded by the source.
bool measure(TextSource& s, std::size_t& bytes) {
  switch (s.peek()) {
    case Tok::null:
      return s.take_null();
    case Tok::true_:
    case Tok::false_: {
      bool b;
      return s.take_bool(b);
    }
    case Tok::number: {
      Number n;
      return s.take_number(n);
    }
    case Tok::string: {
      std::string_view text;
      if (!s.take_key(text)) return false;
      bytes += Costs::string(Costs::read_capacity(text.size()));
      return true;
    }
    case Tok::array: {
      bytes += Costs::array();
      if (!s.begin_array()) return false;
      bool first = true;
      std::size_t count = 0;
      for (;;) {
        const int r = s.next_element(first);
        if (r < 0) return false;
        if (r == 0) break;
        if (!measure(s, bytes)) return false;
        ++count;
      }
      bytes += Costs::elements(Costs::pushed_capacity(count));
      return true;
    }
    case Tok::object: {
      bytes += Costs::object();
      if (!s.begin_object()) return false;
      bool first = true;
      std::string_view key;
      for (;;) {
        const int r = s.next_member(first, key);
        if (r < 0) return false;
        if (r == 0) return true;
        bytes += Costs::member(key.size());
        if (!measure(s, bytes)) return false;
      }
    }
    default:
      return s.fail_invalid_type("any valid JSON value");
  }
}

}  // namespace

std::optional<ReadError> measure_tree(std::string_view text, std::size_t& bytes) {
  bytes = 0;
  TextSource s(text);
  if (measure(s, bytes) && s.finish()) return std::nullopt;
  return s.error();
}

}  // namespace vel::json
