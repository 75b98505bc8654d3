// The printed form: texts, floats, optional values, lists, maps, unions, JSON values, secrets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_records.hpp"
#include "test_support.hpp"

namespace vel::json::testing {
namespace {

TEST(Printed, TextEscapes) {
  struct S {
    std::string text;
    std::string expected;
  };
  // The NUL case needs its length of 5, since a plain literal would end at the zero byte. The
  // literal before `break` is split because `b` is a hex digit and would be taken into the `\xA0`
  // escape.
  const S cases[] = {
      {"a\"b\nc", R"("a\"b\nc")"},
      {"it's", R"("it's")"},
      {"back\\slash\ttab\rcr", R"("back\\slash\ttab\rcr")"},
      {std::string("nul\0x", 5), R"("nul\0x")"},
      {"\x1b[0m", R"("\u{1b}[0m")"},
      {"\x7f", R"("\u{7f}")"},
      {"中文 é 😀", R"("中文 é 😀")"},
      {"no\xC2\xA0" "break", R"("no\u{a0}break")"},     // space separator other than the space
      {"e\xCC\x81", R"("e\u{301}")"},                     // combining acute: grapheme extend
      {"zw\xE2\x80\x8B" "sp", R"("zw\u{200b}sp")"},      // format
      {"ls\xE2\x80\xA8", R"("ls\u{2028}")"},              // line separator
      {"pu\xEE\x80\x80", R"("pu\u{e000}")"},              // private use
      {"un\xCD\xB8", R"("un\u{378}")"},                   // unassigned
      {"zwj\xE2\x80\x8D", R"("zwj\u{200d}")"},            // format and grapheme extend
  };
  for (const auto& c : cases) EXPECT_EQ(printed(c.text), c.expected) << c.text;
}

TEST(Printed, FloatLayouts) {
  struct D {
    double v;
    const char* expected;
  };
  // The exponent form starts at 1e16 and below 0.0001: 1e15 is written out with `.0`, 0.00001
  // becomes `1e-5`. Zero keeps its sign.
  const D doubles[] = {
      {1, "1.0"},         {0.1, "0.1"},       {0.25, "0.25"},       {-2.5, "-2.5"},
      {100, "100.0"},     {1e20, "1e20"},     {1e16, "1e16"},       {1e15, "1000000000000000.0"},
      {0.00001, "1e-5"},  {0.0001, "0.0001"}, {1.5e-7, "1.5e-7"},   {-3e20, "-3e20"},
      {0.0, "0.0"},       {-0.0, "-0.0"},     {123456.789, "123456.789"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {5e-324, "5e-324"}, {1.7976931348623157e308, "1.7976931348623157e308"},
  };
  for (const auto& d : doubles) EXPECT_EQ(printed(d.v), d.expected) << d.v;
  EXPECT_EQ(printed(5.0f), "5.0");
  // A float gets the shortest digits that identify it as a float; widened to double first, it
  // would print as 0.10000000149011612.
  EXPECT_EQ(printed(0.1f), "0.1");
  EXPECT_EQ(printed(0.00001f), "1e-5");
  EXPECT_EQ(printed(16777216.0f), "16777216.0");
  EXPECT_EQ(printed(3.4028235e38f), "3.4028235e38");
}

TEST(Printed, NumbersInDescriptionsAndJsonValues) {
  // Error descriptions never switch to an exponent in these cases, however large or small the
  // number.
  EXPECT_EQ(describe_float(1e20), "floating point `100000000000000000000.0`");
  EXPECT_EQ(describe_float(1.5e-7), "floating point `0.00000015`");
  EXPECT_EQ(describe_float(5), "floating point `5.0`");
  struct D {
    double v;
    const char* expected;
  };
  // JSON text has its own lower bound: 0.00001 is still written out here, though the printed form
  // gives `1e-5`, and the exponent begins at 1e-6.
  const D json_floats[] = {{100, "100.0"}, {1e16, "1e16"}, {1e-6, "1e-6"}, {0.00001, "0.00001"},
                           {1.5, "1.5"},   {-0.0, "-0.0"}, {1e15, "1000000000000000.0"}};
  for (const auto& d : json_floats) {
    std::string out;
    append_float_json(out, d.v, false);
    EXPECT_EQ(out, d.expected) << d.v;
  }
}

TEST(Printed, JsonValuesKeepSortedKeys) {
  // A value kept in a JSON field is converted, so 1e400 fails, while a skipped number that large
  // passes.
  EXPECT_EQ(text_outcome<Bag>(R"({"extra":[1e400]})"), "number out of range at line 1 column 15");
  // Integers beyond 64 bits are held as floats in a JSON value.
  auto big = from_text<Bag>(R"({"extra":[18446744073709551616,-9223372036854775809,1e-7]})");
  ASSERT_TRUE(big.ok()) << big.error().text();
  EXPECT_EQ(printed(big.value().extra),
            "Array [Number(1.8446744073709552e19), Number(-9.223372036854776e18), Number(1e-7)]");
  // The input has `b` before `a` and the output the reverse. `-0` becomes a float because an
  // integer cannot hold the sign of zero.
  auto r = from_text<Bag>(R"({"extra":{"b":1,"a":[true,"x\n",null,-5,18446744073709551615,2.50,-0,{}]}})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(printed(r.value().extra),
            R"(Object {"a": Array [Bool(true), String("x\n"), Null, Number(-5), Number(18446744073709551615), )"
            R"(Number(2.5), Number(-0.0), Object {}], "b": Number(1)})");
  EXPECT_EQ(to_json_text(r.value().extra), R"({"a":[true,"x\n",null,-5,18446744073709551615,2.5,-0.0,{}],"b":1})");
}

// The two passwords differ in length as well as in letters, so equal output shows that neither
// gets through. Whether a password is present does stay visible.
TEST(Printed, SecretsNeverShowTheirValue) {
  Bag a, b;
  a.password = "hunter2";
  b.password = "other";
  EXPECT_EQ(printed(a), printed(b));
  EXPECT_EQ(printed(a).find("hunter2"), std::string::npos);
  Bag none;
  EXPECT_NE(printed(none).find("password: None"), std::string::npos);
}

// The printed name is separate from the JSON one: red prints as `Red` but is read from `red`. A
// value outside the enumeration prints as its number.
TEST(Printed, EnumerationsAndUnions) {
  EXPECT_EQ(printed(Color::red), "Red");
  EXPECT_EQ(printed(Color::blue), "blue");
  EXPECT_EQ(printed(static_cast<Color>(7)), "7");
  EXPECT_EQ(printed(std::optional<Color>{}), "None");
  // The alternative is picked by index, since several hold a Point. Index 3 prints its fields
  // right after the variant's name, without the `Point` that a Dot would show.
  EXPECT_EQ(printed(Shape{std::in_place_index<3>, Point{1, 2}}), "Corner { x: 1, y: 2 }");
  EXPECT_EQ(printed(Shape{std::in_place_index<0>}), "Nothing");
  EXPECT_EQ(printed(Empty{}), "Empty");
  EXPECT_EQ(printed(std::vector<int32_t>{}), "[]");
  EXPECT_EQ(printed(Settings{}), R"(Settings { name: "", note: None, port: 8080, flag: Some(true) })");
}

}  // namespace
}  // namespace vel::json::testing
