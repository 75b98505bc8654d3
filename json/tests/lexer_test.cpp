// The JSON text lexer: syntax errors with their positions, strings, numbers and nesting.
#include <gtest/gtest.h>

#include <string>

#include "test_records.hpp"
#include "test_support.hpp"

namespace vel::json::testing {
namespace {

// An error's column is the number of bytes taken on the current line when it is raised, so empty
// input fails at column 0 and three blanks at column 3. A byte that breaks the syntax is itself
// counted: in `{"x":tru}` the brace at 9 stands where `e` was due.
TEST(Lexer, SyntaxErrorsCarryTheirPosition) {
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {R"({"x":1,"y":2} x)", "trailing characters at line 1 column 15"},
      {R"({"x":1,"y":2}  )", "ok: Point { x: 1, y: 2 }"},
      {R"({"x":1,})", "trailing comma at line 1 column 8"},
      {R"({"x" 1})", "expected `:` at line 1 column 6"},
      {R"({"x":1 "y":2})", "expected `,` or `}` at line 1 column 8"},
      {R"({1:2})", "key must be a string at line 1 column 2"},
      {R"({"x":1)", "EOF while parsing an object at line 1 column 6"},
      {R"({"x":tru})", "expected ident at line 1 column 9"},
      {R"({"x":01})", "invalid number at line 1 column 7"},
      {R"({"x":-})", "invalid number at line 1 column 7"},
      {R"({"x":1.})", "invalid number at line 1 column 8"},
      {R"({"x":1e})", "invalid number at line 1 column 8"},
      {R"({"x":+1})", "expected value at line 1 column 6"},
      {R"([1,2)", "EOF while parsing a list at line 1 column 4"},
      {R"([1,])", "trailing comma at line 1 column 4"},
      {R"([1 2])", "expected `,` or `]` at line 1 column 4"},
      {"{\n  \"x\": true\n}", "invalid type: boolean `true`, expected i32 at line 2 column 11"},
      {"{\"x\":1,\r\n\"y\":2,\"y\":3}", "duplicate field `y` at line 2 column 9"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<Point>(c.input), c.expected) << c.input;
}

// `z` is no field of Point, so its value is passed over, yet its brackets, commas, keys, escapes
// and words are checked as strictly as those of a field.
TEST(Lexer, SkippedValuesMustBeWellFormed) {
  const Case cases[] = {
      {R"({"x":1,"y":2,"z":{"a":[1,{"b":null}],"c":"\u00e9"}})", "ok: Point { x: 1, y: 2 }"},
      {R"({"x":1,"y":2,"z":[1,2)", "EOF while parsing a list at line 1 column 21"},
      {R"({"x":1,"y":2,"z":{"a" 1}})", "expected `:` at line 1 column 23"},
      {R"({"x":1,"y":2,"z":[1,]})", "trailing comma at line 1 column 21"},
      {R"({"x":1,"y":2,"z":{"a":1,}})", "trailing comma at line 1 column 25"},
      {R"({"x":1,"y":2,"z":{3:1}})", "key must be a string at line 1 column 19"},
      {R"({"x":1,"y":2,"z":"\q"})", "invalid escape at line 1 column 20"},
      {R"({"x":1,"y":2,"z":nul})", "expected ident at line 1 column 21"},
      {R"({"x":1,"y":2,"z":1e999})", "ok: Point { x: 1, y: 2 }"},  // skipped numbers are not converted
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<Point>(c.input), c.expected) << c.input;
}

TEST(Lexer, StringsAreValidatedAndUnescaped) {
  struct S {
    std::string input;
    std::string expected;
  };
  const S cases[] = {
      {R"({"text":"a\"b\\c\/d\b\f\n\r\t"})", "ok: \"a\\\"b\\\\c/d\\u{8}\\u{c}\\n\\r\\t\""},
      {R"({"text":"\u00e9\u4e2d\ud83d\ude00"})", "ok: \"é中😀\""},
      {"{\"text\":\"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\"}", "ok: \"é中😀\""},
      {R"({"text":"\ud83d"})", "lone leading surrogate in hex escape at line 1 column 15"},
      {R"({"text":"\ud83d)", "EOF while parsing a string at line 1 column 15"},
      {R"({"text":"\ud83dx"})", "lone leading surrogate in hex escape at line 1 column 15"},
      {R"({"text":"\ud83d\u0041"})", "lone leading surrogate in hex escape at line 1 column 21"},
      {R"({"text":"\ude00"})", "lone trailing surrogate in hex escape at line 1 column 15"},
      {R"({"text":"\u12g4"})", "invalid escape at line 1 column 14"},
      {R"({"text":"\x"})", "invalid escape at line 1 column 11"},
      {"{\"text\":\"a\x01\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 11"},
      {"{\"text\":\"a\xFF\"}", "invalid unicode code point at line 1 column 11"},
      {"{\"text\":\"\xC0\xAF\"}", "invalid unicode code point at line 1 column 10"},        // overlong
      {"{\"text\":\"\xED\xA0\x80\"}", "invalid unicode code point at line 1 column 10"},    // surrogate
      {"{\"text\":\"\xF4\x90\x80\x80\"}", "invalid unicode code point at line 1 column 10"},  // > U+10FFFF
      {"{\"text\":\"abc", "EOF while parsing a string at line 1 column 12"},
  };
  for (const auto& c : cases) {
    // A new record for each case, so a text left by an earlier one cannot pass for this result.
    Scalars out;
    std::string got;
    // read_text returns something that tests true only when the read failed; only then may the
    // error be displayed.
    if (auto e = read_text(c.input, out)) got = e->display();
    else got = "ok: " + printed(out.text);
    EXPECT_EQ(got, c.expected) << c.input;
  }
}

TEST(Lexer, KeysAreComparedAfterUnescaping) {
  EXPECT_EQ(text_outcome<Point>(R"({"\u0078":1,"y":2})"), "ok: Point { x: 1, y: 2 }");
  // Case matters: `X` is skipped as an unknown key, and the lack of `x` shows only at the closing
  // brace, column 13.
  EXPECT_EQ(text_outcome<Point>(R"({"X":1,"y":2})"), "missing field `x` at line 1 column 13");
}

// An empty `inner` leaves the innermost pair empty without changing the depth, and an empty
// `close` gives text that is opened but never closed.
std::string nested(int levels, const std::string& open, const std::string& close, const std::string& inner) {
  std::string s;
  for (int i = 0; i < levels; ++i) s += open;
  s += inner;
  for (int i = 0; i < levels; ++i) s += close;
  return s;
}

TEST(Lexer, OneNestingCounterFor127Levels) {
  // The record itself is the first level; its any-JSON field holds the rest.
  const std::string ok = R"({"extra":)" + nested(126, "[", "]", "1") + "}";
  EXPECT_EQ(text_outcome<Bag>(ok).substr(0, 3), "ok:");
  // The prefix `{"extra":` takes 9 bytes and the record is level 1, so the 127th bracket would
  // open level 128; it stands at column 9 + 127 = 136.
  const std::string deep = R"({"extra":)" + nested(127, "[", "]", "1") + "}";
  EXPECT_EQ(text_outcome<Bag>(deep), "recursion limit exceeded at line 1 column 136");
  // Recursive records count every level too.
  std::string tree;
  // Each round opens one more Tree inside `left`. The final null opens nothing, so 127 rounds fill
  // the limit exactly and the 128 below exceed it.
  for (int i = 0; i < 127; ++i) tree += R"({"name":"n","left":)";
  tree += "null";
  for (int i = 0; i < 127; ++i) tree += "}";
  EXPECT_EQ(text_outcome<Tree>(tree).substr(0, 3), "ok:");
  std::string deeper;
  for (int i = 0; i < 128; ++i) deeper += R"({"name":"n","left":)";
  deeper += "null";
  for (int i = 0; i < 128; ++i) deeper += "}";
  EXPECT_EQ(text_outcome<Tree>(deeper).substr(0, 24), "recursion limit exceeded");
  // Unions and unit enumerations in object form count as well.
  const std::string shapes = R"({"shapes":)" + nested(1, "[", "]", R"({"Dot":{"x":1,"y":2}})") + "}";
  EXPECT_EQ(text_outcome<Bag>(shapes).substr(0, 3), "ok:");
}

// A depth of 100000 would exceed the limit if skipped levels counted and would strain the call
// stack if each took a call.
TEST(Lexer, SkippedValuesDoNotCountAndDoNotRecurse) {
  const std::string text = R"({"x":1,"y":2,"z":)" + nested(100000, "[", "]", "") + "}";
  EXPECT_EQ(text_outcome<Point>(text), "ok: Point { x: 1, y: 2 }");
  const std::string objects = R"({"z":)" + nested(50000, R"({"a":)", "}", "null") + R"(,"x":1,"y":2})";
  EXPECT_EQ(text_outcome<Point>(objects), "ok: Point { x: 1, y: 2 }");
  // A family that counts skipped levels too.
  ReadOptions counting;
  counting.count_skipped_levels = true;
  // With counting on, the record and 126 skipped arrays make 127 levels. One array more fails at
  // its own bracket: 17 bytes of prefix + 127 = column 144.
  const std::string skip126 = R"({"x":1,"y":2,"z":)" + nested(126, "[", "]", "") + "}";
  EXPECT_EQ(text_outcome<Point>(skip126, counting), "ok: Point { x: 1, y: 2 }");
  const std::string skip127 = R"({"x":1,"y":2,"z":)" + nested(127, "[", "]", "") + "}";
  EXPECT_EQ(text_outcome<Point>(skip127, counting), "recursion limit exceeded at line 1 column 144");
  // The brace after 1000 unclosed brackets stands where a value or `]` is due, at 17 + 1000 + 1 =
  // 1018.
  const std::string broken = R"({"x":1,"y":2,"z":)" + nested(1000, "[", "", "") + "}";
  EXPECT_EQ(text_outcome<Point>(broken), "expected value at line 1 column 1018");
}

}  // namespace
}  // namespace vel::json::testing
