// The reading templates of the SVG XML form: attribute values into fields, elements into records,
// unions, markers and keywords, and a document's root (form.hpp says what each reads).
//
// Thread safety: see reader.hpp and tables.hpp.
#pragma once

#include <array>
#include <bitset>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "xml/de/deserializer.hpp"
#include "json/record.hpp"
#include "svg/xml/reader.hpp"
#include "svg/xml/tables.hpp"
#include "svg/xml/values.hpp"

namespace vel::types::svg::xml {

namespace de = vel::xml::de;

template <class T>
bool read_element(Reader& r, de::StartElement& start, T& out);

namespace detail {

// ---- reading values -----------------------------------------------------------------------------

// The outcome of reading an attribute value into a field that is not optional.
enum class Read : std::uint8_t { ok, not_held, failed };

template <class F>
Read read_number(Reader& r, F& out, const de::Attribute& a, const FieldForm& form) {
  const NumberValue n = parse_number(a.value, form.first_of_list);
  if (n.kind == NumberValue::Kind::number) {
    if constexpr (std::is_same_v<F, float>) out = to_float(n);
    else out = n.value;
    return Read::ok;
  }
  if (n.kind == NumberValue::Kind::out_of_range) {
    r.fail_value(a, "a number within the range of a 64-bit float");
    return Read::failed;
  }
  // A relative length, a keyword or no number at all: an optional field holds none of them.
  if (!form.required) return Read::not_held;
  if (is_relative(n.kind)) {
    out = static_cast<F>(r.viewports().resolve(n, form.axis));
    return Read::ok;
  }
  r.fail_value(a, "a number");
  return Read::failed;
}

template <class M>
Read read_value(Reader& r, M& out, de::Attribute& a, const FieldForm& form) {
  if constexpr (is_optional_member<M>) {
    const Read got = read_value(r, out.emplace(), a, form);
    if (got == Read::not_held) out.reset();
    return got == Read::failed ? Read::failed : Read::ok;
  } else if constexpr (std::is_same_v<M, std::string>) {
    out = std::move(a.value);
    return Read::ok;
  } else if constexpr (std::is_same_v<M, bool>) {
    const auto b = parse_bool(a.value);
    if (!b) {
      r.fail_value(a, "`true` or `false`");
      return Read::failed;
    }
    out = *b;
    return Read::ok;
  } else if constexpr (std::is_floating_point_v<M>) {
    return read_number(r, out, a, form);
  } else if constexpr (std::is_integral_v<M>) {
    const auto v = parse_integer(a.value, std::numeric_limits<M>::min(), std::numeric_limits<M>::max());
    if (!v) {
      // No number at all: an optional field holds none, as a real number field does.
      const NumberValue::Kind kind = parse_number(a.value).kind;
      if (!form.required && kind != NumberValue::Kind::number && kind != NumberValue::Kind::out_of_range)
        return Read::not_held;
      r.fail_value(a, "an integer");
      return Read::failed;
    }
    out = static_cast<M>(*v);
    return Read::ok;
  } else if constexpr (json::is_vector<M>::value) {
    out = split_list(a.value);
    return Read::ok;
  } else if constexpr (json::KeywordType<M>) {
    const auto& spellings = keyword_spellings<M>();
    for (std::size_t i = 0; i < spellings.size(); ++i) {
      if (spellings[i] == a.value) {
        out.keyword = static_cast<decltype(out.keyword)>(i);
        out.text.clear();
        return Read::ok;
      }
    }
    out.keyword = decltype(out.keyword)::unknown;
    out.text = std::move(a.value);
    return Read::ok;
  } else if constexpr (json::RecordType<M>) {
    out = M{};  // a marker or an event attribute: present, holding nothing of the value
    return Read::ok;
  } else {
    static_assert(sizeof(M) == 0, "attribute type without an XML reading");
  }
}

template <class T, std::size_t I>
bool read_attribute_at(Reader& r, T& out, de::Attribute& a, const FieldForm& form) {
  if constexpr (role_of<T, I>() == Role::attribute) {
    return read_value(r, out.*(std::get<I>(json::meta_of<T>.fields).member), a, form) != Read::failed;
  } else {
    return true;
  }
}

// ---- reading elements ----------------------------------------------------------------------------

template <class U, std::size_t I>
bool read_variant_at(Reader& r, de::StartElement& s, U& u) {
  using V = std::variant_alternative_t<I, typename U::variant_type>;
  if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, json::Unit>) {
    return r.skip_element();  // __Unknown__ has no element
  } else {
    return read_element(r, s, u.as_variant().template emplace<I>());
  }
}

template <class U>
bool read_variant(Reader& r, de::StartElement& s, U& u, int variant) {
  using Fn = bool (*)(Reader&, de::StartElement&, U&);
  static constexpr auto table = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Fn, sizeof...(I)>{&read_variant_at<U, I>...};
  }(std::make_index_sequence<std::variant_size_v<typename U::variant_type>>{});
  return table[static_cast<std::size_t>(variant)](r, s, u);
}

template <class U>
void set_unknown(U& u) {
  constexpr std::size_t last = std::variant_size_v<typename U::variant_type> - 1;
  static_assert(std::is_same_v<std::variant_alternative_t<last, typename U::variant_type>, std::string>,
                "a union's last variant is __Unknown__ with a text");
  u.as_variant().template emplace<last>();
}

// What a required record-typed field holds when its element is absent: what an empty element of
// it reads as (its required unions hold __Unknown__, its required records the same, in turn).
template <class T>
void init_absent(T& v) {
  json::for_each_field(json::meta_of<T>, [&](const auto& f, auto index) {
    constexpr std::size_t I = decltype(index)::value;
    constexpr Role role = role_of<T, I>();
    if constexpr (!is_optional_member<member_t<T, I>>) {
      if constexpr (role == Role::choice) set_unknown(v.*(f.member));
      else if constexpr (role == Role::element) init_absent(v.*(f.member));
    }
  });
}

// Reads child element `s` into field I; false with a failure recorded.
template <class T, std::size_t I>
bool read_child_at(Reader& r, T& out, de::StartElement& s, int variant) {
  constexpr Role role = role_of<T, I>();
  auto& member = out.*(std::get<I>(json::meta_of<T>.fields).member);
  using Member = member_t<T, I>;
  if constexpr (role == Role::element) {
    if constexpr (is_optional_member<Member>) return read_element(r, s, member.emplace());
    else return read_element(r, s, member);
  } else if constexpr (role == Role::choice) {
    if constexpr (is_optional_member<Member>) return read_variant(r, s, member.emplace(), variant);
    else return read_variant(r, s, member, variant);
  } else if constexpr (role == Role::choices) {
    return read_variant(r, s, member.emplace_back(), variant);
  } else {
    return r.skip_element();
  }
}

// The value of the optional member `member` of `out`, or null when it holds none.
template <class T, class V>
const V* held(const T& out, std::optional<V> T::*member) {
  return out.*member ? &*(out.*member) : nullptr;
}

template <class T>
bool read_record(Reader& r, de::StartElement& s, T& out) {
  constexpr auto& meta = json::meta_of<T>;
  constexpr std::size_t n = meta.size;
  const RecordForm& form = record_form<T>();
  using AttributeFn = bool (*)(Reader&, T&, de::Attribute&, const FieldForm&);
  using ChildFn = bool (*)(Reader&, T&, de::StartElement&, int);
  static constexpr auto attribute_fns = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<AttributeFn, sizeof...(I)>{&read_attribute_at<T, I>...};
  }(std::make_index_sequence<n>{});
  static constexpr auto child_fns = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<ChildFn, sizeof...(I)>{&read_child_at<T, I>...};
  }(std::make_index_sequence<n>{});

  std::bitset<n == 0 ? 1 : n> seen;
  for (de::Attribute& a : s.attributes) {
    const int i = form.find_attribute(r.attribute_ns(a.name), a.name.local_name);
    if (i < 0) continue;
    seen.set(static_cast<std::size_t>(i));
    if (!attribute_fns[static_cast<std::size_t>(i)](r, out, a, form.fields[static_cast<std::size_t>(i)]))
      return false;
  }
  for (std::uint16_t i : form.required_attributes) {
    if (seen.test(i)) continue;
    const FieldForm& field = form.fields[i];
    if (!field.absent) return r.fail_missing(s, field, form);
    const std::string_view value = field.absent->from == Absent::From::style_language
                                       ? r.style_language(field.absent->value)
                                       : field.absent->value;
    de::Attribute given(de::QName(field.name.local), std::string(value));
    if (!attribute_fns[i](r, out, given, field)) return false;
  }

  // The viewport and the style language the record sets for what it holds (field_rules.hpp).
  constexpr ViewportFields<T> viewport = viewport_fields<T>();
  if constexpr (viewport.view_box != nullptr) {
    const auto size = [&](std::optional<float> T::*member) { return member ? out.*member : std::nullopt; };
    r.viewports().push(size(viewport.width), size(viewport.height), held(out, viewport.view_box));
  }
  constexpr auto style_language = style_language_field<T>();
  if constexpr (style_language != nullptr) r.push_style_language(held(out, style_language));

  std::string* text = nullptr;
  if constexpr (n > 0) {
    json::for_each_field(meta, [&](const auto& f, auto index) {
      constexpr std::size_t I = decltype(index)::value;
      if constexpr (role_of<T, I>() == Role::text) {
        auto& member = out.*(f.member);
        if constexpr (is_optional_member<member_t<T, I>>) text = &member.emplace();
        else text = &member;
      }
    });
  }
  // The start element may stand where the reader holds it, which the next event reuses: its name
  // is kept for the check of the end tag.
  const de::QName name = std::move(s.name);
  bool ok = true;
  std::bitset<n == 0 ? 1 : n> filled;
  for (;;) {
    auto peeked = r.de().peek();
    if (!peeked) {
      ok = r.fail_reader(peeked.error());
      break;
    }
    if (const auto* child = std::get_if<de::StartElement>(*peeked)) {
      const auto [first, last] = form.find_children(r.element_ns(child->name), child->name.local_name);
      // The child is read where the reader holds it, which takes its attribute list back.
      auto event = r.de().next_in_place();
      if (!event) {
        ok = r.fail_reader(event.error());
        break;
      }
      de::StartElement& start = std::get<de::StartElement>(**event);
      const ChildEntry* target = nullptr;
      for (const ChildEntry* e = first; e != last && !target; ++e) {
        const Role role = form.fields[e->field].role;
        if (role == Role::choices || !filled.test(e->field)) target = e;
      }
      if (!target) {
        ok = r.skip_element();
      } else {
        filled.set(target->field);
        ok = child_fns[target->field](r, out, start, target->variant);
      }
      if (!ok) break;
    } else if (std::holds_alternative<de::EndElement>(**peeked)) {
      if (auto end = r.de().expect_end_element(name); !end) ok = r.fail_reader(end.error());
      break;
    } else if (std::holds_alternative<de::EndDocument>(**peeked)) {
      ok = r.fail(Fault::structure, "Unexpected EOF");
      break;
    } else {
      auto event = r.de().next_in_place();
      if (!event) {
        ok = r.fail_reader(event.error());
        break;
      }
      if (text) {
        if (const auto* c = std::get_if<de::Characters>(*event)) *text += c->text;
      }
    }
  }
  if constexpr (viewport.view_box != nullptr) r.viewports().pop();
  if constexpr (style_language != nullptr) r.pop_style_language();
  if (!ok) return false;

  // Text fields that met no character data are empty; required single unions without a child
  // hold __Unknown__.
  json::for_each_field(meta, [&](const auto& f, auto index) {
    constexpr std::size_t I = decltype(index)::value;
    constexpr Role role = role_of<T, I>();
    using Member = member_t<T, I>;
    if constexpr (role == Role::text && is_optional_member<Member>) {
      auto& member = out.*(f.member);
      if (member && member->empty()) member.reset();
    } else if constexpr (role == Role::choice && !is_optional_member<Member>) {
      if (!filled.test(I)) set_unknown(out.*(f.member));
    } else if constexpr (role == Role::element && !is_optional_member<Member>) {
      if (!filled.test(I)) init_absent(out.*(f.member));
    }
  });
  return true;
}

template <class U>
bool read_union(Reader& r, de::StartElement& s, U& out) {
  const UnionForm& form = union_form<U>();
  const int v = form.find_variant(r.element_ns(s.name), s.name.local_name);
  if (v < 0) return r.fail(Fault::unexpected_element, "unexpected element <" + s.name.written() + ">");
  return read_variant(r, s, out, v);
}

template <class K>
bool read_keyword_element(Reader& r, K& out) {
  std::string text;
  if (!r.read_text_content(&text)) return false;
  de::Attribute a;
  a.value = std::move(text);
  return read_value(r, out, a, FieldForm{}) != Read::failed;
}

template <class T>
bool read_declared(Reader& r, de::StartElement& s, T& out) {
  if constexpr (is_marker<T>) {
    return r.skip_element();
  } else if constexpr (json::RecordType<T>) {
    return read_record(r, s, out);
  } else if constexpr (json::UnionType<T>) {
    return read_union(r, s, out);
  } else if constexpr (json::KeywordType<T>) {
    return read_keyword_element(r, out);
  } else {
    static_assert(sizeof(T) == 0, "type without an XML form");
  }
}

}  // namespace detail

template <class T>
bool read_element(Reader& r, de::StartElement& start, T& out) {
  if constexpr (json::is_box<T>::value) {
    return read_element(r, start, out.get());
  } else if constexpr (requires { vel_xml_read(r, start, out, json::tag<T>{}); }) {
    return vel_xml_read(r, start, out, json::tag<T>{});
  } else {
    return detail::read_declared(r, start, out);
  }
}

// Reads one T as the root element of the deserializer's document, and the rest of the document
// (which holds nothing more than whitespace, comments and processing instructions).  On failure
// the Failure of `r` says why.
template <class T>
bool read_document(Reader& r, T& out) {
  auto event = r.de().next_event();
  if (!event) return r.fail_reader(event.error());
  auto* root = std::get_if<de::StartElement>(&*event);
  if (!root) return r.fail(Fault::structure, "the document holds no element");
  r.begin_document(*root);
  const Ns ns = r.element_ns(root->name);
  if constexpr (json::UnionType<T>) {
    if (ns != Ns::svg && ns != Ns::sodipodi)
      return r.fail(Fault::wrong_namespace, "element <" + root->name.written() + "> is not in the SVG namespace");
  } else {
    const XmlName& expected = detail::type_element<T>().first;
    if (root->name.local_name == expected.local && ns != expected.ns)
      return r.fail(Fault::wrong_namespace, "element <" + root->name.written() + "> is not in the namespace " +
                                                std::string(uri_of(expected.ns)));
    if (root->name.local_name != expected.local)
      return r.fail(Fault::unexpected_element,
                    "unexpected element <" + root->name.written() + ">, expected <" + expected.written() + ">");
  }
  if (!read_element(r, *root, out)) return false;
  r.de().recycle(std::move(*event));
  // The document ends with its root: a tail other than whitespace, comments and processing
  // instructions refuses it.
  if (auto end = r.de().expect_end_document(); !end) return r.fail_reader(end.error());
  return true;
}

// Reads one T as the root element of the deserializer's document; on failure `failure` says why.
template <class T>
bool read_document(de::Deserializer& de, T& out, Failure& failure) {
  Reader r(de);
  if (read_document(r, out)) return true;
  failure = *r.failure();
  return false;
}

// T::deserialize: one T from the deserializer's document, or the failure's positioned text.
template <class T>
Result<T> deserialize(de::Deserializer& de) {
  Reader r(de);
  T out{};
  if (!read_document(r, out)) return Error(r.failure()->text);
  return out;
}

}  // namespace vel::types::svg::xml
