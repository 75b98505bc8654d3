// Building the telemetry service component: its construction parameters, the component, and the
// package's own container module.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>

#include "telemetry/service_interface.hpp"

namespace vel::otel::sdk {
class SdkMeterProvider;
class SdkTracerProvider;
class SdkLoggerProvider;
}  // namespace vel::otel::sdk

namespace vel::telemetry {

// A value behind its own reader-writer lock, shared by every holder of the component and by its
// background tasks.  Locks are held only for short copies and swaps, never across a suspension.
template <class T>
struct Guarded {
  mutable std::shared_mutex mu;
  T value{};
};
template <class T>
using Store = std::shared_ptr<Guarded<T>>;
template <class T>
Store<T> make_store() {
  return std::make_shared<Guarded<T>>();
}

using MetricMap = std::map<std::string, TelemetryMetric>;

// The component's construction parameters: its nine stores, fresh by default.  A component built
// from them shares them with whoever else holds them.
struct TelemetryServiceParameters {
  Store<MetricMap> metrics_store = make_store<MetricMap>();
  Store<std::optional<std::chrono::steady_clock::time_point>> collection_start_time =
      make_store<std::optional<std::chrono::steady_clock::time_point>>();
  Store<std::optional<TelemetryInitConfig>> init_config = make_store<std::optional<TelemetryInitConfig>>();
  Store<std::shared_ptr<otel::sdk::SdkMeterProvider>> meter_provider =
      make_store<std::shared_ptr<otel::sdk::SdkMeterProvider>>();
  Store<bool> otel_initialized = make_store<bool>();
  Store<std::shared_ptr<otel::sdk::SdkTracerProvider>> tracer_provider =
      make_store<std::shared_ptr<otel::sdk::SdkTracerProvider>>();
  Store<bool> traces_initialized = make_store<bool>();
  Store<std::shared_ptr<otel::sdk::SdkLoggerProvider>> logger_provider =
      make_store<std::shared_ptr<otel::sdk::SdkLoggerProvider>>();
  Store<bool> logs_initialized = make_store<bool>();
};

// A new telemetry component over `params` (by default fresh stores: nothing configured, nothing
// exported yet).
std::shared_ptr<ITelemetryService> make_service(TelemetryServiceParameters params = {});

// The telemetry package's own container module, holding this one component.  The service's
// container builds the component itself and does not use it.
struct TelemetryModule {
  std::shared_ptr<ITelemetryService> telemetry_service;
  // The module with a component over `params` when given, else over fresh stores.
  static TelemetryModule build(std::optional<TelemetryServiceParameters> params = std::nullopt);
};

// Joins a collector endpoint and a signal path ("/v1/traces", "/v1/metrics", "/v1/logs"): the
// endpoint unchanged when it already ends with the path; else the path without its leading slash
// after an endpoint that ends with "/"; else endpoint and path.  Nothing else is checked.
std::string join_signal_path(const std::string& endpoint, std::string_view path);
inline std::string ensure_metrics_path(const std::string& endpoint) {
  return join_signal_path(endpoint, "/v1/metrics");
}
inline std::string ensure_logs_path(const std::string& endpoint) {
  return join_signal_path(endpoint, "/v1/logs");
}

}  // namespace vel::telemetry
