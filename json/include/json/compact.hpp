// Compact declarations: one list names each field once and yields both the members and the
// `json_meta` table (see record.hpp for the forms and examples).  Plain macros, no generated code.
//
// A field list is a sequence of parenthesized entries, one per field, without commas between them:
//
//   (member, Type, modifiers...)
//
//   member     the C++ member; its JSON key is its name without one trailing underscore
//              (`class_` holds the key `class`)
//   Type       the member's type; a type with a comma goes in parentheses: (std::map<std::string, X>)
//   modifiers  key("text")       a JSON key that no member name can spell
//              defaulted         absent keeps the member's default
//              init(value)       the member's default (otherwise its value-initialized default)
//              printed_as("x")   the label in the printed form
//              masked            printed as the placeholder, never with its value
//              omit_empty        left out of the written JSON when empty (with defaulted)
//              describe("text")  schema description
//
// Presence follows from the type: a std::optional is optional (absent or null: none), anything
// else is required.  A misspelt modifier fails as an undeclared `VEL_JSON_FIELD_MOD_<name>`.
#pragma once

#include <cstdint>
#include <string>

#include "json/declare.hpp"
#include "json/text_source.hpp"

namespace vel {
// The family of declarations that name none: they read with the options of whatever encloses
// them.  A namespace that declares its own `json_family` (see record.hpp) gives every compact
// declaration in it, and in the namespaces it encloses, that family's read options.
inline constexpr json::Family json_family{};
}  // namespace vel

// --- preprocessor helpers ---------------------------------------------------------------------

#define VEL_JSON_PP_CAT(a, b) VEL_JSON_PP_CAT_I(a, b)
#define VEL_JSON_PP_CAT_I(a, b) a##b

// Removes one pair of parentheses around a type, if it has them.
#define VEL_JSON_PP_DEPAREN(X) VEL_JSON_PP_DEPAREN_ESC(VEL_JSON_PP_ISH X)
#define VEL_JSON_PP_ISH(...) VEL_JSON_PP_ISH __VA_ARGS__
#define VEL_JSON_PP_DEPAREN_ESC(...) VEL_JSON_PP_DEPAREN_ESC_I(__VA_ARGS__)
#define VEL_JSON_PP_DEPAREN_ESC_I(...) VEL_JSON_PP_VAN##__VA_ARGS__
#define VEL_JSON_PP_VANVEL_JSON_PP_ISH

// Ends a sequence walk: the walk leaves its next step's name behind, which becomes <name>_END.
#define VEL_JSON_PP_SEQ_END(...) VEL_JSON_PP_SEQ_END_I(__VA_ARGS__)
#define VEL_JSON_PP_SEQ_END_I(...) __VA_ARGS__##_END

// M(m) for each of up to eight modifiers.
#define VEL_JSON_PP_MAP(M, ...) __VA_OPT__(VEL_JSON_PP_MAP1(M, __VA_ARGS__))
#define VEL_JSON_PP_MAP1(M, a, ...) M(a) __VA_OPT__(VEL_JSON_PP_MAP2(M, __VA_ARGS__))
#define VEL_JSON_PP_MAP2(M, a, ...) M(a) __VA_OPT__(VEL_JSON_PP_MAP3(M, __VA_ARGS__))
#define VEL_JSON_PP_MAP3(M, a, ...) M(a) __VA_OPT__(VEL_JSON_PP_MAP4(M, __VA_ARGS__))
#define VEL_JSON_PP_MAP4(M, a, ...) M(a) __VA_OPT__(VEL_JSON_PP_MAP5(M, __VA_ARGS__))
#define VEL_JSON_PP_MAP5(M, a, ...) M(a) __VA_OPT__(VEL_JSON_PP_MAP6(M, __VA_ARGS__))
#define VEL_JSON_PP_MAP6(M, a, ...) M(a) __VA_OPT__(VEL_JSON_PP_MAP7(M, __VA_ARGS__))
#define VEL_JSON_PP_MAP7(M, a, ...) M(a) __VA_OPT__(VEL_JSON_PP_MAP8(M, __VA_ARGS__))
#define VEL_JSON_PP_MAP8(M, a, ...) M(a) __VA_OPT__(static_assert(false, "at most eight modifiers");)

// --- the XML form ----------------------------------------------------------------------------

// `T::deserialize(Deserializer&)` and `serialize(EventWriter&)` of the XML framework (its
// VkDeserialize and VkSerialize), for the types whose family has an XML form: such a family
// declares `vel_xml_deserialize(Deserializer&, tag<T>)` and `vel_xml_serialize(EventWriter&,
// tag<T>, const T&)` beside each type (the SVG family does, svg/xml/extern.hpp).  For every other
// type neither member exists.  This header names no XML type.
#define VEL_JSON_XML_MEMBERS(Self)                                                                    \
  template <class VelXmlIn>                                                                           \
  static auto deserialize(VelXmlIn& in)->decltype(vel_xml_deserialize(in, ::vel::json::tag<Self>{})) { \
    return vel_xml_deserialize(in, ::vel::json::tag<Self>{});                                         \
  }                                                                                                   \
  template <class VelXmlOut>                                                                          \
  auto serialize(VelXmlOut& out) const->decltype(vel_xml_serialize(out, ::vel::json::tag<Self>{}, *this)) { \
    vel_xml_serialize(out, ::vel::json::tag<Self>{}, *this);                                          \
  }

// --- records ----------------------------------------------------------------------------------

// Members: `Type member = Type(init...);`
#define VEL_JSON_MEMBERS_A(...) VEL_JSON_MEMBER_I(__VA_ARGS__) VEL_JSON_MEMBERS_B
#define VEL_JSON_MEMBERS_B(...) VEL_JSON_MEMBER_I(__VA_ARGS__) VEL_JSON_MEMBERS_A
#define VEL_JSON_MEMBERS_A_END
#define VEL_JSON_MEMBERS_B_END
#define VEL_JSON_MEMBER_I(member, type, ...) \
  VEL_JSON_PP_DEPAREN(type) member = VEL_JSON_PP_DEPAREN(type)(VEL_JSON_PP_MAP(VEL_JSON_MEMBER_MOD, __VA_ARGS__));
#define VEL_JSON_MEMBER_MOD(m) VEL_JSON_MEMBER_MOD_##m
#define VEL_JSON_MEMBER_MOD_key(k)
#define VEL_JSON_MEMBER_MOD_defaulted
#define VEL_JSON_MEMBER_MOD_init(...) __VA_ARGS__
#define VEL_JSON_MEMBER_MOD_printed_as(p)
#define VEL_JSON_MEMBER_MOD_masked
#define VEL_JSON_MEMBER_MOD_omit_empty
#define VEL_JSON_MEMBER_MOD_describe(d)

// Table entries: `, field_of(key, &Self::member).modifiers()`
#define VEL_JSON_FIELDS_A(...) VEL_JSON_FIELD_I(__VA_ARGS__) VEL_JSON_FIELDS_B
#define VEL_JSON_FIELDS_B(...) VEL_JSON_FIELD_I(__VA_ARGS__) VEL_JSON_FIELDS_A
#define VEL_JSON_FIELDS_A_END
#define VEL_JSON_FIELDS_B_END
#define VEL_JSON_FIELD_I(member, type, ...)                                                          \
  , ::vel::json::field_of(::vel::json::key_of(#member), &vel_json_self::member) VEL_JSON_PP_MAP( \
        VEL_JSON_FIELD_MOD, __VA_ARGS__)
#define VEL_JSON_FIELD_MOD(m) VEL_JSON_FIELD_MOD_##m
#define VEL_JSON_FIELD_MOD_key(k) .keyed(k)
#define VEL_JSON_FIELD_MOD_defaulted .with_default()
#define VEL_JSON_FIELD_MOD_init(...)
#define VEL_JSON_FIELD_MOD_printed_as(p) .printed_as(p)
#define VEL_JSON_FIELD_MOD_masked .masked()
#define VEL_JSON_FIELD_MOD_omit_empty .omitted_when_empty()
#define VEL_JSON_FIELD_MOD_describe(d) .describe(d)

// The members, equality and table of a record, inside a struct (or class template) of your own:
//   struct Name { VEL_JSON_BODY(Name, "Name", fields) };
// `json_meta` is a hidden friend, found through the type; the family is the `json_family` in scope.
#define VEL_JSON_BODY(Self, name, fields)                                                          \
  using vel_json_self = Self;                                                                      \
  VEL_JSON_PP_SEQ_END(VEL_JSON_MEMBERS_A fields)                                                   \
  friend bool operator==(const Self&, const Self&) = default;                                      \
  VEL_JSON_XML_MEMBERS(Self)                                                                       \
  template <class VelJsonLazy = void>                                                              \
  friend constexpr auto json_meta(::vel::json::tag<Self>) {                                        \
    using vel_json_self = ::vel::json::lazy_t<Self, VelJsonLazy>;                                  \
    return ::vel::json::record<vel_json_self>(name VEL_JSON_PP_SEQ_END(VEL_JSON_FIELDS_A fields))  \
        .in(json_family);                                                                          \
  }

// A whole record whose name is its C++ name.
#define VEL_JSON_RECORD(Name, fields) \
  struct Name {                       \
    VEL_JSON_BODY(Name, #Name, fields) \
  }

// A marker record: no fields; any object (members skipped, keys may repeat) or `[]`; prints as
// its bare name.  A field typed by one keeps only whether it was given.
#define VEL_JSON_MARKER(Name) VEL_JSON_RECORD(Name, )

// --- keyword enumerations -----------------------------------------------------------------------

// Keywords without data and, last, `__Unknown__` holding a text:
//   VEL_JSON_KEYWORDS(SpacingValueType, Auto, Exact);
//   SpacingValueType{SpacingValueType::Auto}, SpacingValueType{SpacingValueType::unknown, "x"}
#define VEL_JSON_KEYWORDS(Name, ...)                                                                  \
  struct Name {                                                                                       \
    enum Keyword : std::uint8_t { __VA_ARGS__, unknown };                                             \
    Keyword keyword = Keyword{};                                                                      \
    std::string text; /* what __Unknown__ holds */                                                    \
    friend bool operator==(const Name&, const Name&) = default;                                       \
    VEL_JSON_XML_MEMBERS(Name)                                                                        \
    template <class VelJsonLazy = void>                                                               \
    friend constexpr auto json_meta(::vel::json::tag<Name>) {                                         \
      return ::vel::json::keywords<::vel::json::lazy_t<Name, VelJsonLazy>,                            \
                                   ::vel::json::count_names(#__VA_ARGS__)>(#Name, #__VA_ARGS__)       \
          .in(json_family);                                                                           \
    }                                                                                                 \
  }

// --- unit enumerations ------------------------------------------------------------------------

// Entries: (enumerator, modifiers...) with code(n), key("text"), printed_as("x"), alias("y").
// The printed name is the enumerator's own (without one trailing underscore), also where key()
// gives another JSON spelling: (Int16, key("int16")) reads "int16" and prints Int16.
#define VEL_JSON_ENUMERATORS_A(...) VEL_JSON_ENUMERATOR_I(__VA_ARGS__) VEL_JSON_ENUMERATORS_B
#define VEL_JSON_ENUMERATORS_B(...) VEL_JSON_ENUMERATOR_I(__VA_ARGS__) VEL_JSON_ENUMERATORS_A
#define VEL_JSON_ENUMERATORS_A_END
#define VEL_JSON_ENUMERATORS_B_END
#define VEL_JSON_ENUMERATOR_I(name, ...) name VEL_JSON_PP_MAP(VEL_JSON_ENUMERATOR_MOD, __VA_ARGS__),
#define VEL_JSON_ENUMERATOR_MOD(m) VEL_JSON_ENUMERATOR_MOD_##m
#define VEL_JSON_ENUMERATOR_MOD_code(n) = n
#define VEL_JSON_ENUMERATOR_MOD_key(k)
#define VEL_JSON_ENUMERATOR_MOD_printed_as(p)
#define VEL_JSON_ENUMERATOR_MOD_alias(a)

#define VEL_JSON_ENUM_ENTRIES_A(...) VEL_JSON_ENUM_ENTRY_I(__VA_ARGS__) VEL_JSON_ENUM_ENTRIES_B
#define VEL_JSON_ENUM_ENTRIES_B(...) VEL_JSON_ENUM_ENTRY_I(__VA_ARGS__) VEL_JSON_ENUM_ENTRIES_A
#define VEL_JSON_ENUM_ENTRIES_A_END
#define VEL_JSON_ENUM_ENTRIES_B_END
#define VEL_JSON_ENUM_ENTRY_I(name, ...)                                                              \
  , ::vel::json::value(vel_json_self::name, ::vel::json::key_of(#name)).printed_as(::vel::json::key_of(#name)) \
        VEL_JSON_PP_MAP(VEL_JSON_ENUM_MOD, __VA_ARGS__)
#define VEL_JSON_ENUM_MOD(m) VEL_JSON_ENUM_MOD_##m
#define VEL_JSON_ENUM_MOD_code(n)
#define VEL_JSON_ENUM_MOD_key(k) .keyed(k)
#define VEL_JSON_ENUM_MOD_printed_as(p) .printed_as(p)
#define VEL_JSON_ENUM_MOD_alias(a) .alias(a)

// Modifiers of the whole table, after the entries:
//   identifier_keyed  an object key that is not a string fails with "invalid type: ..., expected
//                     variant identifier" instead of "key must be a string"
#define VEL_JSON_ENUM_TABLE_MOD(m) VEL_JSON_ENUM_TABLE_MOD_##m
#define VEL_JSON_ENUM_TABLE_MOD_identifier_keyed .identifier_keyed()

// A unit enumeration (enum class Name : Underlying) and its table, at namespace scope.
#define VEL_JSON_ENUM(Name, Underlying, entries, ...)                                          \
  enum class Name : Underlying { VEL_JSON_PP_SEQ_END(VEL_JSON_ENUMERATORS_A entries) };       \
  constexpr auto json_meta(::vel::json::tag<Name>) {                                           \
    using vel_json_self = Name;                                                                \
    return ::vel::json::enumeration<Name>(                                                     \
        #Name VEL_JSON_PP_SEQ_END(VEL_JSON_ENUM_ENTRIES_A entries))                            \
        VEL_JSON_PP_MAP(VEL_JSON_ENUM_TABLE_MOD, __VA_ARGS__);                                 \
  }

// --- unions -----------------------------------------------------------------------------------

// Entries: (Variant, Type, modifiers...) with fields (a struct variant), printed_as("x"),
// alias("y"); `vel::json::Unit` for a variant without payload.  The alternatives are selected by
// index, so a type may serve several variants.
#define VEL_JSON_ALT_TYPES_A(...) VEL_JSON_ALT_TYPE_I(__VA_ARGS__) VEL_JSON_ALT_TYPES_B
#define VEL_JSON_ALT_TYPES_B(...) VEL_JSON_ALT_TYPE_I(__VA_ARGS__) VEL_JSON_ALT_TYPES_A
#define VEL_JSON_ALT_TYPES_A_END
#define VEL_JSON_ALT_TYPES_B_END
#define VEL_JSON_ALT_TYPE_I(name, type, ...) , VEL_JSON_PP_DEPAREN(type)

#define VEL_JSON_ALTS_A(...) VEL_JSON_ALT_I(__VA_ARGS__) VEL_JSON_ALTS_B
#define VEL_JSON_ALTS_B(...) VEL_JSON_ALT_I(__VA_ARGS__) VEL_JSON_ALTS_A
#define VEL_JSON_ALTS_A_END
#define VEL_JSON_ALTS_B_END
#define VEL_JSON_ALT_I(name, type, ...) , ::vel::json::alt(#name) VEL_JSON_PP_MAP(VEL_JSON_ALT_MOD, __VA_ARGS__)
#define VEL_JSON_ALT_MOD(m) VEL_JSON_ALT_MOD_##m
#define VEL_JSON_ALT_MOD_fields .fields()
#define VEL_JSON_ALT_MOD_printed_as(p) .printed_as(p)
#define VEL_JSON_ALT_MOD_alias(a) .alias(a)

#define VEL_JSON_UNION(Name, entries)                                                            \
  struct Name : ::vel::json::UnionOf<void VEL_JSON_PP_SEQ_END(VEL_JSON_ALT_TYPES_A entries)> {   \
    using Union::Union;                                                                          \
    VEL_JSON_XML_MEMBERS(Name)                                                                   \
    template <class VelJsonLazy = void>                                                          \
    friend constexpr auto json_meta(::vel::json::tag<Name>) {                                    \
      return ::vel::json::union_of<::vel::json::lazy_t<Name, VelJsonLazy>>(                     \
                 #Name VEL_JSON_PP_SEQ_END(VEL_JSON_ALTS_A entries))                             \
          .in(json_family);                                                                      \
    }                                                                                            \
  }

// --- compiling a family once ------------------------------------------------------------------

// In the family's header, in the type's namespace, after the type: its reader of JSON text, its
// printer, and its copy, destruction and comparison inside a Box are compiled in the family's own
// sources, so includers call them instead of compiling them again.  In one of the family's sources, in the same namespace: VEL_JSON_INSTANTIATE(T).
// Any declared type may be compiled so (records, unions, enumerations, keyword enumerations, and
// instances of generic records: VEL_JSON_EXTERN_RECORD(BasicPbAction<PbBody>) where both are seen).
#define VEL_JSON_EXTERN_RECORD(...)                                                           \
  bool vel_json_read(::vel::json::TextSource&, __VA_ARGS__&, ::vel::json::tag<__VA_ARGS__>);  \
  void vel_json_print(std::string&, const __VA_ARGS__&, ::vel::json::tag<__VA_ARGS__>);       \
  const ::vel::json::BoxOps<__VA_ARGS__>& vel_json_box_ops(::vel::json::tag<__VA_ARGS__>)

#define VEL_JSON_INSTANTIATE(...)                                                                       \
  bool vel_json_read(::vel::json::TextSource& s, __VA_ARGS__& v, ::vel::json::tag<__VA_ARGS__>) {       \
    return ::vel::json::detail::read_declared(s, v);                                                    \
  }                                                                                                     \
  void vel_json_print(std::string& out, const __VA_ARGS__& v, ::vel::json::tag<__VA_ARGS__>) {          \
    ::vel::json::detail::print_declared(out, v);                                                        \
  }                                                                                                     \
  const ::vel::json::BoxOps<__VA_ARGS__>& vel_json_box_ops(::vel::json::tag<__VA_ARGS__>) {            \
    return ::vel::json::box_ops_of<__VA_ARGS__>();                                                      \
  }                                                                                                     \
  static_assert(true)
