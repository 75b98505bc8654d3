// What a required attribute reads as when a drawing leaves it out: the one table of the values
// that SVG 1.1 gives an absent attribute which a record requires.  Each entry is keyed by the
// record type and its member itself, as the rules of field_rules.hpp are (whose list of the
// records they name holds these too), so that renaming a record or its field fails to compile.
//
//   record                  attribute          reads as                SVG 1.1 (Second Edition)
//   StyleType               type               the contentStyleType    6.10 'style': "If a 'type' is not
//                                              of the nearest          provided, the value of
//                                              enclosing svg, else     'contentStyleType' on the 'svg'
//                                              "text/css"              element shall be used, which in
//                                                                      turn defaults to "text/css""
//   PatternType             width, height      0                       13.3 'pattern': "If the attribute
//                                                                      is not specified, the effect is as
//                                                                      if a value of zero were specified"
//   FeConvolveMatrixType    order              3                       15.13 'feConvolveMatrix': "If the
//                                                                      attribute is not specified, the
//                                                                      effect is as if a value of 3 were
//                                                                      specified"
//   GlyphRefType            glyphRef, format   the empty text          10.14 'glyphRef': both are
//                                                                      optional (#IMPLIED in the DTD) and
//                                                                      their definitions give no value
//
// Every other required attribute refuses its element when absent, for SVG 1.1's definition of it
// gives no value: path d; circle r; ellipse rx and ry; rect and image width and height;
// polyline's and polygon's points; stop offset; color-profile name; font horiz-adv-x;
// feConvolveMatrix kernelMatrix; the type of feFuncR, feFuncG, feFuncB and feFuncA; the in2 of
// feBlend, feComposite and feDisplacementMap (whose definitions only say that it takes the values
// of 'in').
//
// Thread safety: constants.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

#include "svg/xml/field_rules.hpp"

namespace vel::types::svg::xml {

// The value of an absent attribute.
struct Absent {
  enum class From : std::uint8_t {
    value,           // `value` itself
    style_language,  // the contentStyleType of the nearest enclosing svg, `value` without one
  };
  From from = From::value;
  std::string_view value;
};

template <class Member>
struct AbsentEntry {
  Member member;
  Absent absent;
};

template <class C, class F>
constexpr AbsentEntry<F C::*> absent(F C::*member, std::string_view value,
                                     Absent::From from = Absent::From::value) {
  return {member, Absent{from, value}};
}

// The entries of record T; none for most.
template <class T>
constexpr auto absent_entries() {
  if constexpr (is_one_of<T, StyleType>)
    return std::tuple{absent(&T::_type, "text/css", Absent::From::style_language)};
  else if constexpr (is_one_of<T, PatternType>)
    return std::tuple{absent(&T::width, "0"), absent(&T::height, "0")};
  else if constexpr (is_one_of<T, FeConvolveMatrixType>)
    return std::tuple{absent(&T::order, "3")};
  else if constexpr (is_one_of<T, GlyphRefType>)
    return std::tuple{absent(&T::glyph_ref, ""), absent(&T::format, "")};
  else
    return std::tuple<>{};
}

// The value of T's field `member` when its attribute is absent; none when the element is refused.
template <class T, class Member>
constexpr std::optional<Absent> absent_value(Member member) {
  std::optional<Absent> found;
  const auto take = [&](const auto& e) {
    if (same_member(e.member, member)) found = e.absent;
  };
  std::apply([&](const auto&... e) { (take(e), ...); }, absent_entries<T>());
  return found;
}

}  // namespace vel::types::svg::xml
