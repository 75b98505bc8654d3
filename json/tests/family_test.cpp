// Family read options follow the record being read: skipped values count toward the nesting limit
// inside the counting family and never inside the other, however the two nest.
#include <gtest/gtest.h>

#include "family_records.hpp"
#include "test_support.hpp"

namespace vel::json::testing {
namespace {

using drawing::Drawing;
using message::Envelope;
using message::Header;

std::string arrays(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

TEST(Family, SkippedLevelsFollowTheRecordBeingRead) {
  struct Row {
    std::string input;
    std::string expected;  // the outcome's first characters
  };
  const Row rows[] = {
      // The envelope counts: its own level and 126 skipped ones fill the 127.
      {R"({"x":)" + arrays(126) + R"(,"header":{"id":1}})", "ok: Envelope { header: Header { id: 1 }, drawing: None }"},
      {R"({"x":)" + arrays(127) + R"(,"header":{"id":1}})", "recursion limit exceeded at line 1 column 132"},
      // A drawing inside it does not count what it skips, nor what its markers hold.
      {R"({"header":{"id":1},"drawing":{"x":)" + arrays(500) + R"(,"mark":{"m":)" + arrays(500) + "}}}",
       "ok: Envelope { header: Header { id: 1 }, drawing: Some(Drawing { mark: Some(Mark), notes: [], header: None, "
       "inner: None }) }"},
      // A header inside the drawing counts again: envelope, drawing and header leave 124 levels.
      {R"({"header":{"id":1},"drawing":{"header":{"id":2,"x":)" + arrays(124) + "}}}", "ok: Envelope"},
      {R"({"header":{"id":1},"drawing":{"header":{"id":2,"x":)" + arrays(125) + "}}}",
       "recursion limit exceeded at line 1 column 176"},
      // ... and so does an envelope nested in the drawing, while the drawing around it still does not.
      {R"({"header":{"id":1},"drawing":{"inner":{"header":{"id":2},"x":)" + arrays(124) + R"(},"y":)" +
           arrays(300) + "}}",
       "ok: Envelope"},
      {R"({"header":{"id":1},"drawing":{"inner":{"header":{"id":2},"x":)" + arrays(125) + "}}}",
       "recursion limit exceeded at line 1 column 186"},
  };
  for (const auto& r : rows) {
    const std::string got = text_outcome<Envelope>(r.input);
    EXPECT_EQ(got.substr(0, r.expected.size()), r.expected) << r.input.substr(0, 80);
  }
}

TEST(Family, TheOutermostRecordsFamilyAppliesUnasked) {
  ReadOptions counting;
  counting.count_skipped_levels = true;
  // A drawing read on its own with counting options still skips without counting, iteratively.
  const std::string deep = R"({"x":)" + arrays(100000) + "}";
  EXPECT_EQ(text_outcome<Drawing>(deep, counting), "ok: Drawing { mark: None, notes: [], header: None, inner: None }");
  auto drawn = from_text<Drawing>(deep);
  ASSERT_TRUE(drawn.ok()) << drawn.error().text();
  // A header counts without being asked to.
  EXPECT_EQ(text_outcome<Header>(R"({"id":1,"x":)" + arrays(126) + "}"), "ok: Header { id: 1 }");
  auto header = from_text<Header>(R"({"id":1,"x":)" + arrays(127) + "}");
  ASSERT_FALSE(header.ok());
  EXPECT_EQ(header.error().text(), "recursion limit exceeded at line 1 column 139");
  // The declared levels of a drawing count in every family.
  std::string nested;
  for (int i = 0; i < 64; ++i) nested += R"({"header":{"id":1},"drawing":{"inner":)";
  nested += "null";
  for (int i = 0; i < 64; ++i) nested += "}}";
  EXPECT_EQ(text_outcome<Envelope>(nested).substr(0, 24), "recursion limit exceeded");
}

}  // namespace
}  // namespace vel::json::testing
