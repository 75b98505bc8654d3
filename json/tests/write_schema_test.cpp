// The compact writer and the JSON Schemas of parameter-style records.
#include <gtest/gtest.h>

#include "json/schema.hpp"
#include "test_records.hpp"
#include "test_support.hpp"

namespace vel::json::testing {
namespace {

// Checks the JSON text and schemas derived from record descriptions. Each record here pairs a
// struct with a json_meta overload, chosen by its tag argument, that ties JSON names to members;
// the schema tests compare whole documents parsed from literals, so key order there is irrelevant.
// The writer tests compare exact text, where order and escapes count, and one reads its text back.
struct Carrier {
  std::optional<std::string> traceparent;
  std::optional<std::string> tracestate;
};
constexpr auto json_meta(tag<Carrier>) {
  return record<Carrier>("Carrier", field("traceparent", &Carrier::traceparent, optional),
                         field("tracestate", &Carrier::tracestate, optional));
}

struct Params {
  std::optional<std::int64_t> pou_id;
  std::optional<std::string> name;
  std::optional<bool> flag;
  std::optional<Carrier> otel;
};
constexpr auto json_meta(tag<Params>) {
  return record<Params>("Params", field("pou_id", &Params::pou_id, optional), field("name", &Params::name, optional),
                        field("flag", &Params::flag, optional), field("otel", &Params::otel, optional));
}

struct Prompt {
  std::string message;
};
constexpr auto json_meta(tag<Prompt>) {
  return record<Prompt>("Prompt", field("message", &Prompt::message).describe("A message"));
}

TEST(Schema, OptionalFieldsAndDefinitions) {
  // With every field optional there is no "required" key. A scalar takes "null" into its type
  // list, while a nested record becomes a choice between its $defs entry and null.
  const auto expected = nlohmann::json::parse(R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "title": "Params",
    "type": "object",
    "properties": {
      "pou_id": {"type": ["integer", "null"], "format": "int64"},
      "name": {"type": ["string", "null"]},
      "flag": {"type": ["boolean", "null"]},
      "otel": {"anyOf": [{"$ref": "#/$defs/Carrier"}, {"type": "null"}]}
    },
    "$defs": {
      "Carrier": {"type": "object", "properties": {
        "traceparent": {"type": ["string", "null"]}, "tracestate": {"type": ["string", "null"]}}}
    }
  })");
  EXPECT_EQ(root_schema<Params>(), expected);
  auto published = expected;
  // The title is the sole difference between the two schemas; $defs must stay for the $ref to
  // resolve.
  published.erase("title");
  EXPECT_EQ(input_schema<Params>(), published);
}

TEST(Schema, RequiredFieldWithDescription) {
  EXPECT_EQ(root_schema<Prompt>(), nlohmann::json::parse(R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema", "title": "Prompt", "type": "object",
    "properties": {"message": {"type": "string", "description": "A message"}}, "required": ["message"]})"));
}

TEST(Writer, EveryFieldInDeclarationOrder) {
  Settings s;
  // The slash also ends the \x01 escape, which would swallow a following hex digit. Slash and é
  // are expected unescaped.
  s.name = "q\"\\\n\x01/é";
  // An empty optional must be written as null, not left out.
  s.flag.reset();
  EXPECT_EQ(to_json_text(s), R"({"name":"q\"\\\n\u0001/é","note":null,"port":8080,"flag":null})");
  auto back = from_text<Settings>(to_json_text(s));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value(), s);
  EXPECT_EQ(to_json_text(Color::green), R"("green")");
  EXPECT_EQ(to_json_text(Shape{std::in_place_index<0>}), R"("Nothing")");
  EXPECT_EQ(to_json_text(Scalars{}),
            R"({"u8":0,"u16":0,"u32":0,"u64":0,"i8":0,"i16":0,"i32":0,"i64":0,"f32":0.0,"f64":0.0,"flag":false,"text":""})");
}

TEST(Newtype, TakesTheFormOfItsMember) {
  // An array fills the fields by position. Columns count from 1: in {"tag":1} the digit is column
  // 8 and is reported there, but a map's brace, also at column 8, is reported at 7.
  const Case cases[] = {
      {R"({"tag":"a\"b","other":null})", R"(ok: Tagged { tag: Tag("a\"b"), other: None })"},
      {R"(["x","y"])", R"(ok: Tagged { tag: Tag("x"), other: Some(Tag("y")) })"},
      {R"({"tag":1})", "invalid type: integer `1`, expected a string at line 1 column 8"},
      {R"({"tag":{"text":"x"}})", "invalid type: map, expected a string at line 1 column 7"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<Tagged>(c.input), c.expected) << c.input;
  EXPECT_EQ(text_outcome<Tag>(R"("x")"), R"(ok: Tag("x"))");
  Tagged t{Tag("q"), Tag("r")};
  EXPECT_EQ(to_json_text(t), R"({"tag":"q","other":"r"})");
  // The wrapped string appears inline, with no $ref to a definition.
  EXPECT_EQ(root_schema<Tagged>()["properties"], nlohmann::json::parse(
      R"({"tag": {"type": "string"}, "other": {"type": ["string", "null"]}})"));
}

}  // namespace
}  // namespace vel::json::testing
