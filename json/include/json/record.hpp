// The record layer: one declaration per record drives reading, the printed form, the writer and
// the JSON Schema.
//
// --- Compact declarations (compact.hpp): each field listed once -------------------------------
//
//   VEL_JSON_RECORD(McpEnv,
//       (sse_url, std::string)                                   // required
//       (autostart, std::optional<bool>)                         // optional: absent or null is none
//       (args, std::vector<std::string>, defaulted)              // absent: the member's default
//       (port, std::uint16_t, defaulted, init(8080))             // ... which init(...) sets
//       (class_, std::optional<ClassListType>)                   // JSON key "class"
//       (counts, (std::map<std::string, int>), defaulted)        // a type with a comma: parenthesized
//       (token, std::string, key("tokenValue"), printed_as("token"), masked));
//
// yields `struct McpEnv { std::string sse_url; ...; friend operator==; }` and its `json_meta`.  A
// member's JSON key is its name without one trailing underscore; key("...") gives any other.
// Modifiers: key, defaulted, init, printed_as, masked, omit_empty, describe (compact.hpp lists
// them).
//
// A record with member functions, another printed name, or generic over a type: write the struct
// and put the body in it (the table is a hidden friend, so templates work as they are):
//   template <class Body>
//   struct BasicPbAction {
//     VEL_JSON_BODY(BasicPbAction, "PbAction", (name, std::string)(inline_, std::optional<vel::json::Box<Body>>))
//     bool empty() const;
//   };
//
// Repeated shapes, each declared once per type:
//   VEL_JSON_MARKER(ClassListType);               // no fields: any object (members skipped, keys
//                                                 // may repeat) or []; `[x]` is "trailing
//                                                 // characters"; printed as ClassListType
//   VEL_JSON_KEYWORDS(SpacingValueType, Auto, Exact);   // keywords, then __Unknown__ with a text:
//       // "Auto" | {"Auto":null} | {"__Unknown__":"x"}; v.keyword == SpacingValueType::Auto,
//       // v.keyword == SpacingValueType::unknown with v.text; printed Auto, __Unknown__("x")
//   VEL_JSON_ENUM(Color, std::uint16_t, (red, code(1))(green)(navy, key("Navy"), alias("blue")));
//   VEL_JSON_UNION(Shape, (Nothing, vel::json::Unit)(Dot, Point)(Corner, Point, fields)(__Unknown__, std::string));
// Identical field lists: name the list once and use it for each record,
//   #define VEL_SVG_TEXT_FIELDS (tag, std::optional<std::string>)(content, std::optional<std::string>)
//   VEL_JSON_RECORD(TitleType, VEL_SVG_TEXT_FIELDS);  VEL_JSON_RECORD(DescType, VEL_SVG_TEXT_FIELDS);
//
// --- Families: read options that follow the record being read ----------------------------------
//
// A namespace declares its family once; every compact declaration in it (and in namespaces it
// encloses) carries it:
//   namespace vel::types::svg {
//   inline constexpr auto json_family = vel::json::family({.count_skipped_levels = false});
//   }
// Reading a declaration of a family switches to the family's options for its subtree and back
// after it, so an SVG drawing inside a message that counts skipped levels still does not count
// them, and a record of a counting family inside the drawing counts them again.  `from_text<T>`,
// `read_text<T>` and everything built on them apply them unasked.  Declarations without a family
// read with the options of whatever encloses them.  A table declaration joins a family with
// `record<T>(...).in(json_family)` (also union_of(...).in, keywords(...).in).
//
// --- Compiling a family once ----------------------------------------------------------------
//
// Header of the family, after each type, in its namespace:   VEL_JSON_EXTERN_RECORD(TitleType);
// One of the family's sources, in the same namespace:         VEL_JSON_INSTANTIATE(TitleType);
// Includers (envelopes, tests, tools) then call the family's compiled reader of JSON text and its
// printer instead of compiling them again, also for a type nested in their own records; a Box of
// the type copies, destroys and compares its value through functions compiled there as well, so a
// union of boxed records costs its includers one call per alternative.  The tables of compact
// declarations are templates: a unit builds only the tables of the types it reads or prints itself.  An
// instance of a generic record is compiled once the same way where its argument is known:
//   VEL_JSON_EXTERN_RECORD(BasicPbAction<PbBody>);   // envelope header, PbBody's namespace
//   VEL_JSON_INSTANTIATE(BasicPbAction<PbBody>);     // one envelope source
// json/tests/family_records.hpp and family_records.cpp are a small worked example.  Declare the
// extern line right after the type, in the same header, so that every includer sees it.
//
// --- The XML form ------------------------------------------------------------------------------
//
// Every compact declaration also declares `T::deserialize(Deserializer&)` and
// `serialize(EventWriter&)`, which exist only where the type's family provides an XML form (the
// SVG family: svg/xml/form.hpp); this layer names no XML type.
//
// --- Tables (declare.hpp), the longhand the compact forms produce -------------------------------
//
//   struct McpEnv { std::string sse_url; std::optional<bool> autostart; ... };
//   constexpr auto json_meta(vel::json::tag<McpEnv>) {   // in McpEnv's namespace
//     using namespace vel::json;
//     return record<McpEnv>("McpEnv",
//         field("sse_url", &McpEnv::sse_url),                   // required
//         field("autostart", &McpEnv::autostart, optional),     // absent or null: none
//         field("args", &McpEnv::args, defaulted),              // absent: the member's default
//         field("tokenValue", &McpEnv::token).printed_as("token").masked());
//   }
// Unit enumerations:  enumeration<E>("E", value(E::a, "a"), value(E::b, "b").printed_as("B"))
// Unions:             struct U : Union<Unit, Rec, Rec> { using Union::Union; };
//                     union_of<U>("U", alt("None"), alt("One"), alt("Two").fields())
// Newtypes:           newtype<Code>("Code", &Code::text_)   (JSON form of the member; Code("..."))
//
// --- Use ------------------------------------------------------------------------------------
//
//   auto r = vel::json::from_text<McpEnv>(text);       // Result<McpEnv>, error "... at line L column C"
//   auto v = vel::json::from_value<McpEnv>(parsed);    // from a parsed nlohmann::json (read_value.hpp)
//   std::string line = vel::json::printed(r.value());  // McpEnv { sse_url: "...", ... }
//   std::string text = vel::json::to_json_text(r.value());
//
// Recursion:          Box<T> (deep-copying), std::vector<T>, std::optional<Box<T>>.
// Large unions:       variants of Box<T> keep the union the size of its largest small payload
//                     (`(Circle, vel::json::Box<CircleType>)`); an empty box reads as a default T.
// No writer:          constexpr bool json_no_writer(vel::json::tag<T>) { return true; } for a
//                     record that drops part of what it reads; holders of it lose the writer too.
// Short-array count:  constexpr bool json_length_counts_position(vel::json::tag<T>) { return true; }
//                     makes a short positional form report the position of the first missing
//                     field without a default instead of the number of values given.
// Field kinds:        bool, std::string, u8..u64, i8..i64, float, double, std::optional,
//                     std::vector, std::map<std::string, V>, nlohmann::json, declared types.
// This header compiles without nlohmann's (it sees only its forward declarations): a record with
// a nlohmann::json member includes <nlohmann/json.hpp>, and from_value needs json/read_value.hpp.
// Floats print with the thresholds taken in the value's own width: a 32-bit 0.0001 prints 0.0001.
#pragma once

#include "json/compact.hpp"   // IWYU pragma: export
#include "json/declare.hpp"   // IWYU pragma: export
#include "json/error.hpp"     // IWYU pragma: export
#include "json/print.hpp"     // IWYU pragma: export
#include "json/read.hpp"      // IWYU pragma: export
#include "json/write.hpp"     // IWYU pragma: export
