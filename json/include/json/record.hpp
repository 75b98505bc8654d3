// The record layer: one declaration per record drives reading, the printed form, the writer and
// the JSON Schema.
//
//   struct McpEnv {
//     std::string sse_url;
//     std::optional<bool> autostart;
//     std::vector<std::string> args;
//     std::string token;
//   };
//   constexpr auto json_meta(vel::json::tag<McpEnv>) {   // in McpEnv's namespace
//     using namespace vel::json;
//     return record<McpEnv>("McpEnv",
//         field("sse_url", &McpEnv::sse_url),                   // required
//         field("autostart", &McpEnv::autostart, optional),     // absent or null: none
//         field("args", &McpEnv::args, defaulted),              // absent: the member's default
//         field("tokenValue", &McpEnv::token).printed_as("token").masked());
//   }
//
//   auto r = vel::json::from_text<McpEnv>(text);       // Result<McpEnv>, error "... at line L column C"
//   auto v = vel::json::from_value<McpEnv>(parsed);    // from a parsed nlohmann::json
//   std::string line = vel::json::printed(r.value());  // McpEnv { sse_url: "...", ... }
//   std::string text = vel::json::to_json_text(r.value());
//
// Unit enumerations:  enumeration<E>("E", value(E::a, "a"), value(E::b, "b").printed_as("B"))
// Unions:             struct U : Union<Unit, Rec, Rec> { using Union::Union; };
//                     union_of<U>("U", alt("None"), alt("One"), alt("Two").fields())
// Newtypes:          newtype<Code>("Code", &Code::text_)   (JSON form of the member; Code("..."))
// Recursion:          Box<T> (deep-copying), std::vector<T>, std::optional<Box<T>>.
// Field kinds:        bool, std::string, u8..u64, i8..i64, float, double, std::optional,
//                     std::vector, std::map<std::string, V>, nlohmann::json, declared types.
#pragma once

#include "json/declare.hpp"   // IWYU pragma: export
#include "json/error.hpp"     // IWYU pragma: export
#include "json/print.hpp"     // IWYU pragma: export
#include "json/read.hpp"      // IWYU pragma: export
#include "json/write.hpp"     // IWYU pragma: export
