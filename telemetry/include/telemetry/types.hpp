// The telemetry service's records: its settings, the metric record and the metrics summary.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vel::telemetry {

// The settings of one initialisation.
struct TelemetryInitConfig {
  std::string service_name;
  std::string collector_endpoint;
  bool suppress_network_logs = true;
  bool suppress_otlp_debug = true;
  bool suppress_network_spans = true;
  // The complete value of the "Authorization" header of every export request, or none.  A
  // deployment setting (`OBSERVE_COLLECTOR_AUTHORIZATION`); never printed or logged.
  std::optional<std::string> authorization_header;

  // The defaults: service "telemetry-service"; the endpoint from `OTEL_EXPORTER_OTLP_ENDPOINT`,
  // else `OBSERVE_COLLECTOR_ENDPOINT`, else the built-in collector URL; the three flags true; the
  // deployment's collector credential, if any.
  static TelemetryInitConfig defaults();

  // The printed form: the five fields other than the credential, by name.
  std::string debug_string() const;
};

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
