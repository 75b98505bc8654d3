// The compact declaration forms: keys, presence and modifiers, generic records, markers, keyword
// enumerations, unit enumerations, unions, shared field lists and float layouts by width.
#include <gtest/gtest.h>

#include "compact_records.hpp"
#include "test_support.hpp"

namespace vel::json::testing::compact {
namespace {

constexpr const char* k_item_none =
    "Item { tag: None, class: None, size: Mark, counts: {}, port: 8080, ratio: 0.5, secret: <redacted>, "
    "stretch: None }";

TEST(CompactRecord, KeysPresenceAndModifiers) {
  const Case cases[] = {
      {R"({"size":{},"tokenValue":"pw"})", k_item_none},
      // `class_` holds the key `class`; the member's own spelling is an undeclared key
      {R"({"size":[],"tokenValue":"","class":{},"class_":5})",
       "ok: Item { tag: None, class: Some(Mark), size: Mark, counts: {}, port: 8080, ratio: 0.5, "
       "secret: <redacted>, stretch: None }"},
      {R"({"size":{},"tokenValue":"","counts":{"a":1},"port":1,"ratio":2,"tag":"t","stretch":"None"})",
       "ok: Item { tag: Some(\"t\"), class: None, size: Mark, counts: {\"a\": 1}, port: 1, ratio: 2.0, "
       "secret: <redacted>, stretch: Some(None) }"},
      {R"({"size":{},"token":"pw"})", "missing field `tokenValue` at line 1 column 24"},
      {R"({"tokenValue":"pw"})", "missing field `size` at line 1 column 19"},
      {R"({"size":null,"tokenValue":"pw"})", "invalid type: null, expected struct Mark at line 1 column 12"},
      {R"({"size":{},"tokenValue":"pw","port":null})", "invalid type: null, expected u16 at line 1 column 40"},
      {R"({"size":{},"tokenValue":"a","tokenValue":"b"})", "duplicate field `tokenValue` at line 1 column 40"},
      // array form: every field in declaration order; trailing defaulted fields may be left off
      {R"([null,null,{},{},1,1.5,"pw",null])",
       "ok: Item { tag: None, class: None, size: Mark, counts: {}, port: 1, ratio: 1.5, secret: <redacted>, "
       "stretch: None }"},
      {R"([null,null,{}])", "invalid length 3, expected struct Item with 8 elements at line 1 column 14"},
      {R"([null,null,{},{},1,1.5,"pw",null,1])", "trailing characters at line 1 column 34"},
  };
  for (const auto& c : cases) {
    const std::string expected = c.expected[0] == 'I' ? std::string("ok: ") + c.expected : c.expected;
    EXPECT_EQ(text_outcome<Item>(c.input), expected) << c.input;
  }
  // The writer uses the same keys.
  Item item;
  item.class_ = Mark{};
  item.token = "pw";
  EXPECT_EQ(to_json_text(item),
            R"({"tag":null,"class":{},"size":{},"counts":{},"port":8080,"ratio":0.5,"tokenValue":"pw","stretch":null})");
}

TEST(CompactRecord, GenericRecordKeepsItsNameAndRecursesThroughBox) {
  using Action = BasicAction<Steps>;
  auto r = from_text<Action>(R"({"name":"a","inline":{"steps":[{"name":"b","inline":{}},["c",null]]}})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_TRUE(r.value().has_body());
  EXPECT_EQ(printed(r.value()),
            "Action { name: \"a\", inline: Some(Steps { steps: [Action { name: \"b\", inline: "
            "Some(Steps { steps: [] }) }, Action { name: \"c\", inline: None }] }) }");
  EXPECT_EQ(text_outcome<Action>(R"(["a"])"), "invalid length 1, expected struct Action with 2 elements at line 1 column 5");
  EXPECT_EQ(text_outcome<Action>("7"), "invalid type: integer `7`, expected struct Action at line 1 column 1");
  Action copy = r.value();
  EXPECT_EQ(copy, r.value());
  copy.inline_->get().steps.clear();
  EXPECT_NE(copy, r.value());
}

TEST(CompactRecord, SharedFieldListsKeepTheirOwnNames) {
  EXPECT_EQ(text_outcome<TitleLike>(R"({"content":"x"})"), R"(ok: TitleLike { content: Some("x"), id: None })");
  EXPECT_EQ(text_outcome<DescLike>(R"([null])"), "invalid length 1, expected struct DescLike with 2 elements at line 1 column 6");
}

TEST(Marker, AnyObjectOrEmptyArray) {
  const Case cases[] = {
      {"{}", "ok: Mark"},
      {"[]", "ok: Mark"},
      {R"( {"a":[1,{"b":[]}],"a":null,"":{}} )", "ok: Mark"},
      {"[1]", "trailing characters at line 1 column 2"},
      {"[ {} ]", "trailing characters at line 1 column 3"},
      {"null", "invalid type: null, expected struct Mark at line 1 column 4"},
      {R"("class")", "invalid type: string \"class\", expected struct Mark at line 1 column 7"},
      {"false", "invalid type: boolean `false`, expected struct Mark at line 1 column 5"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {R"({"a":})", "expected value at line 1 column 6"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<Mark>(c.input), c.expected) << c.input;
  // Only presence is kept: an optional marker is None for null and Some for anything it accepts.
  EXPECT_EQ(text_outcome<Item>(R"({"class":null,"size":{},"tokenValue":""})"), std::string("ok: ") + k_item_none);
  EXPECT_EQ(text_outcome<Item>(R"({"class":"x","size":{},"tokenValue":""})"),
            "invalid type: string \"x\", expected struct Mark at line 1 column 12");
}

TEST(Keywords, FormsAndErrors) {
  const Case cases[] = {
      {R"("UltraCondensed")", "ok: UltraCondensed"},
      {R"({"UltraCondensed":null})", "ok: UltraCondensed"},
      {R"( { "None" : null } )", "ok: None"},
      {R"({"__Unknown__":"con\"densed"})", R"(ok: __Unknown__("con\"densed"))"},
      {R"({"__Unknown__":""})", R"(ok: __Unknown__(""))"},
      {R"("ultraCondensed")",
       "unknown variant `ultraCondensed`, expected one of `Normal`, `UltraCondensed`, `None`, `__Unknown__` "
       "at line 1 column 16"},
      {R"({"Condensed":null})",
       "unknown variant `Condensed`, expected one of `Normal`, `UltraCondensed`, `None`, `__Unknown__` "
       "at line 1 column 12"},
      {R"("__Unknown__")", "invalid type: unit variant, expected newtype variant at line 1 column 13"},
      {R"({"__Unknown__":1})", "invalid type: integer `1`, expected a string at line 1 column 16"},
      {R"({"__Unknown__":null})", "invalid type: null, expected a string at line 1 column 19"},
      {R"({"Normal":1})", "invalid type: integer `1`, expected unit at line 1 column 11"},
      {R"({"Normal":{}})", "invalid type: map, expected unit at line 1 column 10"},
      {R"({"Normal":null,"None":null})", "expected value at line 1 column 14"},
      {"{}", "expected value at line 1 column 2"},
      {"{1:null}", "key must be a string at line 1 column 2"},
      {R"({"Normal" null})", "expected `:` at line 1 column 11"},
      {"null", "expected value at line 1 column 1"},
      {"3", "expected value at line 1 column 1"},
      {"[]", "expected value at line 1 column 1"},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<Stretch>(c.input), c.expected) << c.input;
  EXPECT_EQ(printed(Stretch{Stretch::unknown, "a\nb"}), R"(__Unknown__("a\nb"))");
  EXPECT_EQ(Stretch{}.keyword, Stretch::Normal);
}

TEST(CompactEnum, CodesKeysAndAliases) {
  static_assert(static_cast<int>(Level::low) == 10 && static_cast<int>(Level::mid) == 11);
  const Case cases[] = {
      {R"(["low","mid","HIGH","top"])", "ok: [low, mid, High, High]"},
      {R"(["high"])", "unknown variant `high`, expected one of `low`, `mid`, `HIGH` at line 1 column 7"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<std::vector<Level>>(c.input), c.expected) << c.input;
  EXPECT_EQ(to_json_text(Level::high), R"("HIGH")");
  EXPECT_EQ(text_outcome<Side>(R"({1:null})"),
            "invalid type: integer `1`, expected variant identifier at line 1 column 2");
  EXPECT_EQ(text_outcome<Side>(R"({"right":null})"), "ok: right");
  EXPECT_EQ(text_outcome<Level>(R"({1:null})"), "key must be a string at line 1 column 2");
}

TEST(CompactEnum, KeyedNamesPrintAsTheEnumerators) {
  EXPECT_EQ(text_outcome<std::vector<Width>>(R"(["narrow",{"wide":null}])"), "ok: [Narrow, Wide]");
  EXPECT_EQ(text_outcome<Width>(R"("Narrow")"), "unknown variant `Narrow`, expected `narrow` or `wide` at line 1 column 8");
  EXPECT_EQ(to_json_text(Width::Wide), R"("wide")");
}

TEST(CompactRecord, FieldsLeftOutWhenEmpty) {
  const Case cases[] = {
      {R"({"name":"n","note":""})", R"({"name":"n","level":null})"},
      {R"({"name":"n"})", R"({"name":"n","level":null,"note":"-"})"},
      {R"({"tags":[""],"name":"n","counts":{"a":1},"level":"low","note":"x"})",
       R"({"tags":[""],"name":"n","counts":{"a":1},"level":"low","note":"x"})"},
      {R"({"tags":[],"name":"","counts":{},"note":""})", R"({"name":"","level":null})"},
  };
  for (const auto& c : cases) {
    const auto read = from_text<Sparse>(c.input);
    ASSERT_TRUE(read.ok()) << c.input;
    EXPECT_EQ(to_json_text(read.value()), c.expected) << c.input;
  }
  // Reading needs nothing of it: absent keeps the default, null is still refused.
  EXPECT_EQ(text_outcome<Sparse>(R"({"name":"n","tags":null})"),
            "invalid type: null, expected a sequence at line 1 column 23");
}

TEST(CompactRecord, ShortArrayCountsValuesOrThePositionOfTheMissingField) {
  const struct {
    const char* input;
    const char* by_position;
    const char* by_count;
  } cases[] = {
      // they differ only when the array stops before a defaulted field that a required one follows
      {R"(["a"])", "invalid length 2, expected struct GapByPosition with 3 elements at line 1 column 5",
       "invalid length 1, expected struct GapByCount with 3 elements at line 1 column 5"},
      {R"([])", "invalid length 0, expected struct GapByPosition with 3 elements at line 1 column 2",
       "invalid length 0, expected struct GapByCount with 3 elements at line 1 column 2"},
      {R"(["a",1])", "invalid length 2, expected struct GapByPosition with 3 elements at line 1 column 7",
       "invalid length 2, expected struct GapByCount with 3 elements at line 1 column 7"},
      {R"(["a",null,"c"])", R"(ok: GapByPosition { first: "a", middle: None, last: "c" })",
       R"(ok: GapByCount { first: "a", middle: None, last: "c" })"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_outcome<GapByPosition>(c.input), c.by_position) << c.input;
    EXPECT_EQ(text_outcome<GapByCount>(c.input), c.by_count) << c.input;
    // a parsed value takes the same rule
    const std::string parsed = value_outcome<GapByPosition>(c.input);
    EXPECT_EQ(parsed, std::string(c.by_position).substr(0, parsed.size())) << c.input;
  }
}

TEST(CompactUnion, VariantsByIndex) {
  const Case cases[] = {
      {R"({"Desc":{"size":{},"tokenValue":""}})", "ok: Desc(Item {"},
      {R"({"Inline":{"size":{},"tokenValue":""}})", "ok: Inline { tag: None"},
      {R"("Empty")", "ok: Empty"},
      {R"({"Pair":[1,2]})", "ok: Pair([1, 2])"},
      {R"({"__Unknown__":"x"})", R"(ok: __Unknown__("x"))"},
      {R"("Desc")", "invalid type: unit variant, expected newtype variant at line 1 column 6"},
      {R"("desc")",
       "unknown variant `desc`, expected one of `Desc`, `Inline`, `Empty`, `Pair`, `__Unknown__` at line 1 column 6"},
      {R"({"Inline":null})", "invalid type: null, expected struct variant Choice::Inline at line 1 column 14"},
  };
  for (const auto& c : cases) {
    const std::string got = text_outcome<Choice>(c.input);
    EXPECT_EQ(got.substr(0, std::string(c.expected).size()), c.expected) << c.input;
  }
  Choice c{std::in_place_index<1>, Item{}};
  EXPECT_EQ(c.index(), 1u);
}

TEST(FloatLayout, ThresholdsInTheValuesOwnWidth) {
  const Case f32[] = {
      {"[0.0001,0.00001,1e16,1e15,0.1,1,-0.0,16777217]",
       "ok: [0.0001, 1e-5, 1e16, 1000000000000000.0, 0.1, 1.0, -0.0, 16777216.0]"},
      // Beyond the 32-bit range a value becomes the infinity of its sign: from halfway between the
      // largest float and the next power of two; below that it rounds to the largest float.
      {"[1e39,-1e39,3.4028235677973366e38,3.402823567797336e38,-3.4028235e38,1e-50]",
       "ok: [inf, -inf, inf, 3.4028235e38, -3.4028235e38, 0.0]"},
      {"[1e400]", "number out of range at line 1 column 6"},
  };
  for (const auto& c : f32) EXPECT_EQ(text_outcome<std::vector<float>>(c.input), c.expected) << c.input;
  const Case f64[] = {
      {"[0.0001,0.00009999999999999999,1e16,9999999999999998,1e20,1.5e-5,0.1]",
       "ok: [0.0001, 9.999999999999999e-5, 1e16, 9999999999999998.0, 1e20, 1.5e-5, 0.1]"},
  };
  for (const auto& c : f64) EXPECT_EQ(text_outcome<std::vector<double>>(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace vel::json::testing::compact
