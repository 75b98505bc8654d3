// The tables of the SVG XML form: the role and XML name of each field of a record, the names of a
// union's variants, and the templates that make them from the declarations (json/compact.hpp) and
// the names and rules (svg/xml/names.hpp, svg/xml/absent_values.hpp, svg/xml/field_rules.hpp),
// once per type.
//
// Thread safety: the tables of each type are made once, on first use, under the language's
// guarantee for local statics, and only read after.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/record.hpp"
#include "svg/xml/absent_values.hpp"
#include "svg/xml/field_rules.hpp"
#include "types/svg/xml/extern.hpp"
#include "svg/xml/names.hpp"

namespace vel::types::svg::xml {

// The role of a field in the XML form.
enum class Role : std::uint8_t {
  none,       // no XML form (a doubled-name slot)
  attribute,  // an attribute
  text,       // the character data of the element
  element,    // a child element (a record-typed field)
  choice,     // one child element of the union's variants
  choices,    // every child element of the union's variants, in order
};

// The XML form of one field of a record, made once per record type.
struct FieldForm {
  Role role = Role::none;
  XmlName name;              // attribute or element
  std::string written;       // the name as written in a drawing
  bool required = false;     // the field is not optional, nor a list
  std::optional<Absent> absent;  // a required attribute's value when it is absent
  bool first_of_list = false;
  Axis axis = Axis::other;
};

// A child element that a record or union can hold: its name, the field that holds it and, for a
// union, the variant.
struct ChildEntry {
  Ns ns = Ns::svg;
  std::string local;
  std::uint16_t field = 0;
  std::int16_t variant = -1;  // -1: the record-typed field itself
};

struct AttributeEntry {
  Ns ns = Ns::none;
  std::string local;
  std::uint16_t field = 0;
};

// Where each run of names of one namespace and one length begins in a table sorted by name
// (namespace, then length, then text): a lookup scans the one run its name can stand in, a few
// entries at most.  Names of kLengths - 1 bytes or more share their namespace's last run.
struct NameIndex {
  static constexpr std::size_t kLengths = 32;
  std::vector<std::uint16_t> starts;  // by run, and the table's size at the end

  static std::size_t run(Ns ns, std::size_t size) {
    return static_cast<std::size_t>(ns) * kLengths + (size < kLengths ? size : kLengths - 1);
  }
};

struct RecordForm {
  std::vector<FieldForm> fields;            // by field index
  std::vector<AttributeEntry> attributes;   // sorted by name
  std::vector<ChildEntry> children;         // sorted by name, record fields before unions
  std::vector<std::uint16_t> required_attributes;
  NameIndex attribute_index;
  NameIndex child_index;

  // The field of an attribute, or -1.
  int find_attribute(Ns ns, std::string_view local) const;
  // The entries of a child element's name, in order of preference (may be empty).
  std::pair<const ChildEntry*, const ChildEntry*> find_children(Ns ns, std::string_view local) const;
  void sort();
};

struct UnionForm {
  std::vector<ChildEntry> variants;  // sorted by name; `field` unused
  std::vector<XmlName> names;        // by variant index (empty for __Unknown__)
  std::vector<std::string> written;  // by variant index
  int unknown = -1;                  // the __Unknown__ variant
  NameIndex variant_index;

  int find_variant(Ns ns, std::string_view local) const;
  void sort();
};

// The names a type's reader goes by: a record's form or a union's, null for the other kinds
// (markers and keywords).  `vel_xml_forms(json::tag<T>{})` gives them as compiled with T's reader,
// so that code looking at many types' names does not build the tables again.
struct TypeForms {
  const RecordForm* record = nullptr;
  const UnionForm* choice = nullptr;
};

namespace detail {

template <class T>
struct unwrap_optional {
  using type = T;
};
template <class T>
struct unwrap_optional<std::optional<T>> {
  using type = T;
};
template <class T>
using unwrap_optional_t = typename unwrap_optional<T>::type;

template <class T>
struct unwrap_box {
  using type = T;
};
template <class T>
struct unwrap_box<json::Box<T>> {
  using type = T;
};

template <class T, std::size_t I>
using member_t = typename std::remove_cvref_t<decltype(std::get<I>(json::meta_of<T>.fields))>::member_type;

template <class T>
constexpr bool is_marker = [] {
  if constexpr (json::RecordType<T>) return json::meta_of<T>.size == 0;
  else return false;
}();

// The XML spellings of the keyword type K's keywords, in their order (made once per type).
template <class K>
const std::vector<std::string>& keyword_spellings() {
  static const std::vector<std::string> spellings = [] {
    std::vector<std::string> s;
    for (std::string_view k : json::meta_of<K>.keywords) s.push_back(keyword_spelling(k));
    return s;
  }();
  return spellings;
}

template <class T, std::size_t I>
constexpr Role role_of() {
  constexpr auto& meta = json::meta_of<T>;
  constexpr auto& field = std::get<I>(meta.fields);
  using M = unwrap_optional_t<member_t<T, I>>;
  if constexpr (std::is_same_v<M, std::string>) {
    return same_member(text_content_field<T>(), field.member) ? Role::text : Role::attribute;
  } else if constexpr (std::is_arithmetic_v<M>) {
    return Role::attribute;
  } else if constexpr (json::is_vector<M>::value) {
    using E = typename M::value_type;
    if constexpr (std::is_same_v<E, std::string>) return Role::attribute;
    else if constexpr (json::UnionType<E>) return Role::choices;
    else static_assert(sizeof(E) == 0, "a list in the XML form holds texts or union values");
  } else if constexpr (json::UnionType<M>) {
    return Role::choice;
  } else if constexpr (json::KeywordType<M>) {
    return Role::attribute;
  } else if constexpr (is_marker<M>) {
    return is_doubled_slot(meta.name, json::meta_of<M>.name) ? Role::none : Role::attribute;
  } else if constexpr (json::RecordType<M>) {
    return is_event_attribute(field.key) ? Role::attribute : Role::element;
  } else {
    static_assert(sizeof(M) == 0, "field type without an XML form");
  }
}

template <class M>
constexpr bool is_optional_member = json::is_std_optional<M>::value;

// The union of a choice field (M) or of a list of choices (M's elements).
template <class M, bool list>
struct union_of_field {
  using type = M;
};
template <class M>
struct union_of_field<M, true> {
  using type = typename M::value_type;
};

// ---- tables ------------------------------------------------------------------------------------

template <class U>
UnionForm make_union_form() {
  constexpr auto& meta = json::meta_of<U>;
  UnionForm form;
  for (std::size_t i = 0; i < meta.alts.size(); ++i) {
    const std::string_view name = meta.alts[i].name;
    if (name == json::k_unknown_variant) {
      form.unknown = static_cast<int>(i);
      form.names.emplace_back();
      form.written.emplace_back();
      continue;
    }
    XmlName x = element_of_variant(name);
    form.variants.push_back(ChildEntry{x.ns, x.local, 0, static_cast<std::int16_t>(i)});
    form.written.push_back(x.written());
    form.names.push_back(std::move(x));
  }
  form.sort();
  return form;
}

template <class U>
const UnionForm& union_form() {
  static const UnionForm form = make_union_form<U>();
  return form;
}

template <class T>
RecordForm make_record_form() {
  constexpr auto& meta = json::meta_of<T>;
  RecordForm form;
  form.fields.resize(meta.size);
  json::for_each_field(meta, [&](const auto& f, auto index) {
    constexpr std::size_t I = decltype(index)::value;
    using Member = member_t<T, I>;
    using M = unwrap_optional_t<Member>;
    constexpr Role role = role_of<T, I>();
    FieldForm& ff = form.fields[I];
    ff.role = role;
    if constexpr (role == Role::attribute) {
      ff.name = attribute_of(f.key, is_xlink_marker<M>);
      ff.required = !is_optional_member<Member> && f.presence == json::Presence::required &&
                    !json::is_vector<M>::value;
      ff.absent = absent_value<T>(f.member);
      for (const auto first : first_of_list_fields<T>()) ff.first_of_list |= same_member(first, f.member);
      ff.axis = axis_of(f.key);
      form.attributes.push_back(AttributeEntry{ff.name.ns, ff.name.local, static_cast<std::uint16_t>(I)});
      if (ff.required) form.required_attributes.push_back(static_cast<std::uint16_t>(I));
    } else if constexpr (role == Role::element) {
      ff.name = element_of(f.key);
      form.children.push_back(ChildEntry{ff.name.ns, ff.name.local, static_cast<std::uint16_t>(I), -1});
    } else if constexpr (role == Role::choice || role == Role::choices) {
      using U = typename union_of_field<M, role == Role::choices>::type;
      for (const ChildEntry& v : union_form<U>().variants) {
        ChildEntry e = v;
        e.field = static_cast<std::uint16_t>(I);
        form.children.push_back(std::move(e));
      }
    }
    ff.written = ff.name.written();
  });
  form.sort();
  return form;
}

template <class T>
const RecordForm& record_form() {
  static const RecordForm form = make_record_form<T>();
  return form;
}

template <class T>
TypeForms forms_of() {
  if constexpr (json::RecordType<T> && !is_marker<T>) return {&record_form<T>(), nullptr};
  else if constexpr (json::UnionType<T>) return {nullptr, &union_form<T>()};
  else return {};
}

// The element a type is read from and written as on its own.
template <class T>
const std::pair<XmlName, std::string>& type_element() {
  static const std::pair<XmlName, std::string> e = [] {
    XmlName n = element_of_type(json::meta_of<T>.name);
    std::string w = n.written();
    return std::pair{std::move(n), std::move(w)};
  }();
  return e;
}

}  // namespace detail

}  // namespace vel::types::svg::xml
