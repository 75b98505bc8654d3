// One walk over any JSON value of a source, for the reader of nlohmann's tree and for its measure
// (json/tree_cost.hpp): the walk makes the source's calls, so both check, refuse and place their
// errors alike, and hands what it reads to a sink, which builds the tree or adds up what building
// it would take.  Part of the reader: include json/read.hpp.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "json/text_source.hpp"

namespace vel::json::detail {

// One value of any kind from `s` into `out`, a place the sink made.  A sink gives:
//   Slot                   where a value goes (passed by value); Element, the value of an array's
//                          next element before it is pushed, and `slot(Element&)`, its place;
//   null(out), boolean(out, b), number(out, n);
//   string(s, out)         takes the string from `s` (false on the source's error);
//   array(out) -> A        before the bracket is taken, `push(A&, Element&)` after each element;
//   object(out) -> O       before the brace is taken, `member(O&, key) -> Slot` for each member.
// Nesting is bounded by the source: its begin_array and begin_object refuse past its limit, so the
// recursion is as deep as the source lets a value be.
template <class S, class Sink>
bool walk_tree(S& s, Sink& sink, typename Sink::Slot out) {
  switch (s.peek()) {
    case Tok::null:
      sink.null(out);
      return s.take_null();
    case Tok::true_:
    case Tok::false_: {
      bool b;
      if (!s.take_bool(b)) return false;
      sink.boolean(out, b);
      return true;
    }
    case Tok::number: {
      Number n;
      if (!s.take_number(n)) return false;
      sink.number(out, n);
      return true;
    }
    case Tok::string:
      return sink.string(s, out);
    case Tok::array: {
      auto elements = sink.array(out);
      if (!s.begin_array()) return false;
      bool first = true;
      for (;;) {
        const int r = s.next_element(first);
        if (r < 0) return false;
        if (r == 0) return true;
        typename Sink::Element element;
        if (!walk_tree(s, sink, sink.slot(element))) return false;
        sink.push(elements, element);
      }
    }
    case Tok::object: {
      auto members = sink.object(out);
      if (!s.begin_object()) return false;
      bool first = true;
      std::string_view key;
      for (;;) {
        const int r = s.next_member(first, key);
        if (r < 0) return false;
        if (r == 0) return true;
        if (!walk_tree(s, sink, sink.member(members, key))) return false;
      }
    }
    default:
      return s.fail_invalid_type("any valid JSON value");
  }
}

// The sink that builds nlohmann's value `J`: objects keep the last of repeated keys, integers are
// kept unsigned when not negative, signed when negative, and any other number as a float.
//
// Thread safety: none needed; one builder belongs to one read.
template <class J>
struct TreeBuilder {
  using Slot = J&;
  using Element = J;
  using Array = typename J::array_t*;
  using Object = typename J::object_t*;
  using String = typename J::string_t;

  static J& slot(J& element) { return element; }
  static void null(J& out) { out = nullptr; }
  static void boolean(J& out, bool b) { out = b; }
  static void number(J& out, const Number& n) {
    switch (n.kind) {
      case Number::unsigned_: out = n.u; break;
      case Number::signed_: out = n.i; break;
      default: out = n.f; break;
    }
  }
  template <class S>
  static bool string(S& s, J& out) {
    std::string text;
    if (!s.take_string(text)) return false;
    if constexpr (std::is_same_v<String, std::string>) {
      out = std::move(text);
    } else {  // a string of another allocator: a copy with the same room the read gave
      String own;
      own.reserve(text.capacity());
      own.assign(text.data(), text.size());
      out = std::move(own);
    }
    return true;
  }
  static Array array(J& out) {
    out = J::array();
    return &out.template get_ref<typename J::array_t&>();
  }
  static void push(Array elements, J& element) { elements->push_back(std::move(element)); }
  static Object object(J& out) {
    out = J::object();
    return &out.template get_ref<typename J::object_t&>();
  }
  static J& member(Object members, std::string_view key) { return (*members)[String(key)]; }
};

}  // namespace vel::json::detail
