// The OpenTelemetry API that the rest of the service uses: process-wide tracer and meter
// providers (no-op until the telemetry service installs real ones) and the W3C trace-context
// propagator.
//
// Instruments are created once and then recorded from any thread.
// Thread safety: every function and every instrument may be used from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/log.hpp"

namespace vel::otel {

using AttrValue = std::variant<bool, std::int64_t, double, std::string>;
using Attributes = std::vector<std::pair<std::string, AttrValue>>;

// ---- metrics ----

class Counter {  // monotonic, u64
 public:
  virtual ~Counter() = default;
  virtual void add(std::uint64_t v, const Attributes& attrs = {}) = 0;
};
class UpDownCounter {  // i64
 public:
  virtual ~UpDownCounter() = default;
  virtual void add(std::int64_t v, const Attributes& attrs = {}) = 0;
};
class Histogram {  // f64
 public:
  virtual ~Histogram() = default;
  virtual void record(double v, const Attributes& attrs = {}) = 0;
};
class Gauge {  // last value wins, f64 (integers are recorded as doubles)
 public:
  virtual ~Gauge() = default;
  virtual void record(double v, const Attributes& attrs = {}) = 0;
};

class Meter {
 public:
  virtual ~Meter() = default;
  virtual std::shared_ptr<Counter> u64_counter(std::string name, std::string description = {},
                                               std::string unit = {}) = 0;
  virtual std::shared_ptr<UpDownCounter> i64_up_down_counter(std::string name,
                                                             std::string description = {},
                                                             std::string unit = {}) = 0;
  virtual std::shared_ptr<Histogram> f64_histogram(std::string name, std::string description = {},
                                                   std::string unit = {}) = 0;
  virtual std::shared_ptr<Gauge> f64_gauge(std::string name, std::string description = {},
                                           std::string unit = {}) = 0;
};

class MeterProvider {
 public:
  virtual ~MeterProvider() = default;
  virtual std::shared_ptr<Meter> meter(std::string_view scope_name) = 0;
};

// ---- traces ----

class Span {
 public:
  virtual ~Span() = default;
  virtual void add_event(std::string name, const Attributes& attrs = {}) = 0;
  virtual void set_attribute(std::string key, AttrValue v) = 0;
  virtual void set_error(std::string description) = 0;
  virtual void end() = 0;
};

class Tracer {
 public:
  virtual ~Tracer() = default;
  // Starts a root span (or a child of `parent` when given); the span is not made current.
  virtual std::unique_ptr<Span> start(std::string name,
                                      const std::optional<log::RemoteContext>& parent = {}) = 0;
};

class TracerProvider {
 public:
  virtual ~TracerProvider() = default;
  virtual std::shared_ptr<Tracer> tracer(std::string_view scope_name) = 0;
};

// ---- process-wide providers ----

// The installed providers, or no-op ones that record nothing.
std::shared_ptr<TracerProvider> tracer_provider();
std::shared_ptr<MeterProvider> meter_provider();
void set_tracer_provider(std::shared_ptr<TracerProvider> p);
void set_meter_provider(std::shared_ptr<MeterProvider> p);

inline std::shared_ptr<Tracer> tracer(std::string_view name) { return tracer_provider()->tracer(name); }
inline std::shared_ptr<Meter> meter(std::string_view name) { return meter_provider()->meter(name); }

// ---- W3C trace-context propagation ----

// Extracts a remote parent from a carrier with "traceparent" and "tracestate" entries.  An absent
// or invalid traceparent gives nullopt; an invalid tracestate is dropped.
std::optional<log::RemoteContext> extract_trace_context(
    const std::map<std::string, std::string>& carrier);

}  // namespace vel::otel
