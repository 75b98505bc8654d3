// The SDK behind the API: tracer, meter and logger providers that export over OTLP/HTTP.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "otel/batch.hpp"
#include "otel/data.hpp"
#include "otel/http_exporter.hpp"
#include "telemetry/api.hpp"

namespace vel::otel::sdk {

// ---- traces ----

class SdkTracerProvider;

// A recording span.  Ended once (explicitly or when dropped); later changes are ignored.
// Thread safety: all members are locked.
class SdkSpan final : public Span {
 public:
  SdkSpan(std::shared_ptr<SdkTracerProvider> provider, FinishedSpan data);
  ~SdkSpan() override;
  void add_event(std::string name, const Attributes& attrs = {}) override;
  void add_event_at(std::string name, std::chrono::system_clock::time_point t,
                    const Attributes& attrs = {}) override;
  void set_attribute(std::string key, AttrValue v) override;
  void set_error(std::string description) override;
  void set_ok() override;
  void end() override;
  void end_at(std::chrono::system_clock::time_point t) override;
  SpanContext context() const override;
  // Replaces the exported name.
  void set_name(std::string name);

 private:
  std::shared_ptr<SdkTracerProvider> provider_;
  mutable std::mutex mu_;
  FinishedSpan data_;
  bool ended_ = false;
};

// A span that is not sampled: it carries a context for its children and records nothing.
class NonRecordingSpan final : public Span {
 public:
  explicit NonRecordingSpan(SpanContext ctx) : ctx_(std::move(ctx)) {}
  void add_event(std::string, const Attributes&) override {}
  void set_attribute(std::string, AttrValue) override {}
  void set_error(std::string) override {}
  void end() override {}
  SpanContext context() const override { return ctx_; }

 private:
  SpanContext ctx_;
};

// Tracer provider with one batch span processor.  Sampling follows the parent (a root span is
// sampled; a child is sampled when its parent is).
// Thread safety: every member may be called from any thread.
class SdkTracerProvider final : public TracerProvider,
                                public std::enable_shared_from_this<SdkTracerProvider> {
 public:
  SdkTracerProvider(Resource resource, std::shared_ptr<HttpExporter> exporter,
                    BatchSettings settings = {});
  std::shared_ptr<Tracer> tracer(std::string_view scope_name) override;
  // Queues a finished span for export (dropped after shutdown).
  void on_end(FinishedSpan span);
  Status force_flush(std::chrono::milliseconds timeout);
  Status shutdown(std::chrono::milliseconds timeout);
  const Resource& resource() const { return resource_; }

 private:
  Resource resource_;
  std::unique_ptr<BatchProcessor<FinishedSpan>> processor_;
  std::mutex mu_;
  bool shut_ = false;
};

// Random non-zero trace and span ids.
std::array<std::uint8_t, 16> new_trace_id();
std::array<std::uint8_t, 8> new_span_id();

// ---- metrics ----

class MetricStorage;

// Meter provider with a periodic reader that collects and exports every `interval`, each
// collection and export within `export_timeout`.
// Thread safety: every member may be called from any thread.
class SdkMeterProvider final : public MeterProvider,
                               public std::enable_shared_from_this<SdkMeterProvider> {
 public:
  SdkMeterProvider(Resource resource, std::shared_ptr<HttpExporter> exporter,
                   std::chrono::milliseconds interval, Temporality temporality = Temporality::Cumulative,
                   std::chrono::milliseconds export_timeout = std::chrono::milliseconds(30000));
  ~SdkMeterProvider() override;
  std::shared_ptr<Meter> meter(std::string_view scope_name) override;
  // Starts the periodic reader (separate from construction so that it can hold a reference).
  void start();
  // Collects every instrument's state now: the totals, or with delta temporality the changes of
  // the counters and histograms since the previous collection (which this one starts anew).
  std::vector<ScopeMetricsData> collect();
  // Collects and exports once.
  Status force_flush(std::chrono::milliseconds timeout);
  // Exports a last time and stops the reader.
  Status shutdown(std::chrono::milliseconds timeout);
  const Resource& resource() const { return resource_; }

 private:
  struct Reader;
  Status export_once(std::chrono::milliseconds timeout);
  Resource resource_;
  std::shared_ptr<HttpExporter> exporter_;
  std::chrono::milliseconds interval_;
  Temporality temporality_;
  std::chrono::milliseconds export_timeout_;
  std::mutex mu_;
  std::vector<std::pair<std::string, std::shared_ptr<Meter>>> meters_;
  std::shared_ptr<Reader> reader_;
  std::timed_mutex export_mu_;
  bool shut_ = false;
};

// ---- logs ----

// Logger provider with one batch log processor.
// Thread safety: every member may be called from any thread.
class SdkLoggerProvider {
 public:
  SdkLoggerProvider(Resource resource, std::shared_ptr<HttpExporter> exporter,
                    BatchSettings settings = {2048, 512, std::chrono::milliseconds(1000)});
  void emit(LogRecordData record);
  Status force_flush(std::chrono::milliseconds timeout);
  Status shutdown(std::chrono::milliseconds timeout);
  const Resource& resource() const { return resource_; }

 private:
  Resource resource_;
  std::unique_ptr<BatchProcessor<LogRecordData>> processor_;
  std::mutex mu_;
  bool shut_ = false;
};

}  // namespace vel::otel::sdk
