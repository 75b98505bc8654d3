// The rules of the XML form that hold for particular fields of particular records, each keyed by
// the record type and its member itself (the XLink attributes by their marker types), so that
// renaming a record, a field or a marker fails to compile instead of silently dropping the rule.
// The values of absent required attributes are keyed the same way, in absent_values.hpp.
//
//   rule                                       records and fields
//   the text content: the field holds the      desc's and title's content, the text of g and
//   character data directly inside the         text, tspan's tspan_type_choice
//   element (text_content_field)
//   the first of a list: the attribute is a    x and y of text, tspan, tref, altGlyph and
//   list of coordinates, of which the record   glyphRef
//   keeps the first (first_of_list_fields)
//   the viewport: the fields that set the      svg: its viewBox, else its width and height;
//   viewport of what the record holds, for     marker, pattern, symbol, view: their viewBox
//   its percentages (viewport_fields,          (pattern's width and height, required numbers,
//   viewports.hpp)                             are not taken)
//   the style language: what a style inside    svg's contentStyleType
//   reads as its absent type
//   (style_language_field)
//   the XLink markers: a field typed by one    XlinkType, XlinkRole, XlinkArcrole, XlinkTitle,
//   is an attribute in the XLink namespace     XlinkShow, XlinkActuate
//   (is_xlink_marker, names.hpp)
//
// The records are only declared here (VEL_SVG_XML_RULE_RECORDS): the headers of svg, g and text
// hold most of the family, and would add seconds to the compile of every XML records source.  A
// rule names its members through its record type T, so that they are looked up where T's reader
// is compiled, with T complete; field_rules.cpp includes the whole family and looks every rule up
// in each record listed, so that a renamed record or field fails to compile there.
//
// Thread safety: constants.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <type_traits>

#include "types/svg/xlink_markers.hpp"
#include "types/svg/xlink_type.hpp"

// The records the rules here and in absent_values.hpp name, X(T) for each.
#define VEL_SVG_XML_RULE_RECORDS(X)                                                               \
  X(AltGlyphType) X(DescType) X(FeConvolveMatrixType) X(GlyphRefType) X(Gtype) X(MarkerType)      \
  X(PatternType) X(StyleType) X(SvgType) X(SymbolType) X(TextType) X(TitleType) X(TrefType)       \
  X(TspanType) X(ViewType)

namespace vel::types::svg {

#define VEL_SVG_XML_DECLARE_RECORD(T) struct T;
VEL_SVG_XML_RULE_RECORDS(VEL_SVG_XML_DECLARE_RECORD)
#undef VEL_SVG_XML_DECLARE_RECORD

}  // namespace vel::types::svg

namespace vel::types::svg::xml {

template <class T, class... Of>
inline constexpr bool is_one_of = (std::is_same_v<T, Of> || ...);

// Whether the member pointers a and b name the same member of the same record.
template <class A, class B>
constexpr bool same_member(A a, B b) {
  if constexpr (std::is_same_v<A, B>) return a == b;
  else return false;
}

// The text field of record T that holds the character data directly inside its element, or null.
template <class T>
constexpr std::optional<std::string> T::*text_content_field() {
  if constexpr (is_one_of<T, DescType, TitleType>)
    return &T::content;
  else if constexpr (is_one_of<T, Gtype, TextType>)
    return &T::text;
  else if constexpr (is_one_of<T, TspanType>)
    return &T::tspan_type_choice;
  else
    return nullptr;
}

// The number fields of record T whose attribute is a list of coordinates, of which T keeps the
// first (null for the other records).
template <class T>
constexpr std::array<std::optional<float> T::*, 2> first_of_list_fields() {
  if constexpr (is_one_of<T, TextType, TspanType, TrefType, AltGlyphType, GlyphRefType>)
    return {&T::x, &T::y};
  else
    return {};
}

// The fields of record T that set the viewport of what it holds: its viewBox, and the width and
// height taken without one.  No viewBox field: T sets no viewport.
template <class T>
struct ViewportFields {
  std::optional<std::string> T::*view_box = nullptr;
  std::optional<float> T::*width = nullptr;
  std::optional<float> T::*height = nullptr;
};

template <class T>
constexpr ViewportFields<T> viewport_fields() {
  if constexpr (is_one_of<T, SvgType>)
    return {&T::view_box, &T::width, &T::height};
  else if constexpr (is_one_of<T, MarkerType, PatternType, SymbolType, ViewType>)
    return {&T::view_box};
  else
    return {};
}

// The field of record T that gives the style language of what it holds, or null.
template <class T>
constexpr std::optional<std::string> T::*style_language_field() {
  if constexpr (is_one_of<T, SvgType>)
    return &T::content_style_type;
  else
    return nullptr;
}

// Whether a field typed by the marker M is an attribute in the XLink namespace.
template <class M>
inline constexpr bool is_xlink_marker =
    is_one_of<M, XlinkType, XlinkRole, XlinkArcrole, XlinkTitle, XlinkShow, XlinkActuate>;

}  // namespace vel::types::svg::xml
