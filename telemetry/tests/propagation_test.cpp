/*
 * Runs tables of accepted and refused header values through parse_traceparent and
 * parse_tracestate, then both headers together through extract_trace_context. The parsers report a
 * refusal as an empty optional, so the tables hold the expected outcome beside each value, and a
 * failing row prints its input.
 */
#include <gtest/gtest.h>

#include "telemetry/api.hpp"

namespace vel::otel {
namespace {

// 32 hex digits here and 16 in kSpan; with the version, the flags and three dashes a header has
// 2+1+32+1+16+1+2 = 55 characters.
constexpr const char* kTrace = "4bf92f3577b34da6a3ce929d0e0e4736";
constexpr const char* kSpan = "00f067aa0ba902b7";

// Joins the fields unchecked, so a row can spoil any of them. The tail is added without a dash,
// which lets the table try it with and without one.
std::string tp(const std::string& version, const std::string& trace, const std::string& span,
               const std::string& flags, const std::string& tail = "") {
  return version + "-" + trace + "-" + span + "-" + flags + tail;
}

TEST(Traceparent, AcceptsAndRejectsByTheW3CRules) {
  struct Case {
    std::string value;
    bool valid;
  };
  // The row with 31 trace digits and 17 span digits still has 55 characters in all, so it fails
  // only if the position of the dashes is checked and not just the length.
  const std::vector<Case> cases = {
      {tp("00", kTrace, kSpan, "01"), true},
      {tp("00", kTrace, kSpan, "00"), true},
      {"  " + tp("00", kTrace, kSpan, "01") + "\t", true},       // optional white space
      {tp("01", kTrace, kSpan, "01", "-what-the-future-holds"), true},  // later version: extra fields
      {tp("cc", kTrace, kSpan, "01"), true},
      {tp("00", kTrace, kSpan, "01", "-extra"), false},           // version 00 is exactly 55 chars
      {tp("01", kTrace, kSpan, "01", "extra"), false},            // extra part without "-"
      {tp("ff", kTrace, kSpan, "01"), false},                     // forbidden version
      {tp("0g", kTrace, kSpan, "01"), false},
      {tp("00", "4BF92F3577B34DA6A3CE929D0E0E4736", kSpan, "01"), false},  // upper case
      {tp("00", std::string(32, '0'), kSpan, "01"), false},       // all-zero trace id
      {tp("00", kTrace, std::string(16, '0'), "01"), false},      // all-zero parent id
      {tp("00", std::string(kTrace).substr(1), kSpan + std::string("0"), "01"), false},
      {tp("00", kTrace, kSpan, "0x"), false},
      {tp("00", kTrace, kSpan, "1"), false},
      {"00_" + std::string(kTrace) + "-" + kSpan + "-01", false},
      {"", false},
  };
  for (const auto& c : cases) {
    auto ctx = parse_traceparent(c.value);
    EXPECT_EQ(ctx.has_value(), c.valid) << c.value;
  }
}

TEST(Traceparent, GivesIdsAndFlags) {
  auto ctx = parse_traceparent(tp("00", kTrace, kSpan, "01"));
  // Stops the test here on a refusal, since the lines below dereference the result.
  ASSERT_TRUE(ctx);
  // Each pair of hex digits gives one byte, in the order of the text: kTrace begins with "4b" and
  // ends with "36", kSpan ends with "b7".
  EXPECT_EQ(ctx->trace_id[0], 0x4b);
  EXPECT_EQ(ctx->trace_id[15], 0x36);
  EXPECT_EQ(ctx->span_id[0], 0x00);
  EXPECT_EQ(ctx->span_id[7], 0xb7);
  EXPECT_EQ(ctx->flags, 1);
}

TEST(Tracestate, ValidatesMembersAndNormalises) {
  struct Case {
    std::string value;
    // std::nullopt means that the whole header is refused, even if one member alone is bad;
    // otherwise this is the normalised text.
    std::optional<std::string> result;
  };
  std::string thirty_two, thirty_three;
  // k0=v to k31=v go into both strings and k32=v only into the longer one, which brackets the
  // limit of 32. The keys differ, so the duplicate rule cannot be what refuses it.
  for (int i = 0; i < 33; ++i) {
    std::string m = "k" + std::to_string(i) + "=v";
    if (i < 32) thirty_two += (i ? "," : "") + m;
    thirty_three += (i ? "," : "") + m;
  }
  // A tenant key may start with a digit where a simple key may not, hence the different results
  // for "1tenant@sys" and "1rojo". The last two rows bracket the value limit of 256 characters.
  const std::vector<Case> cases = {
      {"rojo=00f067aa0ba902b7,congo=t61rcWkgMzE", "rojo=00f067aa0ba902b7,congo=t61rcWkgMzE"},
      {" rojo=1 ,\t,congo=2 ", "rojo=1,congo=2"},               // blanks and empty members
      {"", ""},
      {"tenant@system=x", "tenant@system=x"},
      {"1tenant@sys=x", "1tenant@sys=x"},
      {"a/b*c_d-e=x", "a/b*c_d-e=x"},
      {"Rojo=1", std::nullopt},                                 // upper-case key
      {"1rojo=1", std::nullopt},                                // simple key must start with a letter
      {"rojo=1,rojo=2", std::nullopt},                          // duplicate key
      {"rojo", std::nullopt},                                   // no "="
      {"rojo=", std::nullopt},                                  // empty value
      {"rojo=a=b", std::nullopt},                               // "=" inside the value
      {"rojo=a b", "rojo=a b"},                                 // inner blank allowed
      {"t@toolongsystemid1=x", std::nullopt},                   // system id over 14 chars
      {std::string("rojo=\x7f"), std::nullopt},
      {thirty_two, thirty_two},
      {thirty_three, std::nullopt},                             // more than 32 members
      {"k=" + std::string(256, 'v'), "k=" + std::string(256, 'v')},
      {"k=" + std::string(257, 'v'), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_tracestate(c.value), c.result) << c.value;
}

TEST(ExtractTraceContext, KeepsParentAndDropsOnlyABadTracestate) {
  std::map<std::string, std::string> carrier = {{"traceparent", tp("00", kTrace, kSpan, "01")},
                                                {"tracestate", "Bad=1"}};
  auto ctx = extract_trace_context(carrier);
  ASSERT_TRUE(ctx);
  // The upper-case key spoils the tracestate alone; the parent is kept so that the trace goes on.
  EXPECT_EQ(ctx->tracestate, "");
  carrier["tracestate"] = "good=1";
  EXPECT_EQ(extract_trace_context(carrier)->tracestate, "good=1");
  // A tracestate has no meaning without a valid parent, so even a good one gives no context by
  // itself.
  EXPECT_FALSE(extract_trace_context({{"tracestate", "good=1"}}));
  EXPECT_FALSE(extract_trace_context({{"traceparent", "garbage"}}));
}

}  // namespace
}  // namespace vel::otel
