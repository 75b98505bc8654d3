// The telemetry service's records: its settings, the metric record and the metrics summary.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "json/compact.hpp"

namespace vel::telemetry {

// The settings of one initialisation.  Readable from JSON with the six member names as keys
// (`authorization_header` optional, the rest required; "struct TelemetryInitConfig" in type
// errors).  Its printed form masks the credential; the form that is logged or put on a span,
// `debug_string`, leaves it out altogether.
struct TelemetryInitConfig {
  VEL_JSON_BODY(TelemetryInitConfig, "TelemetryInitConfig",
                (service_name, std::string)
                (collector_endpoint, std::string)
                (suppress_network_logs, bool, init(true))
                (suppress_otlp_debug, bool, init(true))
                (suppress_network_spans, bool, init(true))
                // The complete value of the "Authorization" header of every export request, or
                // none.  A deployment setting (`OBSERVE_COLLECTOR_AUTHORIZATION`).
                (authorization_header, std::optional<std::string>, masked))

  // The defaults: service "telemetry-service"; the endpoint from `OTEL_EXPORTER_OTLP_ENDPOINT`,
  // else `OBSERVE_COLLECTOR_ENDPOINT`, else the built-in collector URL; the three flags true; the
  // deployment's collector credential, if any.
  static TelemetryInitConfig defaults();

  // The form that is logged and attached to spans: the printed form of the five fields other
  // than the credential.
  std::string debug_string() const;
};
VEL_JSON_EXTERN_RECORD(TelemetryInitConfig);

// The collector credential configured for this deployment: the environment variable
// `OBSERVE_COLLECTOR_AUTHORIZATION` ("Basic " and the Base64 of user:password) when it is set and
// not empty, else none.
std::optional<std::string> deployment_collector_credential();

// The collector URL compiled into the program (a build setting; loopback by default).
std::string builtin_collector_endpoint();

enum class MetricType { Counter, Gauge, Histogram };

// "Counter", "Gauge" or "Histogram".
std::string_view metric_type_name(MetricType t);

struct TelemetryMetric {
  std::string name;
  MetricType metric_type = MetricType::Counter;
  double value = 0;
  std::map<std::string, std::string> labels;
  std::chrono::system_clock::time_point timestamp = std::chrono::system_clock::now();
};

struct SystemMetrics {
  std::uint64_t memory_usage_bytes = 0;
  double cpu_usage_percent = 0;
};

struct ApplicationMetrics {
  std::uint64_t websocket_connections = 0;
  std::uint64_t requests_total = 0;
  double response_time_ms = 0;
};

struct MetricsSummary {
  SystemMetrics system;
  ApplicationMetrics application;
  std::uint64_t metric_count = 0;
  std::uint64_t collection_seconds = 0;
  std::optional<std::chrono::system_clock::time_point> collection_started_at;
};

// A telemetry event record; only its tenant is used.
struct TelemetryEvent {
  std::string name;
  std::optional<std::string> tenant;
  std::map<std::string, std::string> attributes;
  // The tenant when the event has one, else `fallback`.
  std::string resolved_tenant(const std::string& fallback) const {
    return tenant ? *tenant : fallback;
  }
};

}  // namespace vel::telemetry
