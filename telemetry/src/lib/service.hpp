// `TelemetryService`, the implementation of `ITelemetryService`.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "otel/sdk.hpp"
#include "otel/settings.hpp"
#include "telemetry/service.hpp"
#include "telemetry/service_interface.hpp"

namespace vel::telemetry {

// Thread safety: every operation may be called from any task or thread; each store has its own
// lock and no operation holds two of them except `get_metrics_summary` (store, then start time).
class TelemetryService final : public ITelemetryService {
 public:
  explicit TelemetryService(TelemetryServiceParameters p = {}) : s_(std::move(p)) {}

  rt::Task<Status> initialize(TelemetryInitConfig cfg) override;
  rt::Task<Status> start_collection() override;
  rt::Task<Status> record_metric(TelemetryMetric metric) override;
  rt::Task<MetricsSummary> get_metrics_summary() override;
  rt::Task<Status> shutdown_tracing() override;
  std::string service_name() const override;
  rt::Task<Result<std::string>> collector_endpoint() override;
  bool network_log_suppressed() const override;
  bool otlp_debug_suppressed() const override;
  bool network_span_suppressed() const override;
  log::Span create_span(std::string span_name, std::string operation) override;
  void record_span_event(const log::Span& span, std::string event_name,
                         std::map<std::string, std::string> attributes) override;
  void set_span_status(const log::Span& span, bool ok, std::optional<std::string> message) override;
  rt::Task<void> final_flush(std::chrono::milliseconds budget) override;

  // The metric step of initialisation; returns at once when the metric export exists.
  rt::Task<Status> initialize_metrics();
  // Records the six standard metrics and starts the uptime updater.
  rt::Task<Status> register_standard_metrics();
  // Writes each record into the store under its name, in order.
  static void collect_metrics(const Store<MetricMap>& store, std::vector<TelemetryMetric> metrics);
  // One pass of the uptime updater: stores "tamro_app_uptime_seconds" as a gauge of the whole
  // seconds in `elapsed` with the label "service"; when `exporter` (the first updater of the
  // service), also adds the growth since `last_exported` to the exported uptime counter, whose
  // sum is therefore the uptime.  Returns the seconds exported so far.
  static double uptime_pass(const std::string& service, const Store<MetricMap>& store,
                            std::chrono::steady_clock::duration elapsed, double last_exported,
                            bool exporter);
  // The resource of a pipeline built now: `service.name` = `service_name()`, with the SDK's own
  // attributes and then those of OTEL_RESOURCE_ATTRIBUTES.
  otel::sdk::Resource build_resource() const;
  // The SDK settings of the standard environment variables, read the first time a pipeline is
  // built and kept for the component's life.
  const otel::sdk::SdkSettings& sdk_settings() const;
  // The settings of one signal's exporter: those of the environment, with the stored
  // configuration's credential as its "Authorization" header in place of any the environment gives.
  otel::sdk::ExporterSettings exporter_settings(otel::sdk::Signal signal) const;
  // Opens (unentered) the span "custom_operation"; attributes named like one of its three fields
  // replace that field, the others are dropped.
  log::Span create_custom_span(std::string span_name, std::map<std::string, std::string> attributes);
  // Records "error", "error.message", "otel.status_code" = "ERROR" and "error.chain" (the causes
  // joined by " -> "), each only where the span has that field.
  void record_error(const log::Span& span, const Error& error);
  // "TelemetryService { metrics_store: .., collection_start_time: .., otel_initialized: .. }".
  std::string debug_string() const;

  const TelemetryServiceParameters& stores() const { return s_; }

 private:
  rt::Task<Status> log_step();
  rt::Task<Status> trace_step();
  bool flag(bool TelemetryInitConfig::*member) const;
  // Logs the warnings of the settings' variables, once for the component; called once the log
  // routing exists, so that they reach the error log.
  void report_settings() const;

  struct Settings {
    std::once_flag read;
    otel::sdk::SdkSettings value;
    std::atomic<bool> reported{false};
  };

  TelemetryServiceParameters s_;
  std::shared_ptr<Settings> settings_ = std::make_shared<Settings>();
  std::shared_ptr<std::atomic<bool>> uptime_exported_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace vel::telemetry
