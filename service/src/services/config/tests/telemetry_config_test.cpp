/*
 * Checks how telemetry settings are put together from built-in defaults, environment variables and
 * explicit overrides, and what is logged on the way. An environment test sets variables, starts a
 * log capture, calls from_env() and then compares both the resulting record and the captured
 * events. The environment belongs to the whole process, so the fixture clears it around each test,
 * and these tests must not run concurrently in one process. The remaining tests cover
 * with_overrides() and the number reader directly, without touching the environment.
 */
#include "services/config/telemetry_config.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "base/log.hpp"

namespace vel::service {
namespace {

// A variable that a test sets must be listed here, or its value would survive into later tests in
// the same process.
constexpr const char* kVars[] = {
    "TELEMETRY_COLLECTOR_ENDPOINT",  "TELEMETRY_AUTH_TOKEN",
    "TELEMETRY_TENANT",              "TELEMETRY_REQUEST_TIMEOUT_SECS",
    "TELEMETRY_SUCCESS_WINDOW_SECS", "TELEMETRY_BACKLOG_THRESHOLD",
    "TELEMETRY_MAX_INFLIGHT_EVENTS", "TELEMETRY_CREDENTIAL_POLL_INTERVAL_SECS",
    "TELEMETRY_MAX_RETRY_ATTEMPTS",
};

// Every test starts and ends with none of the nine variables set.
class TelemetryConfigEnv : public ::testing::Test {
 protected:
  // Clearing beforehand removes values inherited from the shell that started the tests; clearing
  // afterwards protects whatever runs next.
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    for (const char* v : kVars) ::unsetenv(v);
  }
  // The last argument asks setenv to overwrite, which the table tests need because they set the
  // same variable again for each case.
  static void set(const char* name, const char* value) { ::setenv(name, value, 1); }
};

struct Logged {
  log::Level level;
  std::string message;
  std::vector<log::Field> fields;
};

// Copies out the parts of each captured event that tests compare, and checks the log target in
// passing. EXPECT is required here, since ASSERT does not compile in a function that returns a
// value.
std::vector<Logged> logged(const log::Capture& cap) {
  std::vector<Logged> out;
  for (const auto& e : cap->events()) {
    EXPECT_EQ(e.target, "sendraco::services::config");
    out.push_back({e.level, e.message, e.fields});
  }
  return out;
}

// The literal values matter: comparing from_env() with defaults() alone would still pass if a
// default were changed by mistake.
TEST_F(TelemetryConfigEnv, DefaultsWithoutVariablesAndNothingLogged) {
  log::Capture cap;
  auto c = TelemetryConfig::from_env();
  EXPECT_EQ(c, TelemetryConfig::defaults());
  EXPECT_EQ(c, TelemetryConfig::default_ref());
  EXPECT_EQ(c.collector_endpoint, "http://127.0.0.1");
  EXPECT_EQ(c.auth_token, "Bearer <replace-with-token>");
  EXPECT_EQ(c.tenant, "openobserve-default");
  EXPECT_EQ(c.request_timeout, Seconds(5));
  EXPECT_EQ(c.success_rate_window, Seconds(300));
  EXPECT_EQ(c.backlog_threshold, 5000u);
  EXPECT_EQ(c.max_inflight_events, 10000u);
  EXPECT_EQ(c.credential_poll_interval, Seconds(60));
  EXPECT_EQ(c.max_retry_attempts, 3u);
  EXPECT_TRUE(cap->events().empty());
}

// Accepted values run from 1 to 60 seconds. Larger ones are clamped, so 61 gives 60 and still
// counts as an override, while 0 and unreadable text fall back to the default 60 and do not. The
// value used is 60 in all these cases, so only the log tells them apart.
TEST_F(TelemetryConfigEnv, PollIntervalRules) {
  struct Case {
    const char* value;
    std::uint64_t used;
    // Also true when the given value equals the default, as with "60": being accepted counts, not
    // being different.
    bool overridden;      // named in the override line
    const char* warning;  // nullptr: none
  } cases[] = {
      {"60", 60, true, nullptr},
      {"1", 1, true, nullptr},
      {"61", 60, true,
       "Clamping TELEMETRY_CREDENTIAL_POLL_INTERVAL_SECS=61s to 60s (spec mandates <=60s)"},
      {"+5", 5, true, nullptr},
      {"05", 5, true, nullptr},
      {"0", 60, false,
       "Ignoring TELEMETRY_CREDENTIAL_POLL_INTERVAL_SECS=0; polling interval must be >=1s"},
      {" 5", 60, false,
       "Failed to parse TELEMETRY_CREDENTIAL_POLL_INTERVAL_SECS: invalid digit found in string"},
      {"-5", 60, false,
       "Failed to parse TELEMETRY_CREDENTIAL_POLL_INTERVAL_SECS: invalid digit found in string"},
      {"", 60, false,
       "Failed to parse TELEMETRY_CREDENTIAL_POLL_INTERVAL_SECS: cannot parse integer from empty "
       "string"},
      {"18446744073709551616", 60, false,
       "Failed to parse TELEMETRY_CREDENTIAL_POLL_INTERVAL_SECS: number too large to fit in "
       "target type"},
  };
  for (const auto& c : cases) {
    set("TELEMETRY_CREDENTIAL_POLL_INTERVAL_SECS", c.value);
    // A new capture for each case keeps the previous case's events out of the comparison.
    log::Capture cap;
    auto cfg = TelemetryConfig::from_env();
    EXPECT_EQ(cfg.credential_poll_interval, Seconds(c.used)) << c.value;
    auto ev = logged(cap);
    std::vector<std::string> warnings;
    for (const auto& e : ev)
      if (e.level == log::Level::Warn) warnings.push_back(e.message);
    if (c.warning) {
      EXPECT_EQ(warnings, std::vector<std::string>{c.warning}) << c.value;
    } else {
      EXPECT_TRUE(warnings.empty()) << c.value;
    }
    // Stays false when no override line is logged. The whole field list is compared, so the line
    // must name this setting and nothing else.
    bool listed = false;
    for (const auto& e : ev)
      if (e.message == "Telemetry configuration overrides detected via environment variables")
        listed = e.fields == std::vector<log::Field>{{"fields", "credential_poll_interval"}};
    EXPECT_EQ(listed, c.overridden) << c.value;
  }
}

// Zero is replaced by the default 3 with a warning, not taken as "no retries". The value is read
// as 32 bits, so 4294967296, one above the largest, is refused as too large.
TEST_F(TelemetryConfigEnv, RetryAttemptsRules) {
  struct Case {
    const char* value;
    std::uint32_t used;
    const char* warning;
  } cases[] = {
      {"2", 2, nullptr},
      {"4000000000", 4000000000u, nullptr},  // no upper bound
      {"0", 3, "Ignoring TELEMETRY_MAX_RETRY_ATTEMPTS=0; using default 3"},
      {"4294967296", 3,
       "Failed to parse TELEMETRY_MAX_RETRY_ATTEMPTS: number too large to fit in target type"},
      {"x", 3, "Failed to parse TELEMETRY_MAX_RETRY_ATTEMPTS: invalid digit found in string"},
  };
  for (const auto& c : cases) {
    set("TELEMETRY_MAX_RETRY_ATTEMPTS", c.value);
    log::Capture cap;
    // The macro evaluates its argument once, so from_env() runs once and a bad value yields a
    // single warning.
    EXPECT_EQ(TelemetryConfig::from_env().max_retry_attempts, c.used) << c.value;
    std::vector<std::string> warnings;
    for (const auto& e : logged(cap))
      if (e.level == log::Level::Warn) warnings.push_back(e.message);
    if (c.warning)
      EXPECT_EQ(warnings, std::vector<std::string>{c.warning}) << c.value;
    else
      EXPECT_TRUE(warnings.empty()) << c.value;
  }
}

// Unlike the poll interval and retry count, these four settings drop unreadable values silently.
// The cases are a non-number, a negative, an empty text and a number above the 64-bit maximum;
// none produces a warning or an override line.
TEST_F(TelemetryConfigEnv, QuietNumbersIgnoreBadValuesWithoutMessages) {
  set("TELEMETRY_REQUEST_TIMEOUT_SECS", "abc");
  set("TELEMETRY_SUCCESS_WINDOW_SECS", "-1");
  set("TELEMETRY_BACKLOG_THRESHOLD", "");
  set("TELEMETRY_MAX_INFLIGHT_EVENTS", "99999999999999999999");
  log::Capture cap;
  auto c = TelemetryConfig::from_env();
  EXPECT_EQ(c, TelemetryConfig::defaults());
  EXPECT_TRUE(cap->events().empty());
}

// Variables are set in a scrambled order to show that the log follows the record's field order. An
// empty tenant, a zero timeout and an endpoint with surrounding spaces are all accepted unchanged.
TEST_F(TelemetryConfigEnv, OverridesAreListedInFieldOrderWithoutTheToken) {
  set("TELEMETRY_TENANT", "");
  set("TELEMETRY_REQUEST_TIMEOUT_SECS", "0");
  set("TELEMETRY_COLLECTOR_ENDPOINT", " http://127.0.0.1:4318 ");
  set("TELEMETRY_MAX_INFLIGHT_EVENTS", "+7");
  set("TELEMETRY_SUCCESS_WINDOW_SECS", "18446744073709551615");
  set("TELEMETRY_AUTH_TOKEN", "s3cret-token");
  set("TELEMETRY_CREDENTIAL_POLL_INTERVAL_SECS", "120");
  set("TELEMETRY_MAX_RETRY_ATTEMPTS", "0");
  log::Capture cap;
  auto c = TelemetryConfig::from_env();
  EXPECT_EQ(c.tenant, "");
  EXPECT_EQ(c.request_timeout, Seconds(0));
  EXPECT_EQ(c.collector_endpoint, " http://127.0.0.1:4318 ");
  EXPECT_EQ(c.max_inflight_events, 7u);
  EXPECT_EQ(c.success_rate_window, Seconds(18446744073709551615ull));
  EXPECT_EQ(c.auth_token, "s3cret-token");  // bare, no "Bearer"
  // 120 is clamped to 60, which equals the default, yet the setting still appears in the override
  // list below.
  EXPECT_EQ(c.credential_poll_interval, Seconds(60));
  EXPECT_EQ(c.max_retry_attempts, 3u);

  auto ev = logged(cap);
  // The checks below index four events, so a different count must end the test here. Their order
  // is fixed: the clamp, the refused retry count, the override list, then the token warning.
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0].message,
            "Clamping TELEMETRY_CREDENTIAL_POLL_INTERVAL_SECS=120s to 60s (spec mandates <=60s)");
  EXPECT_EQ(ev[1].message, "Ignoring TELEMETRY_MAX_RETRY_ATTEMPTS=0; using default 3");
  EXPECT_EQ(ev[2].level, log::Level::Info);
  EXPECT_EQ(ev[2].message, "Telemetry configuration overrides detected via environment variables");
  // The retry count is missing because its 0 was refused, the backlog threshold because it was not
  // set, and the token because it is reported only by its own warning.
  EXPECT_EQ(ev[2].fields,
            (std::vector<log::Field>{{"fields",
                                      "collector_endpoint,tenant,request_timeout,"
                                      "success_rate_window,max_inflight_events,"
                                      "credential_poll_interval"}}));
  EXPECT_EQ(ev[3].level, log::Level::Warn);
  EXPECT_EQ(ev[3].message,
            "Telemetry auth token overridden via TELEMETRY_AUTH_TOKEN; ensure rotation is tracked "
            "and secret hot-swap is validated");
  // Searching for just the start of the token also catches a partly masked value such as
  // "s3cret-***".
  for (const auto& e : ev) {
    EXPECT_EQ(e.message.find("s3cret"), std::string::npos);
    for (const auto& f : e.fields) EXPECT_EQ(log::value_text(f.value).find("s3cret"), std::string::npos);
  }
}

// With only the token set, no override line with an empty list may appear.
TEST_F(TelemetryConfigEnv, TokenAloneGivesOnlyTheTokenWarning) {
  set("TELEMETRY_AUTH_TOKEN", "abc");
  log::Capture cap;
  (void)TelemetryConfig::from_env();
  auto ev = logged(cap);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].level, log::Level::Warn);
  EXPECT_NE(ev[0].message.find("TELEMETRY_AUTH_TOKEN"), std::string::npos);
}

// Arguments are positional: the third is the tenant, the fifth the success window, the seventh the
// in-flight limit and the ninth the retry count. An empty optional keeps the default.
TEST(TelemetryConfig, WithOverridesReplacesOnlyGivenValues) {
  auto c = TelemetryConfig::with_overrides(std::nullopt, std::nullopt, "acme", std::nullopt,
                                           Seconds(10), std::nullopt, 5u, std::nullopt, 9u);
  auto expected = TelemetryConfig::defaults();
  expected.tenant = "acme";
  expected.success_rate_window = Seconds(10);
  expected.max_inflight_events = 5;
  expected.max_retry_attempts = 9;
  EXPECT_EQ(c, expected);
  // The shared default instance is not changed by it.
  EXPECT_EQ(TelemetryConfig::default_ref(), TelemetryConfig::defaults());
  // Comparing addresses proves that both calls return the same object, not two equal copies.
  EXPECT_EQ(&TelemetryConfig::default_ref(), &TelemetryConfig::default_ref());
}

// Pins the edges of the number reader: 4294967295 still fits 32 bits and one more does not. A lone
// "+" is an invalid digit rather than an empty text, and trailing spaces are refused. If a result
// holds the other alternative, std::get throws and the test fails.
TEST(TelemetryConfig, NumberReaderLimits) {
  auto u32 = [](const char* s) { return parse_unsigned<std::uint32_t>(s); };
  EXPECT_EQ(std::get<std::uint32_t>(u32("4294967295")), 4294967295u);
  EXPECT_EQ(std::get<std::string>(u32("4294967296")), "number too large to fit in target type");
  EXPECT_EQ(std::get<std::string>(u32("+")), "invalid digit found in string");
  EXPECT_EQ(std::get<std::string>(u32("++1")), "invalid digit found in string");
  EXPECT_EQ(std::get<std::string>(u32("1 ")), "invalid digit found in string");
  EXPECT_EQ(std::get<std::uint64_t>(parse_unsigned<std::uint64_t>("18446744073709551615")),
            18446744073709551615ull);
}

}  // namespace
}  // namespace vel::service
