// velmaris-read with the graphical POU body records: every type is listed, and reads through the
// program report positions and count skipped levels toward the nesting limit, down to elements
// inside bodies.
#include <gtest/gtest.h>

#include "run_read.hpp"

namespace vel::testing {
namespace {

// Both tests hand their tables to the shared helpers, which run the program and do the comparing.
// The first checks names in the listing; the second checks exit status, standard output and
// standard error of each read. Its rows mix accepted and refused documents, so they fix the
// printed form as well as the wording and position of errors.
TEST(VelmarisReadGraphicalBody, ListsEveryType) {
  expect_listed({"ConditionEnum", "ConnectionOrExpression", "PbAction", "PbActionBlock", "PbBody",
                 "PbCoil", "PbComment", "PbCondition", "PbConnector", "PbContact",
                 "PbContinuation", "PbErrorObject", "PbLeftPowerRail", "PbMacroStep",
                 "PbQualifier", "PbReference", "PbRightPowerRail", "PbSelectionConvergence",
                 "PbSelectionDivergence", "PbSimultaneousConvergence", "PbSimultaneousDivergence",
                 "PbStep", "PbTransition", "PbVendorElement", "PouElement", "PouFbdLdSfc",
                 "TBodyChoice", "TmBlock", "TmConnection", "TmConnectionPointIn",
                 "TmConnectionPointOut", "TmConnectionPointOutAction", "TmInOutVariable",
                 "TmInVariable", "TmInputOutputVariable", "TmInputVariable", "TmJump", "TmJumpStep",
                 "TmLabel", "TmOutVariable", "TmOutputVariable", "TmPosition", "TmReturn"});
}

TEST(VelmarisReadGraphicalBody, ReadsAndPrintsWithTheFamilyRules) {
  // 126 arrays, one inside the other. With the record's own object that makes 127 levels, which is
  // accepted. The row that wraps them in one more array reaches 128 and is refused at that
  // bracket: 6 characters of prefix and 126 brackets give column 132.
  const std::string skipped_126 = std::string(126, '[') + std::string(126, ']');
  const ReadCase cases[] = {
      {"TmPosition", R"({"x": 10, "y": 20})", 0, "TmPosition { x: 10.0, y: 20.0 }\n", ""},
      {"PbQualifier", R"("DS")", 1, "",
       "unknown variant `DS`, expected one of `Null`, `P1`, `N`, `P0`, `R`, `S`, `L`, `D`, `P`, "
       "`Ds`, `Dl`, `Sd`, `Sl` at line 1 column 4\n"},
      {"TmConnectionPointIn",
       "{\n  \"add_data\": [],\n  \"connection\": {\"Expression\": \"a + b\"}\n}", 0,
       "TmConnectionPointIn { rel_position: None, connection: Some(Expression(\"a + b\")), "
       "add_data: [], global_id: None }\n",
       ""},
      {"TmLabel", "{\n  \"position\": [0, 0],\n  \"add_data\": [],\n  \"local_id\": 5.0}", 1, "",
       "invalid type: floating point `5.0`, expected u64 at line 4 column 17\n"},
      // The record opens the first level: 126 skipped levels under an undeclared key fit, 127 do
      // not.
      {"TmPosition", R"({"z":)" + skipped_126 + R"(, "x": 1, "y": 2})", 0,
       "TmPosition { x: 1.0, y: 2.0 }\n", ""},
      {"TmPosition", R"({"z":[)" + skipped_126 + R"(], "x": 1, "y": 2})", 1, "",
       "recursion limit exceeded at line 1 column 132\n"},
      {"PouElement", R"({"Jump": {"position": [1, 2], "add_data": [], "local_id": 3, "label": "L", )"
                     R"("line": 4, "column": 5}})", 0,
       "Jump(TmJump { position: TmPosition { x: 1.0, y: 2.0 }, connection_point_in: None, add_data: "
       "[], documentation: None, local_id: 3, width: None, height: None, label: \"L\", "
       "execution_order_id: None, global_id: None, line: 4.0, column: 5.0 })\n",
       ""},
      {"PbBody", R"({"body": {"Sfc": [{"Step": {}}]}, "add_data": [], "documentation": []})", 1, "",
       "missing field `position` at line 1 column 29\n"},
  };
  // Both streams are compared in full, so expected texts here carry their own final line break.
  expect_reads(cases);
}

}  // namespace
}  // namespace vel::testing
