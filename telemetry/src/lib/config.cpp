// The telemetry settings: defaults from the environment, the printed form, the metric kinds.
#include <cstdlib>

#include "json/record.hpp"

#include "telemetry/service.hpp"
#include "telemetry/types.hpp"

namespace vel::telemetry {

namespace {

// True when `s` is well-formed UTF-8.
bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n;  // continuation bytes
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c & 0xe0) == 0xc0) {
      n = 1;
      cp = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      n = 2;
      cp = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3f);
    }
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) ||
        cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
      return false;
    i += n + 1;
  }
  return true;
}

// The variable's value when it is set and valid text (the empty text included).
std::optional<std::string> env_text(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !valid_utf8(v)) return std::nullopt;
  return std::string(v);
}

}  // namespace

std::optional<std::string> deployment_collector_credential() {
  auto v = env_text("OBSERVE_COLLECTOR_AUTHORIZATION");
  if (!v || v->empty()) return std::nullopt;
  return v;
}

TelemetryInitConfig TelemetryInitConfig::defaults() {
  TelemetryInitConfig c;
  if (auto v = env_text("OTEL_EXPORTER_OTLP_ENDPOINT"))
    c.collector_endpoint = *v;
  else if (auto w = env_text("OBSERVE_COLLECTOR_ENDPOINT"))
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
  shown.authorization_header.reset();
  std::string out = json::printed(shown);
  constexpr std::string_view kTail = ", authorization_header: None }";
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

std::string join_signal_path(const std::string& endpoint, std::string_view path) {
  if (endpoint.ends_with(path)) return endpoint;
  if (endpoint.ends_with('/')) return endpoint + std::string(path.substr(1));
  return endpoint + std::string(path);
}

}  // namespace vel::telemetry
