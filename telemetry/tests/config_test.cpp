// Telemetry settings: defaults from the environment, the printed form, joining signal paths.
#include <gtest/gtest.h>

#include "json/record.hpp"
#include "telemetry/service.hpp"
#include "telemetry/types.hpp"
#include "test_support.hpp"

namespace vel::telemetry {
namespace {

using testing::ScopedEnv;

// Each row puts both variables in place, builds the defaults and compares the endpoint. The first
// variable that holds readable text wins, even when that text is empty; then comes the second, and
// the built-in address is used only when neither gives one.
TEST(TelemetryInitConfig, EndpointComesFromTheEnvironmentInOrder) {
  struct Case {
    // nullopt stands for an unset variable and "" for one set to nothing; the optional keeps the
    // two apart because they lead to different endpoints.
    std::optional<std::string> otel, observe;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"http://a:1", "http://b:2", "http://a:1"},
      {std::nullopt, "http://b:2", "http://b:2"},
      {"", "http://b:2", ""},  // set but empty counts as set
      {std::string("\xff\xfe"), "http://b:2", "http://b:2"},  // not valid text: as if unset
      {std::nullopt, std::nullopt, builtin_collector_endpoint()},
  };
  for (const auto& c : cases) {
    // Both variables are pinned in every row, including the unset ones, so a value from the shell
    // that runs the tests cannot change the result. The guards must be in place before defaults()
    // reads the environment.
    ScopedEnv a("OTEL_EXPORTER_OTLP_ENDPOINT", c.otel);
    ScopedEnv b("OBSERVE_COLLECTOR_ENDPOINT", c.observe);
    auto cfg = TelemetryInitConfig::defaults();
    EXPECT_EQ(cfg.collector_endpoint, c.expected);
    EXPECT_EQ(cfg.service_name, "telemetry-service");
    EXPECT_TRUE(cfg.suppress_network_logs && cfg.suppress_otlp_debug && cfg.suppress_network_spans);
  }
}

TEST(TelemetryInitConfig, BuiltInCollectorIsALoopbackHttpsUrlUnderApiDefault) {
  auto url = builtin_collector_endpoint();
  // Only the two ends of the URL are compared, which leaves whatever stands between host and path,
  // such as a port, open.
  EXPECT_TRUE(url.starts_with("https://127.0.0.1")) << url;
  EXPECT_TRUE(url.ends_with("/api/default")) << url;
}

TEST(TelemetryInitConfig, CredentialIsADeploymentSettingNeverPrinted) {
  {
    // The inner block ends this guard before the next one takes over the same variable, so the two
    // settings do not overlap.
    ScopedEnv none("OBSERVE_COLLECTOR_AUTHORIZATION", std::nullopt);
    EXPECT_FALSE(TelemetryInitConfig::defaults().authorization_header);
  }
  ScopedEnv cred("OBSERVE_COLLECTOR_AUTHORIZATION", "Basic dXNlcjpzZWNyZXQ=");
  auto cfg = TelemetryInitConfig::defaults();
  EXPECT_EQ(cfg.authorization_header, "Basic dXNlcjpzZWNyZXQ=");
  auto printed = cfg.debug_string();
  // The search text is the encoded credential without its trailing "=", so a printed form that
  // dropped only the padding would still be caught.
  EXPECT_EQ(printed.find("dXNlcjpzZWNyZXQ"), std::string::npos);
  // The field name has to be absent as well, so the printed form does not even tell that a
  // credential is configured.
  EXPECT_EQ(printed.find("authorization"), std::string::npos);
  EXPECT_NE(printed.find("service_name: \"telemetry-service\""), std::string::npos);
  EXPECT_NE(printed.find("suppress_network_spans: true"), std::string::npos);
}

TEST(TelemetryInitConfig, ReadsTheSixKeysFromJson) {
  // Two flags are false here because the defaults are all true, so a reader that kept its defaults
  // would fail the comparison. The unknown key holds a nested object and array, which must be
  // skipped as a whole.
  const std::string all = R"({"service_name": "velmaris", "collector_endpoint": "http://127.0.0.1:4318",
      "suppress_network_logs": false, "suppress_otlp_debug": true, "suppress_network_spans": false,
      "authorization_header": "Basic dXNlcjpwYXNz", "extra": {"ignored": [1]}})";
  auto cfg = json::from_text<TelemetryInitConfig>(all);
  ASSERT_TRUE(cfg.ok()) << cfg.error().text();
  EXPECT_EQ(*cfg, (TelemetryInitConfig{"velmaris", "http://127.0.0.1:4318", false, true, false,
                                       "Basic dXNlcjpwYXNz"}));

  struct Case {
    std::string text;
    std::string error;  // empty: reads, without a credential
  };
  const std::string five = R"("service_name": "s", "collector_endpoint": "e", "suppress_network_logs": true,
 "suppress_otlp_debug": true, "suppress_network_spans": true)";
  // An object may leave the credential out or give null, but an array is read by position and
  // needs all six elements, the null included. A short array is reported at its closing bracket:
  // five elements end at column 28, three at column 16.
  const std::vector<Case> cases = {
      {"{" + five + "}", ""},
      {"{" + five + R"(, "authorization_header": null})", ""},
      {R"(["s", "e", true, true, true, null])", ""},
      {R"(["s", "e", true, true, true])", "invalid length 5, expected struct TelemetryInitConfig with 6 elements at line 1 column 28"},
      {R"({"service_name": "s", "collector_endpoint": "e", "suppress_network_logs": true,
 "suppress_network_spans": true})",
       "missing field `suppress_otlp_debug` at line 2 column 32"},
      {"{" + five + R"(, "service_name": "t"})", "duplicate field `service_name` at line 2 column 76"},
      {R"({"service_name": "s", "collector_endpoint": "e", "suppress_network_logs": "yes"})",
       "invalid type: string \"yes\", expected a boolean at line 1 column 79"},
      {R"("velmaris")", "invalid type: string \"velmaris\", expected struct TelemetryInitConfig at line 1 column 10"},
      {R"(["s", "e", true])", "invalid length 3, expected struct TelemetryInitConfig with 6 elements at line 1 column 16"},
  };
  for (const auto& c : cases) {
    auto r = json::from_text<TelemetryInitConfig>(c.text);
    if (c.error.empty()) {
      // The error text is streamed only when the assertion fails, so error() is not called on a
      // result that holds a value.
      ASSERT_TRUE(r.ok()) << c.text << "\n" << r.error().text();
      EXPECT_FALSE(r->authorization_header);
    } else {
      ASSERT_FALSE(r.ok()) << c.text;
      EXPECT_EQ(r.error().text(), c.error);
    }
  }
}

TEST(TelemetryInitConfig, PrintedFormMasksTheCredentialAndTheLoggedFormLeavesItOut) {
  // The quotes in the endpoint show that printing escapes string values, and the single false flag
  // shows that each flag is printed under its own name.
  TelemetryInitConfig cfg{"velmaris", "http://h:1/\"q\"", true, false, true, "Basic dXNlcjpwYXNz"};
  EXPECT_EQ(json::printed(cfg),
            R"(TelemetryInitConfig { service_name: "velmaris", collector_endpoint: "http://h:1/\"q\"", )"
            R"(suppress_network_logs: true, suppress_otlp_debug: false, suppress_network_spans: true, )"
            R"(authorization_header: Some(<redacted>) })");
  EXPECT_EQ(cfg.debug_string(),
            R"(TelemetryInitConfig { service_name: "velmaris", collector_endpoint: "http://h:1/\"q\"", )"
            R"(suppress_network_logs: true, suppress_otlp_debug: false, suppress_network_spans: true })");
  // Without a credential the full form says None instead of the mask, while the logged form ends
  // at the same field as before.
  cfg.authorization_header.reset();
  EXPECT_TRUE(json::printed(cfg).ends_with("authorization_header: None }"));
  EXPECT_TRUE(cfg.debug_string().ends_with("suppress_network_spans: true }"));
}

TEST(SignalPath, JoiningRule) {
  struct Case {
    std::string endpoint;
    std::string path;
    std::string url;
  };
  const std::vector<Case> cases = {
      {"https://h/api/default", "/v1/traces", "https://h/api/default/v1/traces"},
      {"https://h/api/default/", "/v1/traces", "https://h/api/default/v1/traces"},
      {"https://h/v1/traces", "/v1/traces", "https://h/v1/traces"},
      {"https://h/v1/traces/", "/v1/traces", "https://h/v1/traces/v1/traces"},
      {"", "/v1/traces", "/v1/traces"},
      {"https://h/v1/metrics", "/v1/metrics", "https://h/v1/metrics"},
      {"https://h/v1/metrics", "/v1/logs", "https://h/v1/metrics/v1/logs"},
      {"https://h/V1/METRICS", "/v1/metrics", "https://h/V1/METRICS/v1/metrics"},
      {"https://h/x?q=1", "/v1/logs", "https://h/x?q=1/v1/logs"},
  };
  for (const auto& c : cases) EXPECT_EQ(join_signal_path(c.endpoint, c.path), c.url) << c.endpoint;
  EXPECT_EQ(ensure_metrics_path("https://h/api/default"), "https://h/api/default/v1/metrics");
  EXPECT_EQ(ensure_logs_path("https://h/api/default/"), "https://h/api/default/v1/logs");
}

// The argument is only a fallback: a tenant carried by the event itself takes precedence.
TEST(TelemetryEvent, ResolvedTenant) {
  TelemetryEvent without;
  EXPECT_EQ(without.resolved_tenant("default"), "default");
  TelemetryEvent with;
  with.tenant = "acme";
  EXPECT_EQ(with.resolved_tenant("default"), "acme");
}

}  // namespace
}  // namespace vel::telemetry
