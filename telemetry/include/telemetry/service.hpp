// Building the telemetry service component.
#pragma once

#include <memory>

#include "telemetry/service_interface.hpp"

namespace vel::telemetry {

// A new telemetry component with fresh stores (nothing configured, nothing exported yet).
std::shared_ptr<ITelemetryService> make_service();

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
