// Reading records from JSON text and from parsed values: forms, presence, errors and limits.
#include <gtest/gtest.h>

#include "test_records.hpp"

namespace vel::json::testing {
namespace {

TEST(ReadRecord, NestedShapesRoundTrip) {
  const char* text =
      R"({"points":[{"x":1,"y":2},[3,4]],"counts":{"a":1},"color":"navy",)"
      R"("shapes":["Nothing",{"Dot":{"x":1,"y":1}},{"Corner":[1,2]},{"Label":"x"}],)"
      R"("extra":{"b":[1,-2,1.5,null,true]},"password":"pw"})";
  auto r = from_text<Bag>(text);
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(printed(r.value()),
            R"(Bag { points: [Point { x: 1, y: 2 }, Point { x: 3, y: 4 }], counts: {"a": 1}, color: Some(blue), )"
            R"(shapes: [Nothing, Dot(Point { x: 1, y: 1 }), Corner { x: 1, y: 2 }, Label("x")], )"
            R"(extra: Object {"b": Array [Number(1), Number(-2), Number(1.5), Null, Bool(true)]}, )"
            R"(password: Some(<redacted>) })");
  auto again = from_text<Bag>(to_json_text(r.value()));
  ASSERT_TRUE(again.ok()) << again.error().text();
  EXPECT_EQ(again.value(), r.value());
  auto from_parsed = from_value<Bag>(nlohmann::json::parse(text));
  ASSERT_TRUE(from_parsed.ok()) << from_parsed.error().text();
  EXPECT_EQ(from_parsed.value(), r.value());
}

TEST(ReadRecord, RecursionThroughBoxAndList) {
  auto t = from_text<Tree>(R"({"name":"a","left":{"name":"b"},"children":[{"name":"c"}]})");
  ASSERT_TRUE(t.ok()) << t.error().text();
  EXPECT_EQ(printed(t.value()),
            R"(Tree { name: "a", left: Some(Tree { name: "b", left: None, children: [] }), )"
            R"(children: [Tree { name: "c", left: None, children: [] }] })");
  Tree copy = t.value();
  copy.left->get().name = "changed";
  EXPECT_EQ(t.value().left->get_if()->name, "b");  // copies are deep
}

}  // namespace
}  // namespace vel::json::testing
