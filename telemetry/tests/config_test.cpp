// Telemetry settings: defaults from the environment, the printed form, joining signal paths.
#include <gtest/gtest.h>

#include "telemetry/service.hpp"
#include "telemetry/types.hpp"
#include "test_support.hpp"

namespace vel::telemetry {
namespace {

using testing::ScopedEnv;

TEST(TelemetryInitConfig, EndpointComesFromTheEnvironmentInOrder) {
  struct Case {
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
  EXPECT_TRUE(url.starts_with("https://127.0.0.1")) << url;
  EXPECT_TRUE(url.ends_with("/api/default")) << url;
}

TEST(TelemetryInitConfig, CredentialIsADeploymentSettingNeverPrinted) {
  {
    ScopedEnv none("OBSERVE_COLLECTOR_AUTHORIZATION", std::nullopt);
    EXPECT_FALSE(TelemetryInitConfig::defaults().authorization_header);
  }
  ScopedEnv cred("OBSERVE_COLLECTOR_AUTHORIZATION", "Basic dXNlcjpzZWNyZXQ=");
  auto cfg = TelemetryInitConfig::defaults();
  EXPECT_EQ(cfg.authorization_header, "Basic dXNlcjpzZWNyZXQ=");
  auto printed = cfg.debug_string();
  EXPECT_EQ(printed.find("dXNlcjpzZWNyZXQ"), std::string::npos);
  EXPECT_EQ(printed.find("authorization"), std::string::npos);
  EXPECT_NE(printed.find("service_name: \"telemetry-service\""), std::string::npos);
  EXPECT_NE(printed.find("suppress_network_spans: true"), std::string::npos);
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

TEST(TelemetryEvent, ResolvedTenant) {
  TelemetryEvent without;
  EXPECT_EQ(without.resolved_tenant("default"), "default");
  TelemetryEvent with;
  with.tenant = "acme";
  EXPECT_EQ(with.resolved_tenant("default"), "acme");
}

}  // namespace
}  // namespace vel::telemetry
