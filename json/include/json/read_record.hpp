// The reader's rules for records (object and positional forms) and tuples, driven by the records'
// tables.  Part of the reader: include json/read.hpp.
#pragma once

#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "json/declare.hpp"
#include "json/error.hpp"
#include "json/key_table.hpp"
#include "json/read_scalar.hpp"
#include "json/text_source.hpp"

namespace vel::json::detail {

// Record texts: a plain record ("struct R") or a struct variant ("struct variant U::V").
struct RecordTexts {
  std::string_view union_name;  // empty for a plain record
  std::string_view name;
  std::string type_text() const {
    if (union_name.empty()) return struct_text(name);
    std::string s = "struct variant ";
    s += union_name;
    s += "::";
    s += name;
    return s;
  }
  std::string length_text(std::size_t n) const { return with_length(type_text(), n); }
};

template <class S, class T>
bool read_any(S& s, T& out);
template <class S, class T>
bool read_declared(S& s, T& out);

// A string value (read_any's rule for std::string), taken without a call where a record's text
// field is read: the most common value of a record.
template <class S>
[[gnu::always_inline]] inline bool read_string(S& s, std::string& out) {
  if (s.peek() != Tok::string) return s.fail_invalid_type("a string");
  return s.take_string(out);
}

// A member by read_any's rule; texts, booleans and integers, the most common, without a call.
template <class S, class M>
[[gnu::always_inline]] inline bool read_member(S& s, M& out) {
  if constexpr (std::is_same_v<M, std::string>) return read_string(s, out);
  else if constexpr (std::is_same_v<M, bool>) return read_bool(s, out);
  else if constexpr (std::is_integral_v<M>) return read_integer(s, out);
  else return read_any(s, out);
}

// A member read through a call, one for each type of member: the fields taken out of order.
template <class S, class M>
[[gnu::noinline]] bool read_member_call(S& s, M& out) {
  return read_member(s, out);
}

// Reads the value of field `index`.
template <class S, class T, class Meta>
bool read_field_at(S& s, const Meta& meta, int index, T& out) {
  bool ok = false;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (void)((static_cast<int>(I) == index ? (ok = read_member_call(s, out.*(std::get<I>(meta.fields).member)), true)
                                         : false) ||
           ...);
  }(std::make_index_sequence<Meta::size>{});
  return ok;
}

// Where a record's object stands while its members are read.
template <std::size_t N>
struct ObjectState {
  std::bitset<N == 0 ? 1 : N> seen;
  bool first = true;
  std::string_view key;
  std::size_t expected = 0;  // the field after the one found last
  int member = 0;            // next_member's answer not yet dealt with, when `pending`
  bool pending = false;
  bool failed = false;
};

// Field F, when the next member is its key as the text gives it (see read_record_object).
template <std::size_t F, class S, class T, class Meta>
[[gnu::always_inline]] inline bool read_in_order(S& s, const Meta& meta, T& out, ObjectState<Meta::size>& st) {
  constexpr auto& table = key_table_of<typename Meta::type>;
  st.member = s.next_member(st.first, st.key, &table.quoted[F]);
  if (st.member != 2) {
    st.pending = true;
    return false;
  }
  st.seen.set(F);
  st.expected = F + 1;
  if (!read_member(s, out.*(std::get<F>(meta.fields).member))) {
    st.failed = true;
    return false;
  }
  return true;
}

template <class S, class T, class Meta, std::size_t... I>
[[gnu::always_inline]] inline void read_all_in_order(S& s, const Meta& meta, T& out, ObjectState<Meta::size>& st,
                                                     std::index_sequence<I...>) {
  (void)(read_in_order<I>(s, meta, out, st) && ...);
}

template <class S, class T, class Meta>
bool read_record_object(S& s, const Meta& meta, const RecordTexts&, T& out) {
  constexpr std::size_t n = Meta::size;
  if (!s.begin_object()) return false;
  ObjectState<n> st;
  auto& seen = st.seen;
  auto& first = st.first;
  auto& key = st.key;
  auto& expected = st.expected;
  auto& r = st.member;
  constexpr auto& table = key_table_of<typename Meta::type>;
  // A source that can take the expected key at once (2) reads the fields given in declaration
  // order first, each where it is found; at the first other member (a key out of order, an
  // unknown key, the end of the object, an error) the loop below goes on from that member.
  if constexpr (requires(const scan::QuotedKey* q) { s.next_member(first, key, q); }) {
    read_all_in_order(s, meta, out, st, std::make_index_sequence<n>{});
    if (st.failed) return false;
  }
  for (;;) {
    // A source that can take the expected key at once does (2); any other key is looked up.
    if (st.pending) {
      st.pending = false;
    } else if constexpr (requires(const scan::QuotedKey* q) { s.next_member(first, key, q); }) {
      r = s.next_member(first, key, expected < n ? &table.quoted[expected] : nullptr);
    } else {
      r = s.next_member(first, key);
    }
    if (r < 0) return false;
    if (r == 0) break;
    const int idx = r == 2 ? static_cast<int>(expected) : table.find(key, expected);
    if (idx < 0) {
      if (!s.skip_value()) return false;
      continue;
    }
    expected = static_cast<std::size_t>(idx) + 1;
    if (seen.test(static_cast<std::size_t>(idx))) {
      std::string m = "duplicate field `";
      m += key;
      m += '`';
      return s.fail_at_key(std::move(m));
    }
    seen.set(static_cast<std::size_t>(idx));
    if (!read_field_at(s, meta, idx, out)) return false;
  }
  if (n > 0 && seen.all()) return true;
  bool ok = true;
  for_each_field(meta, [&](const auto& f, auto index) {
    if (!ok || seen.test(index)) return;
    if (f.presence == Presence::required) {
      std::string m = "missing field `";
      m += f.key;
      m += '`';
      ok = s.fail(std::move(m));
    } else if (f.presence == Presence::optional) {
      if constexpr (is_std_optional<typename std::remove_cvref_t<decltype(f)>::member_type>::value) {
        (out.*(f.member)).reset();
      }
    }
  });
  return ok;
}

template <class S, class T, class Meta>
bool read_record_array(S& s, const Meta& meta, const RecordTexts& texts, T& out) {
  if (!s.begin_array()) return false;
  bool first = true;
  bool ok = true;
  bool ended = false;
  std::size_t given = 0;
  for_each_field(meta, [&](const auto& f, auto index) {
    if (!ok) return;
    if (!ended) {
      const int r = s.next_element(first);
      if (r < 0) {
        ok = false;
        return;
      }
      if (r == 1) {
        ++given;
        ok = read_any(s, out.*(f.member));
        return;
      }
      ended = true;
    }
    if (!f.has_default()) {
      std::string m = "invalid length ";
      m += std::to_string(LengthCountsPosition<T> ? std::size_t{index} : given);
      m += ", expected ";
      m += texts.length_text(Meta::size);
      ok = s.fail(std::move(m));
    }
  });
  if (!ok) return false;
  if (!ended) {
    const int r = s.next_element(first);
    if (r < 0) return false;
    if (r == 1) return s.fail_trailing_elements();
  }
  return true;
}

template <class S, class T, class Meta>
bool read_record(S& s, const Meta& meta, const RecordTexts& texts, T& out) {
  switch (s.peek()) {
    case Tok::object: return read_record_object(s, meta, texts, out);
    case Tok::array: return read_record_array(s, meta, texts, out);
    default: return s.fail_invalid_type(texts.type_text());
  }
}

// A tuple: an array of exactly its elements.  `type_text` names it in errors ("a tuple of size
// 2", "tuple variant U::V"); `length_text` is the expectation of a short array.
template <class S, class Tuple>
bool read_tuple(S& s, Tuple& out, const std::string& type_text, const std::string& length_text) {
  if (s.peek() != Tok::array) return s.fail_invalid_type(type_text);
  if (!s.begin_array()) return false;
  bool first = true;
  bool ok = true;
  std::size_t given = 0;
  std::apply(
      [&](auto&... element) {
        auto one = [&](auto& e) {
          if (!ok) return;
          const int r = s.next_element(first);
          if (r < 0) {
            ok = false;
          } else if (r == 0) {
            ok = s.fail("invalid length " + std::to_string(given) + ", expected " + length_text);
          } else {
            ++given;
            ok = read_any(s, e);
          }
        };
        (one(element), ...);
      },
      out);
  if (!ok) return false;
  const int r = s.next_element(first);
  if (r < 0) return false;
  if (r == 1) return s.fail_trailing_elements();
  return true;
}

}  // namespace vel::json::detail
