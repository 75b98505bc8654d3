// The XML names of the SVG records: which element a union variant or record is, which attribute a
// field key is, and which fields are not attributes at all.  Every rule of the XML form that
// depends on a name is here; svg/xml/form.hpp applies them to the declarations.  The rules for
// particular fields of particular records are keyed by their members, not by names: in
// svg/xml/field_rules.hpp (the text content, the first of a list, the viewport, the style
// language, the XLink markers) and svg/xml/absent_values.hpp.
//
// Namespaces are matched by URI, never by prefix: SVG, XLink, XML, Inkscape, Sodipodi and the
// ThingsBoard extension (`tb:tag`).  Written drawings use the prefixes below.
//
// Elements (variant names and record-typed field keys; a record read on its own is the element of
// its type name without the suffix "Type" or "type": CircleType is circle, Gtype is g):
//   PascalCase variants become snake case first (LinearGradient -> linear_gradient), then:
//   namedview                         sodipodi:namedview
//   the hyphenated SVG elements       color-profile, font-face, font-face-src, font-face-uri,
//                                     font-face-format, font-face-name, definition-src,
//                                     missing-glyph
//   anything else                     lower camel case: linearGradient, feFuncR, altGlyphDef, g
//
// Attributes (field keys):
//   tag                               tb:tag
//   inkscape_<rest>                   inkscape:<rest, hyphens for underscores>
//                                     (inkscape_connector_curvature: inkscape:connector-curvature)
//   sodipodi_<rest>                   sodipodi:<rest, hyphens for underscores>
//   href                              xlink:href
//   a field typed by an XLink marker  xlink:<key without a leading underscore> (role, arcrole,
//     (field_rules.hpp)               title, show, actuate, and _type: xlink:type)
//   xlink_type                        xlink:type
//   base, lang, space                 xml:base, xml:lang, xml:space
//   _type, type_2, type_3             type (a content type or a transfer function's type)
//   _in                               in
//   the hyphenated SVG attributes     presentation attributes and font descriptors, underscores
//                                     as hyphens: fill_opacity is fill-opacity, panose_1 panose-1
//   anything else                     lower camel case: view_box is viewBox, key_splines
//                                     keySplines, x_1 x1, in_2 in2
//
// Fields without an attribute:
//   - the doubled-name slot of a record (`line_typeline_type`, typed LineTypelineType): it holds
//     nothing, has no XML form and reads as its default;
//   - the text content (the text fields listed in field_rules.hpp) holds the character data
//     directly inside the element;
//   - record-typed fields are child elements, except event attributes (a key beginning with
//     "on", typed ScriptType), which keep only that the attribute was given.
//
// Keywords: PascalCase to lower case with hyphens between the words (UltraCondensed is
// ultra-condensed, LineThrough line-through, Evenodd evenodd).
//
// Thread safety: pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vel::types::svg::xml {

enum class Ns : std::uint8_t { none, svg, xlink, xml, inkscape, sodipodi, tb, other };
inline constexpr std::size_t k_namespace_count = 8;

inline constexpr std::string_view k_svg_uri = "http://www.w3.org/2000/svg";
inline constexpr std::string_view k_xlink_uri = "http://www.w3.org/1999/xlink";
inline constexpr std::string_view k_xml_uri = "http://www.w3.org/XML/1998/namespace";
inline constexpr std::string_view k_inkscape_uri = "http://www.inkscape.org/namespaces/inkscape";
inline constexpr std::string_view k_sodipodi_uri = "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd";
inline constexpr std::string_view k_tb_uri = "https://thingsboard.io/svg";

// The namespace of a URI; Ns::other for any URI not listed above.
Ns namespace_of(std::string_view uri);
// The URI of a namespace (empty for none and other).
std::string_view uri_of(Ns ns);
// The prefix a written drawing uses ("" for SVG, the default namespace; "xml" is never declared).
std::string_view prefix_of(Ns ns);

// A name in the drawing: a namespace and a local name.
struct XmlName {
  Ns ns = Ns::none;
  std::string local;
  // "prefix:local", or "local" for SVG elements and unqualified attributes.
  std::string written() const;
  friend bool operator==(const XmlName&, const XmlName&) = default;
};

// The element of a snake-case name: a record-typed field's key, or a variant name made snake case.
XmlName element_of(std::string_view snake);
// The element of a union variant (PascalCase).
XmlName element_of_variant(std::string_view variant);
// The element that a record, marker or keyword type is read from on its own.
XmlName element_of_type(std::string_view type_name);
// The attribute of a field key; `xlink_marker` when the field is typed by an XLink marker record.
XmlName attribute_of(std::string_view key, bool xlink_marker);
// The SVG spelling of a keyword.
std::string keyword_spelling(std::string_view keyword);

// Whether the marker type `type` is the doubled-name slot of `record` (LineTypelineType of
// LineType): the record's name followed by the same with a lower-case first letter.
constexpr bool is_doubled_slot(std::string_view record, std::string_view type) {
  if (record.empty() || type.size() != 2 * record.size() || !type.starts_with(record)) return false;
  const char first = record.front();
  const char lower = first >= 'A' && first <= 'Z' ? static_cast<char>(first - 'A' + 'a') : first;
  return type[record.size()] == lower && type.substr(record.size() + 1) == record.substr(1);
}

// Whether a record-typed field is an event attribute (onclick, onbegin, ...).
constexpr bool is_event_attribute(std::string_view key) { return key.size() > 2 && key.starts_with("on"); }

// The direction a percentage of a length field is taken in: the viewport's width for
// horizontal lengths, its height for vertical ones, its normalised diagonal otherwise.
enum class Axis : std::uint8_t { horizontal, vertical, other };
constexpr Axis axis_of(std::string_view key) {
  if (key == "width" || key == "x" || key == "cx" || key == "rx" || key == "fx" || key == "x_1" || key == "x_2")
    return Axis::horizontal;
  if (key == "height" || key == "y" || key == "cy" || key == "ry" || key == "fy" || key == "y_1" || key == "y_2")
    return Axis::vertical;
  return Axis::other;
}

}  // namespace vel::types::svg::xml
