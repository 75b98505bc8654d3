// The telemetry service component: set-up of the trace, metric and log export, the metric store,
// a small span toolkit and shutdown.  Callers resolve it as `ITelemetryService` and never name
// the implementing type.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "base/log.hpp"
#include "base/result.hpp"
#include "base/runtime.hpp"
#include "telemetry/types.hpp"

namespace vel::telemetry {

class ITelemetryService {
 public:
  virtual ~ITelemetryService() = default;

  // Stores `cfg`, builds the metric, log and trace export (each once), installs the log routing
  // and records the standard metrics.  Fails with the first failing step's error.
  virtual rt::Task<Status> initialize(TelemetryInitConfig cfg) = 0;
  // Starts the periodic collection tasks on the runtime.  Never fails.
  virtual rt::Task<Status> start_collection() = 0;
  // Stores the metric under its name and records it on an instrument of the meter
  // "telemetry-service".  Fails only when the metric export cannot be set up.
  virtual rt::Task<Status> record_metric(TelemetryMetric metric) = 0;
  virtual rt::Task<MetricsSummary> get_metrics_summary() = 0;
  // Shuts the span and metric export down and flushes the log export.  Never fails.
  virtual rt::Task<Status> shutdown_tracing() = 0;
  // The configured service name, or "telemetry-service" (never waits).
  virtual std::string service_name() const = 0;
  // The configured endpoint; fails before the first initialisation.
  virtual rt::Task<Result<std::string>> collector_endpoint() = 0;
  // The three flags of the stored settings; true when none are stored (never wait).
  virtual bool network_log_suppressed() const = 0;
  virtual bool otlp_debug_suppressed() const = 0;
  virtual bool network_span_suppressed() const = 0;

  // `initialize` with the default settings, the service name replaced.
  rt::Task<Status> init_default(std::string service_name);
  // `initialize` with the default settings, the service name and endpoint replaced (so the
  // environment's endpoint has no effect here).
  rt::Task<Status> init_with_endpoint(std::string service_name, std::string endpoint);

  // Opens (unentered) the span "operation" with "otel.name", "operation", "service.name" and
  // "span.kind" = "internal".
  virtual log::Span create_span(std::string span_name, std::string operation) = 0;
  // Records the event name under "event" and each attribute under a field of the same name, each
  // only where the span has that field.
  virtual void record_span_event(const log::Span& span, std::string event_name,
                                 std::map<std::string, std::string> attributes) = 0;
  // Records "OK" or "ERROR" under "otel.status_code" (and the message under "error.message"),
  // each only where the span has that field.
  virtual void set_span_status(const log::Span& span, bool ok,
                               std::optional<std::string> message) = 0;
  // The component itself, for down-casting with dynamic_cast.
  virtual ITelemetryService& as_any() { return *this; }

  // Exports what is still queued (spans, log records, a last metric collection) and writes the
  // error log file's queue, all within `budget`; for the entry point at exit.  Never fails.
  virtual rt::Task<void> final_flush(std::chrono::milliseconds budget = std::chrono::seconds(2)) = 0;
};

}  // namespace vel::telemetry
