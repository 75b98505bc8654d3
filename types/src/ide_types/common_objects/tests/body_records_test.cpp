// The records that hold a body, named with the test body: actions with references and inline
// bodies, action blocks, macro steps, transitions and their conditions, and charts nested through
// them up to the nesting limit.
#include <gtest/gtest.h>

#include <string>

#include "ide_types/common_objects/tests/test_body.hpp"
#include "ide_types/tamro_library/tests/support.hpp"

namespace vel::types::iec::test_body {
namespace {

using vel::types::testing::Case;
using vel::types::testing::outcome;

const std::string kAt = R"("position": [0, 0], "add_data": [], "line": 1, "column": 2)";
const std::string kPos = "TmPosition { x: 0.0, y: 0.0 }";

// The printed action with `reference`, `inline` and `qualifier` as given and nothing else.
std::string action(const std::string& reference, const std::string& inline_body,
                   const std::string& qualifier, int local_id = 1) {
  return "PbAction { rel_position: " + kPos + ", reference: " + reference +
         ", inline: " + inline_body +
         ", connection_point_out: None, add_data: [], documentation: None, local_id: " +
         std::to_string(local_id) + ", qualifier: " + qualifier +
         ", width: None, height: None, duration: None, indicator: None, execution_order_id: None, "
         "global_id: None }";
}

TEST(PbAction, CarriesAReferenceAnInlineBodyBothOrNeither) {
  const std::string at = R"("rel_position": [0, 0], "add_data": [], "local_id": 1)";
  const Case cases[] = {
      {"{" + at + R"(, "reference": {"name": "A1"}, "inline": {"St": "x := 1;"}})",
       "ok: " + action(R"(Some(PbReference { name: "A1" }))", R"(Some(St("x := 1;")))", "None")},
      {"{" + at + R"(, "inline": {"Sfc": []}})", "ok: " + action("None", "Some(Sfc([]))", "None")},
      {"{" + at + R"(, "line": 3, "column": 4})", "ok: " + action("None", "None", "None")},
      {"{" + at + R"(, "qualifier": null})", "ok: " + action("None", "None", "None")},
      {"{" + at + R"(, "qualifier": "Null"})", "ok: " + action("None", "None", "Some(Null)")},
      {"{" + at + R"(, "qualifier": {"L": null}})", "ok: " + action("None", "None", "Some(L)")},
      {"{" + at + R"(, "qualifier": "DS"})",
       "unknown variant `DS`, expected one of `Null`, `P1`, `N`, `P0`, `R`, `S`, `L`, `D`, `P`, "
       "`Ds`, `Dl`, `Sd`, `Sl`"},
      {R"({"position": [0, 0], "add_data": [], "local_id": 1})", "missing field `rel_position`"},
      {"{" + at + R"(, "inline": {"Fbd": []}})", "unknown variant `Fbd`, expected `St` or `Sfc`"},
      {"{" + at + R"(, "reference": {}})", "missing field `name`"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome<Action>(c.input), c.expected) << c.input;
}

TEST(PbAction, ArrayFormHoldsAllFourteenFields) {
  EXPECT_EQ(
      outcome<Action>(
          R"([[1, 2], ["A1"], {"St": "a"}, {"add_data": []}, [], "doc", 7, "Sl", 3, 4, "T#5s",)"
          R"( "ind", 9, "g"])"),
      "ok: PbAction { rel_position: TmPosition { x: 1.0, y: 2.0 }, reference: Some(PbReference { "
      "name: \"A1\" }), inline: Some(St(\"a\")), connection_point_out: Some(TmConnectionPointOut "
      "{ rel_position: None, expression: None, add_data: [], global_id: None }), add_data: [], "
      "documentation: Some(\"doc\"), local_id: 7, qualifier: Some(Sl), width: Some(3.0), height: "
      "Some(4.0), duration: Some(\"T#5s\"), indicator: Some(\"ind\"), execution_order_id: "
      "Some(9), global_id: Some(\"g\") }");
  EXPECT_EQ(outcome<Action>(
                R"([[1, 2], null, null, null, [], null, 7, null, null, null, null, null, null])"),
            "invalid length 13, expected struct PbAction with 14 elements");
}

TEST(PbActionBlock, KeepsItsActionsInOrderAndFailsOnABadOne) {
  const std::string first =
      R"({"rel_position": [0, 0], "add_data": [], "local_id": 1, "qualifier": "N"})";
  const std::string second =
      R"({"rel_position": [0, 0], "add_data": [], "local_id": 2, "reference": {"name": "B"}})";
  const std::string block = "{" + kAt + R"(, "local_id": 5, "action": )";
  EXPECT_EQ(outcome<ActionBlock>(block + "[" + first + ", " + second + "]}"),
            "ok: PbActionBlock { position: " + kPos + ", connection_point_in: None, action: [" +
                action("None", "None", "Some(N)") + ", " +
                action(R"(Some(PbReference { name: "B" }))", "None", "None", 2) +
                "], add_data: [], documentation: None, local_id: 5, negated: None, width: None, "
                "height: None, execution_order_id: None, global_id: None, line: 1.0, "
                "column: 2.0 }");
  const Case failures[] = {
      {block + "[" + first + R"(, {"rel_position": [0, 0], "add_data": []}]})",
       "missing field `local_id`"},
      {block + first + "}", "invalid type: map, expected a sequence"},
      {block + "null}", "invalid type: null, expected a sequence"},
      {"{" + kAt + R"(, "local_id": 5, "actions": []})", "missing field `action`"},
      {block + R"([], "negated": "true"})", R"(invalid type: string "true", expected a boolean)"},
  };
  for (const auto& c : failures) EXPECT_EQ(outcome<ActionBlock>(c.input), c.expected) << c.input;
}

TEST(PbCondition, TakesExactlyOneSourceOfThreeKinds) {
  const std::string reference =
      R"(PbCondition { negated: None, condition: Reference(PbReference { name: "c" }) })";
  const Case cases[] = {
      {R"({"condition": {"Reference": {"name": "c"}}})", "ok: " + reference},
      {R"([null, {"Reference": ["c"]}])", "ok: " + reference},
      {R"({"negated": false, "condition": {"ConnectionPointIn": {"add_data": [], "connection": {"Expression": "a"}}}})",
       "ok: PbCondition { negated: Some(false), condition: ConnectionPointIn(TmConnectionPointIn "
       "{ rel_position: None, connection: Some(Expression(\"a\")), add_data: [], global_id: None "
       "}) }"},
      {R"({"condition": {"Inline": {"St": "a AND b"}}})",
       R"(ok: PbCondition { negated: None, condition: Inline(St("a AND b")) })"},
      {R"({"negated": true})", "missing field `condition`"},
      {R"({"condition": {"reference": {"name": "c"}}})",
       "unknown variant `reference`, expected one of `Reference`, `ConnectionPointIn`, `Inline`"},
      {R"({"condition": "Reference"})", "invalid type: unit variant, expected newtype variant"},
      {R"({"condition": "Other"})",
       "unknown variant `Other`, expected one of `Reference`, `ConnectionPointIn`, `Inline`"},
      {R"({"condition": {}})", "expected value"},
      {R"({"condition": {"Reference": {"name": "c"}, "Inline": {"St": "x"}}})", "expected value"},
      {R"({"condition": null})", "expected value"},
      {R"({"condition": []})", "expected value"},
      {R"({"condition": {"Reference": {"name": "c"}})", "EOF while parsing an object"},
      {R"({"condition": {)", "EOF while parsing an object"},
      {"{\"condition\": { \n ", "EOF while parsing an object"},
      {R"({"condition": {"Reference": {}}})", "missing field `name`"},
      {R"({"condition": {"Reference": {"name": "c"}}, "condition": 1})",
       "duplicate field `condition`"},
      {R"([true])", "invalid length 1, expected struct PbCondition with 2 elements"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome<Condition>(c.input), c.expected) << c.input;
}

TEST(PbTransition, ReadsItsConditionAndAChartInsideIt) {
  const std::string head = "{" + kAt + R"(, "local_id": 3)";
  const std::string inner = R"({"Transition": {)" + kAt + R"(, "local_id": 4, "priority": 0}})";
  const std::string tail =
      ", add_data: [], documentation: None, width: None, height: None, local_id: ";
  EXPECT_EQ(
      outcome<Transition>(head + R"(, "condition": {"condition": {"Inline": {"Sfc": [)" + inner +
                          "]}}}}"),
      "ok: PbTransition { position: " + kPos +
          ", connection_point_in: None, connection_point_out: None, condition: Some(PbCondition { "
          "negated: None, condition: Inline(Sfc([Transition(PbTransition { position: " +
          kPos + ", connection_point_in: None, connection_point_out: None, condition: None" + tail +
          "4, priority: Some(0), execution_order_id: None, global_id: None, line: 1.0, column: "
          "2.0 })])) })" +
          tail +
          "3, priority: None, execution_order_id: None, global_id: None, line: 1.0, column: 2.0 }");
  EXPECT_NE(outcome<Transition>(head + R"(, "condition": null})")
                .find("connection_point_out: None, condition: None, "),
            std::string::npos);
  EXPECT_EQ(outcome<Transition>(head + R"(, "priority": -1})"),
            "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(outcome<Transition>(
                head + R"(, "condition": {"condition": {"Inline": {"Sfc": [{"Step": {}}]}}}})"),
            "missing field `position`");
}

TEST(PbMacroStep, HoldsABodyOfAnyKind) {
  const std::string head = "{" + kAt + R"(, "local_id": 3)";
  auto printed = [&](const std::string& body) {
    return "ok: PbMacroStep { position: " + kPos +
           ", connection_point_in: None, connection_point_out: None, body: " + body +
           ", add_data: [], documentation: None, local_id: 3, width: None, height: None, name: "
           "None, execution_order_id: None, global_id: None, line: 1.0, column: 2.0 }";
  };
  EXPECT_EQ(outcome<MacroStep>(head + R"(, "body": {"St": "x"}})"), printed(R"(Some(St("x")))"));
  EXPECT_EQ(outcome<MacroStep>(head + R"(, "body": null})"), printed("None"));
  EXPECT_EQ(outcome<MacroStep>(head + "}"), printed("None"));
  EXPECT_EQ(outcome<MacroStep>(head + R"(, "body": {"Sfc": [{"Step": {}}]}})"),
            "missing field `position`");
}

// A chart of `depth` macro steps, each holding the next one's chart, around a text body; the
// innermost macro step also has an undeclared key holding `skipped` nested arrays.  The body of
// macro step k opens two levels, its element two more, so the innermost macro step object is
// level 4 * depth and its skipped arrays go 4 * depth + skipped deep.
std::string nested_charts(int depth, int skipped) {
  std::string s;
  for (int k = 0; k < depth; ++k)
    s +=
        R"({"Sfc": [{"MacroStep": {"position": [0, 0], "add_data": [], "local_id": 1, "line": 1, "column": 2, "body": )";
  s += R"({"St": "x"})";
  if (depth > 0 && skipped > 0)
    s += R"(, "x": )" + std::string(skipped, '[') + std::string(skipped, ']');
  for (int k = 0; k < depth; ++k) s += "}}]}";
  return s;
}

TEST(SampleBody, ChartsNestThroughMacroStepsUpToTheNestingLimitSkippedLevelsIncluded) {
  // 31 macro steps take 124 levels and their text body 125.
  const std::string deepest = outcome<SampleBody>(nested_charts(31, 0));
  ASSERT_TRUE(deepest.starts_with("ok: Sfc([MacroStep(PbMacroStep { ")) << deepest.substr(0, 200);
  std::size_t steps = 0;
  for (auto at = deepest.find("PbMacroStep"); at != std::string::npos;
       at = deepest.find("PbMacroStep", at + 1))
    ++steps;
  EXPECT_EQ(steps, 31u);
  // Values skipped under undeclared keys count too.
  EXPECT_EQ(outcome<SampleBody>(nested_charts(31, 3)).substr(0, 3), "ok:");
  EXPECT_EQ(outcome<SampleBody>(nested_charts(31, 4)), "recursion limit exceeded");
  EXPECT_EQ(outcome<SampleBody>(nested_charts(32, 0)), "recursion limit exceeded");
  // Far past the limit, in read bodies and in skipped values alike, the read fails cleanly.
  EXPECT_EQ(outcome<SampleBody>(nested_charts(20000, 0)), "recursion limit exceeded");
  EXPECT_EQ(outcome<SampleBody>(nested_charts(1, 200000)), "recursion limit exceeded");
}

}  // namespace
}  // namespace vel::types::iec::test_body
