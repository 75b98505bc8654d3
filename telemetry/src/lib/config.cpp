// The telemetry settings: defaults from the environment, the printed form, the metric kinds.
#include "base/platform.hpp"
#include "json/record.hpp"

#include "telemetry/service.hpp"
#include "telemetry/types.hpp"

namespace vel::telemetry {

// Unset and set-but-empty both give none, so an empty header value never comes from here.
std::optional<std::string> deployment_collector_credential() {
  auto v = platform::env_var("OBSERVE_COLLECTOR_AUTHORIZATION");
  if (!v || v->empty()) return std::nullopt;
  return v;
}

TelemetryInitConfig TelemetryInitConfig::defaults() {
  TelemetryInitConfig c;
  // Presence alone decides: a variable that is set to the empty text still wins over the ones
  // after it.
  if (auto v = platform::env_var("OTEL_EXPORTER_OTLP_ENDPOINT"))
    c.collector_endpoint = *v;
  else if (auto w = platform::env_var("OBSERVE_COLLECTOR_ENDPOINT"))
    c.collector_endpoint = *w;
  else
    c.collector_endpoint = builtin_collector_endpoint();
  c.service_name = "telemetry-service";
  c.authorization_header = deployment_collector_credential();
  return c;
}

VEL_JSON_INSTANTIATE(TelemetryInitConfig);

std::string TelemetryInitConfig::debug_string() const {
  // The credential is the last field: printed without it, its entry is a fixed tail to drop.
  TelemetryInitConfig shown = *this;
  // Cleared on the copy before printing, so the credential never enters `out` and the caller's
  // settings stay intact.
  shown.authorization_header.reset();
  std::string out = json::printed(shown);
  constexpr std::string_view kTail = ", authorization_header: None }";
  // If the printed text ends in some other way it is returned whole, still without the credential.
  if (out.ends_with(kTail)) out.replace(out.size() - kTail.size(), kTail.size(), " }");
  return out;
}

std::string_view metric_type_name(MetricType t) {
  switch (t) {
    case MetricType::Counter: return "Counter";
    case MetricType::Gauge: return "Gauge";
    case MetricType::Histogram: return "Histogram";
  }
  return "?";
}

// Joins without doubling the slash: "base" and "base/" with "/v1/logs" both give "base/v1/logs",
// and an endpoint that already ends in the path is returned unchanged. A non-empty `path` must
// begin with "/", since the second case drops its first character.
std::string join_signal_path(const std::string& endpoint, std::string_view path) {
  if (endpoint.ends_with(path)) return endpoint;
  if (endpoint.ends_with('/')) return endpoint + std::string(path.substr(1));
  return endpoint + std::string(path);
}

}  // namespace vel::telemetry
