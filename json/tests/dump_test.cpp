// The compact text of nlohmann::json values must be nlohmann's own dump, byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

#include "json/dump.hpp"
#include "json/write.hpp"

namespace vel::json {
namespace {

using Json = nlohmann::json;

std::string reference(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

TEST(DumpCompact, SameTextAsNlohmann) {
  const Json cases[] = {
      nullptr,
      true,
      false,
      0,
      -1,
      std::numeric_limits<std::int64_t>::min(),
      std::numeric_limits<std::uint64_t>::max(),
      1.0,
      -0.0,
      0.1,
      1e300,
      std::nan(""),
      std::numeric_limits<double>::infinity(),
      "",
      "plain",
      "quote \" back \\ slash / del \x7f",
      "\b\f\n\r\t",
      std::string("nul \0 esc \x1b unit \x1f", 19),
      "中文 é 😀 \xEF\xBF\xBF \xF4\x8F\xBF\xBF",
      "lone continuation \x80 here",
      "overlong \xC0\xAF and \xE0\x80\xAF",
      "surrogate \xED\xA0\x80",
      "above U+10FFFF \xF4\x90\x80\x80",
      "cut at the end \xE4\xB8",
      "cut in the middle \xE4\xB8 x",
      "\xFF\xFE",
      Json::array(),
      Json::object(),
      Json::array({1, "two", nullptr, Json::array({Json::object()})}),
      Json{{"b", 1}, {"a", Json{{"z", "\n"}, {"y", Json::array({2.5, false})}}}, {"key \"quoted\"", "v"}},
      Json{{"bad \xC3 key", "bad \xC3 value"}, {"", ""}},
      Json::binary({1, 2, 3}),
      Json::binary({1, 2, 3}, 0x6572),
  };
  for (const Json& v : cases) EXPECT_EQ(dump_compact(v), reference(v)) << reference(v);

  std::string out = "prefix:";
  append_compact(out, Json::array({"x"}));
  EXPECT_EQ(out, R"(prefix:["x"])");
}

// Random byte strings, mostly valid UTF-8 with escapes and now and then a broken sequence.
TEST(DumpCompact, RandomStringsMatchNlohmann) {
  std::mt19937 rng(7);
  const std::vector<std::string> pieces = {"a",  "Z",  " ",  "\"",  "\\",  "\n", "\x01", "\x1f", "\x7f",
                                           "é",  "中", "😀", "\x80", "\xC3", "\xE4\xB8", "\xF0\x9F", "\xED\xB0\x80",
                                           "\xF8", "\xC1\x81"};
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1), len(0, 12);
  for (int n = 0; n < 5000; ++n) {
    std::string s;
    for (std::size_t k = len(rng); k > 0; --k) s += pieces[pick(rng)];
    Json v = Json{{s, s}};
    ASSERT_EQ(dump_compact(v), reference(v)) << reference(v);
  }
}

// Strings are looked at in blocks of bytes: an escaped byte at every offset of a text that spans
// several blocks and a tail, alone, next to another and at both ends.
TEST(DumpCompact, EscapesAtEveryOffsetMatchNlohmann) {
  const std::string escaped[] = {"\"", "\\", "\n", "\x01", "\x1f", std::string(1, '\0')};
  const std::string plain = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ中文";  // 52 bytes
  for (const auto& e : escaped) {
    for (std::size_t at = 0; at <= plain.size(); ++at) {
      for (const std::string& s : {plain.substr(0, at) + e + plain.substr(at), plain.substr(0, at) + e + e,
                                   e + plain.substr(at) + e}) {
        Json v = s;
        ASSERT_EQ(dump_compact(v), reference(v)) << reference(v);
      }
    }
  }
  Json long_run = std::string(200, '"') + std::string(100, 'x') + std::string(33, '\n');
  EXPECT_EQ(dump_compact(long_run), reference(long_run));
}

// A JSON text written already escaped for a string that holds it: the one-pass form of a string is
// the escape of its JSON text, and an escaped string dumps as the string of the text it escapes.
TEST(DumpCompact, EscapedStringsMatchTheEscapeOfTheirText) {
  std::vector<std::string> texts = {"", "plain", "quote \" back \\ slash / del \x7f", "\b\f\n\r\t",
                                    std::string("nul \0 esc \x1b unit \x1f", 19), "中文 é 😀 \u2028 \u2029",
                                    std::string(40, '"') + std::string(17, '\\'), "sixteen bytes ok then \"\n"};
  const std::string plain = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ中文";  // 52 bytes
  for (const std::string e : {"\"", "\\", "\n", "\x01", "\x1f"})
    for (std::size_t at = 0; at <= plain.size(); at += at < 46 ? 1 : 3)  // whole characters only
      texts.push_back(plain.substr(0, at) + e + plain.substr(at));
  for (const auto& t : texts) {
    const std::string json_text = reference(Json(t));
    std::string expected;
    append_escaped(expected, json_text);
    std::string once = "x";
    append_json_string_escaped(once, t);
    ASSERT_EQ(once, "x" + expected) << json_text;
    ASSERT_EQ(expected, reference(Json(json_text)).substr(1, expected.size())) << json_text;
    // The escaped text sent as it stands is the string of the text that was escaped.
    ASSERT_EQ(dump_compact(Json{{"a", 1}, {"text", escaped_string(expected)}}),
              reference(Json{{"a", 1}, {"text", json_text}}));
  }
}

}  // namespace
}  // namespace vel::json
