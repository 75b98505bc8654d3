// The engine's pure building blocks: URL rules, back-off, log throttle, topic matching, errors.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "mqtt/error.hpp"
#include "engine/log_suppressor.hpp"
#include "mqtt/engine_params.hpp"
#include "engine/topic_match.hpp"
#include "mqtt/url.hpp"
#include "base/result.hpp"

namespace vel::mqtt {
namespace {

using namespace std::chrono_literals;

struct ParseOk {
  std::string url;
  std::string scheme, host, authority;
  std::optional<std::uint16_t> port;
};

TEST(ParseMqttUrl, AcceptedUrls) {
  const std::vector<ParseOk> cases = {
      {"ws://127.0.0.1:1883", "ws", "127.0.0.1", "127.0.0.1:1883", 1883},
      {"WSS://h", "wss", "h", "h", std::nullopt},
      {"h:1883", "ws", "h", "h:1883", 1883},
      {"  ws://h:0  ", "ws", "h", "h:0", 0},
      {"ws://h:65535", "ws", "h", "h:65535", 65535},
      {"ws://h:00080", "ws", "h", "h:00080", 80},
      // A path or a bracket after the last colon leaves no port: the whole rest is the host.
      {"ws://h:1883/mqtt", "ws", "h:1883/mqtt", "h:1883/mqtt", std::nullopt},
      {"ws://[::1]", "ws", "[::1]", "[::1]", std::nullopt},
      {"ws://[::1]:8083", "ws", "[::1]", "[::1]:8083", 8083},
      {"ws://h:", "ws", "h:", "h:", std::nullopt},
      // The form of the host is not judged: connecting to it fails.
      {"ws://[::1:8083", "ws", "[::1", "[::1:8083", 8083},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto r = parse_mqtt_url(c.url);
    ASSERT_TRUE(std::holds_alternative<MqttUrlParse>(r)) << std::get<MqttError>(r).display();
    const auto& p = std::get<MqttUrlParse>(r);
    EXPECT_EQ(p.scheme, c.scheme);
    EXPECT_EQ(p.host, c.host);
    EXPECT_EQ(p.authority, c.authority);
    EXPECT_EQ(p.port, c.port);
  }
}

TEST(ParseMqttUrl, RejectedUrlsNameTheProblem) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"tcp://h:1883", "invalid mqtt url: unsupported scheme 'tcp' (allowed: ws, wss)"},
      {"MQTT://h", "invalid mqtt url: unsupported scheme 'mqtt' (allowed: ws, wss)"},
      {"://h", "invalid mqtt url: unsupported scheme '' (allowed: ws, wss)"},
      {"ws://", "invalid mqtt url: no host after 'ws://'"},
      {"WSS://", "invalid mqtt url: no host after 'wss://'"},
      {"ws://:1883", "invalid mqtt url: empty host in url 'ws://:1883'"},
      {":1883", "invalid mqtt url: empty host in url ':1883'"},
      {"ws://h:70000", "invalid mqtt url: invalid port '70000' in url 'ws://h:70000'"},
      {" ws://h:99999999999999999999 ",
       "invalid mqtt url: invalid port '99999999999999999999' in url ' ws://h:99999999999999999999 '"},
      {"   ", "invalid mqtt url:    "},
      {"", "invalid mqtt url: "},
  };
  for (const auto& [url, text] : cases) {
    SCOPED_TRACE(url);
    auto r = parse_mqtt_url(url);
    ASSERT_TRUE(std::holds_alternative<MqttError>(r));
    EXPECT_EQ(std::get<MqttError>(r).kind(), MqttError::Kind::InvalidUrl);
    EXPECT_EQ(std::get<MqttError>(r).display(), text);
  }
  EXPECT_FALSE(validate_mqtt_url("ws://h").has_value());
  ASSERT_TRUE(validate_mqtt_url("tcp://h").has_value());
  EXPECT_EQ(validate_mqtt_url("tcp://h")->kind(), MqttError::Kind::InvalidUrl);
}

TEST(NormalizeWsBrokerAddr, FormsTheConnectAddress) {
  const std::vector<std::tuple<std::string, std::uint16_t, std::string>> cases = {
      {"127.0.0.1", 5000, "ws://127.0.0.1:5000"},
      {"", 5000, "ws://127.0.0.1:5000"},
      {"   ", 1883, "ws://127.0.0.1:1883"},
      {"ws://[::1]:8083", 5000, "ws://[::1]:8083"},
      {"ws://h:", 5000, "ws://h::5000"},
      {"ws://h:1883/mqtt", 1883, "ws://h:1883"},
      {"ws://127.0.0.1:1883/mqtt", 9, "ws://127.0.0.1:1883"},
      {" wss://10.0.0.5 ", 1883, "wss://10.0.0.5:1883"},
      {"ws://10.0.0.5:8080/mqtt", 1883, "ws://10.0.0.5:8080"},
      {"[::1]", 1883, "ws://[::1]:1883"},
      {"[::1]:9001", 1883, "ws://[::1]:9001"},
      {"WS://h?x=1", 7, "WS://h:7"},  // the scheme keeps its case here
      {"h#frag", 7, "ws://h:7"},
      {"ws://", 7, "ws://127.0.0.1:7"},
      {":80", 7, "ws://:80:7"},  // a colon in first place is no port separator
  };
  for (const auto& [addr, port, want] : cases) {
    SCOPED_TRACE(addr);
    EXPECT_EQ(normalize_ws_broker_addr(addr, port), want);
  }
}

TEST(SplitHostPort, CutsAtThePortAndJudgesTheHost) {
  using P = HostPort::Problem;
  struct Case {
    std::string_view authority;
    HostPort want;
  };
  const Case cases[] = {
      {"127.0.0.1:1883", {"127.0.0.1", "1883", 1883, P::None}},
      {"127.0.0.1", {"127.0.0.1", "", std::nullopt, P::None}},
      {"broker.example:80", {"broker.example", "80", 80, P::None}},
      {"localhost", {"localhost", "", std::nullopt, P::None}},
      {"h:0", {"h", "0", 0, P::None}},
      {"h:00080", {"h", "00080", 80, P::None}},
      {"h:65535", {"h", "65535", 65535, P::None}},
      {"[::1]:8083", {"[::1]", "8083", 8083, P::None}},
      {"[::1]", {"[::1]", "", std::nullopt, P::None}},
      {"[2001:db8::7]:1", {"[2001:db8::7]", "1", 1, P::None}},
      {"[::ffff:127.0.0.1]:9001", {"[::ffff:127.0.0.1]", "9001", 9001, P::None}},
      // A port out of range, even with a host that is fine.
      {"h:65536", {"h", "65536", std::nullopt, P::PortOutOfRange}},
      {"[::1]:99999999999999999999", {"[::1]", "99999999999999999999", std::nullopt, P::PortOutOfRange}},
      {":70000", {"", "70000", std::nullopt, P::PortOutOfRange}},
      // No host.
      {"", {"", "", std::nullopt, P::EmptyHost}},
      {":1883", {"", "1883", 1883, P::EmptyHost}},
      // A colon or bracket out of place: an unclosed or empty literal, text after it, an IPv6
      // address without brackets (cut at its last colon), a colon with no digits after it.
      {"[::ab", {"[::ab", "", std::nullopt, P::StrayColonOrBracket}},
      {"[::1", {"[:", "1", 1, P::StrayColonOrBracket}},
      {"[::1:8083", {"[::1", "8083", 8083, P::StrayColonOrBracket}},
      {"[::1]x:80", {"[::1]x", "80", 80, P::StrayColonOrBracket}},
      {"[]:80", {"[]", "80", 80, P::StrayColonOrBracket}},
      {"[[::1]]", {"[[::1]]", "", std::nullopt, P::StrayColonOrBracket}},
      {"h]:80", {"h]", "80", 80, P::StrayColonOrBracket}},
      {"::1", {":", "1", 1, P::StrayColonOrBracket}},
      {"h:", {"h:", "", std::nullopt, P::StrayColonOrBracket}},
      {"h:80x", {"h:80x", "", std::nullopt, P::StrayColonOrBracket}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.authority);
    const HostPort got = split_host_port(c.authority);
    EXPECT_EQ(got.host, c.want.host);
    EXPECT_EQ(got.port_digits, c.want.port_digits);
    EXPECT_EQ(got.port, c.want.port);
    EXPECT_EQ(got.problem, c.want.problem);
  }
}

TEST(SplitHostPort, ResolverAndHeaderFormsOfTheHost) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      // host, as the resolver takes it, with port 8083 as a Host header writes it
      {"[::1]", "::1", "[::1]:8083"},
      {"::1", "::1", "[::1]:8083"},
      {"127.0.0.1", "127.0.0.1", "127.0.0.1:8083"},
      {"localhost", "localhost", "localhost:8083"},
      {"", "", ":8083"},
  };
  for (const auto& [host, bare, header] : cases) {
    SCOPED_TRACE(host);
    EXPECT_EQ(bare_host(host), bare);
    EXPECT_EQ(host_with_port(host, 8083), header);
  }
}

TEST(BrokerHostPort, TheHostKeepsItsBracketsAndABadAddressFallsBack) {
  const std::vector<std::tuple<std::string, std::string, std::uint16_t>> cases = {
      {"ws://127.0.0.1:1883", "127.0.0.1", 1883},
      {"ws://[::1]:8083", "[::1]", 8083},
      {"wss://broker.example:443", "broker.example", 443},
      {"[::1]:9001", "[::1]", 9001},
      // No port, or no host and port to connect to: the whole authority, the fallback port.
      {"ws://h", "h", 7},
      {"ws://h:70000", "h:70000", 7},
      {"ws://[::1:1883", "[::1:1883", 7},
      {"ws://::1", "::1", 7},
      {"ws://:80", ":80", 7},
  };
  for (const auto& [addr, host, port] : cases) {
    SCOPED_TRACE(addr);
    EXPECT_EQ(broker_host_port(addr, 7), std::pair(host, port));
  }
}

TEST(ReconnectPolicy, DoublesUpToTheCap) {
  ReconnectPolicy p;
  std::vector<std::chrono::seconds> seen;
  Duration d = p.initial_backoff;
  for (int i = 0; i < 8; ++i) {
    seen.push_back(std::chrono::duration_cast<std::chrono::seconds>(d));
    d = p.next_backoff(d);
  }
  EXPECT_EQ(seen, (std::vector<std::chrono::seconds>{1s, 2s, 4s, 8s, 16s, 30s, 30s, 30s}));
  EXPECT_EQ(p.next_backoff(16s), Duration(30s));
  EXPECT_EQ(p.next_backoff(30s), Duration(30s));
  EXPECT_EQ(p.next_backoff(250ms), Duration(500ms));

  ReconnectPolicy odd;
  odd.multiplier = 1.5;
  odd.max_backoff = 10s;
  EXPECT_EQ(odd.next_backoff(1s), Duration(1500ms));
  odd.multiplier = -1.0;  // undefined by the policy: stays within bounds
  EXPECT_EQ(odd.next_backoff(1s), Duration(10s));
  odd.multiplier = 1e300;
  EXPECT_EQ(odd.next_backoff(1s), Duration(10s));
}

TEST(ReconnectPolicy, DefaultsOfTheParameters) {
  MqttServiceImplParameters p;
  EXPECT_EQ(p.client_id, "vesper_default_client");
  EXPECT_FALSE(p.mqtt_url.has_value());
  EXPECT_EQ(p.reconnect.initial_backoff, Duration(1s));
  EXPECT_EQ(p.reconnect.max_backoff, Duration(30s));
  EXPECT_EQ(p.reconnect.multiplier, 2.0);
  EXPECT_EQ(p.reconnect.max_failures, 10u);
  EXPECT_EQ(p.keep_alive_secs, 5u);
  EXPECT_EQ(p.connection_timeout_secs, 5u);
  EXPECT_EQ(p.log_window_ms, 1000u);
  EXPECT_EQ(p.log_max_per_day, 60u);
  EXPECT_EQ(p.silence_timeout_secs, 60u);
  EXPECT_EQ(p.handshake_timeout_secs, 5u);
  EXPECT_EQ(p.pending_capacity, 1024u);
  EXPECT_EQ(p.broker_port, 1883);
}

// A clock that starts well past the first day, so the 24-hour cut-off is an ordinary time.
MonoTime day_two() { return MonoTime{} + std::chrono::hours(48); }

TEST(LogSuppressor, WindowPerKey) {
  LogSuppressor s(1s, 60);
  const MonoTime t0 = day_two();
  EXPECT_TRUE(s.should_log("a", t0));
  EXPECT_FALSE(s.should_log("a", t0 + 999ms));
  EXPECT_TRUE(s.should_log("b", t0 + 999ms));  // another key is not held back
  EXPECT_TRUE(s.should_log("a", t0 + 1s));
  EXPECT_EQ(s.history_size("a"), 2u);  // refused calls record nothing
}

TEST(LogSuppressor, DailyCapRollsAfter24Hours) {
  LogSuppressor s(1s, 60);
  const MonoTime t0 = day_two();
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(s.should_log("k", t0 + std::chrono::minutes(i)));
  // The 61st within 24 hours is refused, however long after the 60th.
  EXPECT_FALSE(s.should_log("k", t0 + std::chrono::hours(10)));
  EXPECT_EQ(s.history_size("k"), 60u);
  // Once the first one is more than 24 hours old, there is room for exactly one more.
  EXPECT_TRUE(s.should_log("k", t0 + std::chrono::hours(24) + 30s));
  EXPECT_FALSE(s.should_log("k", t0 + std::chrono::hours(24) + 45s));
  EXPECT_EQ(s.history_size("k"), 60u);
}

TEST(LogSuppressor, ThrottlesDuringTheClocksFirstDay) {
  // A monotonic clock that counts from boot cannot go back 24 hours: the window still holds.
  LogSuppressor s(1s, 2);
  const MonoTime t0 = MonoTime{} + 5s;
  EXPECT_TRUE(s.should_log("k", t0));
  EXPECT_FALSE(s.should_log("k", t0 + 10ms));
  EXPECT_TRUE(s.should_log("k", t0 + 2s));
  EXPECT_FALSE(s.should_log("k", t0 + 4s));  // cap of 2 reached
}

TEST(LogSuppressor, ZeroCapLogsNothing) {
  LogSuppressor s(1s, 0);
  EXPECT_FALSE(s.should_log("k", day_two()));
}

TEST(HeartbeatMonitor, SilentOnlyAfterTheTimeout) {
  HeartbeatMonitor m{std::nullopt, 60s};
  const MonoTime t0 = day_two();
  EXPECT_FALSE(m.is_silent(t0));
  m.last_activity = t0;
  EXPECT_FALSE(m.is_silent(t0 + 60s));
  EXPECT_TRUE(m.is_silent(t0 + 60s + 1ns));
}

TEST(MatchesTopic, Table) {
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"a/+/c", "a/b/c", true},   {"a/+/c", "a//c", true},   {"a/+/c", "a/b", false},
      {"a/+/c", "a/b/c/d", false}, {"a/#", "a", true},        {"a/#", "a/b", true},
      {"a/#", "a/b/c", true},      {"#", "", true},           {"#", "$SYS/x", true},
      {"+", "x", true},            {"+", "x/y", false},       {"+", "", true},
      {"a/b", "a/b/", false},      {"a/b", "a/b", true},      {"a/b", "a/B", false},
      {"a/b/", "a/b/", true},      {"", "", true},            {"", "a", false},
      {"/+", "/x", true},          {"+/+", "/", true},        {"a+/b", "a+/b", true},
      {"a+/b", "ax/b", false},     {"a/#/c", "a/x/y", true},  {"a/b#", "a/bc", false},
      {"+/#", "a", true},          {"a/+", "a", false},       {"tamro/system/#", "tamro/system/event", true},
  };
  for (const auto& [filter, topic, want] : cases) {
    EXPECT_EQ(matches_topic(filter, topic), want) << filter << " vs " << topic;
  }
}

TEST(MqttError, DisplayTexts) {
  EXPECT_EQ(MqttError::invalid_url("x").display(), "invalid mqtt url: x");
  EXPECT_EQ(MqttError::not_started().display(), "mqtt service not started");
  EXPECT_EQ(MqttError::shutdown_timeout().display(), "mqtt shutdown timed out (5s)");
  EXPECT_EQ(MqttError::reconnect_exhausted().display(), "mqtt reconnect exhausted (10 consecutive failures)");
  // Converts into the general error value with the same text.
  vel::Error e(MqttError::shutdown_timeout());
  EXPECT_EQ(e.text(), "mqtt shutdown timed out (5s)");
}

}  // namespace
}  // namespace vel::mqtt
