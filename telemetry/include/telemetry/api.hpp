// The OpenTelemetry API that the rest of the service uses: process-wide tracer and meter
// providers (no-op until the telemetry service installs real ones) and the W3C trace-context
// propagator.
//
// Instruments are created once and then recorded from any thread.
// Thread safety: every function and every instrument may be used from any thread.
#pragma once

#include <array>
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
class DoubleCounter {  // monotonic, f64; negative values are ignored
 public:
  virtual ~DoubleCounter() = default;
  virtual void add(double v, const Attributes& attrs = {}) = 0;
};
class DoubleUpDownCounter {  // f64
 public:
  virtual ~DoubleUpDownCounter() = default;
  virtual void add(double v, const Attributes& attrs = {}) = 0;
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
  // Floating-point counters; the defaults give instruments that record nothing.
  virtual std::shared_ptr<DoubleCounter> f64_counter(std::string name, std::string description = {},
                                                     std::string unit = {});
  virtual std::shared_ptr<DoubleUpDownCounter> f64_up_down_counter(std::string name,
                                                                   std::string description = {},
                                                                   std::string unit = {});
};

class MeterProvider {
 public:
  virtual ~MeterProvider() = default;
  virtual std::shared_ptr<Meter> meter(std::string_view scope_name) = 0;
};

// ---- traces ----

// The identity of a span as it travels: ids, flags (bit 0: sampled) and the vendor trace state.
struct SpanContext {
  std::array<std::uint8_t, 16> trace_id{};
  std::array<std::uint8_t, 8> span_id{};
  std::uint8_t flags = 0;
  std::string tracestate;
  bool remote = false;
  // True when both ids are non-zero.
  bool valid() const;
  bool sampled() const { return (flags & 0x01) != 0; }
  static SpanContext from_remote(const log::RemoteContext& r);
};

enum class SpanKind : std::uint8_t { Internal = 1, Server = 2, Client = 3, Producer = 4, Consumer = 5 };

struct StartOptions {
  std::optional<SpanContext> parent;  // none: a root span
  std::optional<std::chrono::system_clock::time_point> start_time;
  SpanKind kind = SpanKind::Internal;
  Attributes attributes;
};

class Span {
 public:
  virtual ~Span() = default;
  virtual void add_event(std::string name, const Attributes& attrs = {}) = 0;
  virtual void set_attribute(std::string key, AttrValue v) = 0;
  virtual void set_error(std::string description) = 0;
  virtual void end() = 0;
  // Marks the span as successful (status OK).
  virtual void set_ok() {}
  // The span's identity; an invalid context for spans that record nothing.
  virtual SpanContext context() const { return {}; }
  // Adds an event with an explicit time.
  virtual void add_event_at(std::string name, std::chrono::system_clock::time_point,
                            const Attributes& attrs = {}) {
    add_event(std::move(name), attrs);
  }
  // Ends the span at an explicit time.
  virtual void end_at(std::chrono::system_clock::time_point) { end(); }
};

class Tracer {
 public:
  virtual ~Tracer() = default;
  // Starts a root span (or a child of `parent` when given); the span is not made current.
  virtual std::unique_ptr<Span> start(std::string name,
                                      const std::optional<log::RemoteContext>& parent = {}) = 0;
  // Starts a span with a local or remote parent, a start time, a kind and attributes.
  virtual std::unique_ptr<Span> start_span(std::string name, const StartOptions& opts) {
    std::optional<log::RemoteContext> parent;
    (void)opts;
    return start(std::move(name), parent);
  }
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

// Extracts a remote parent from a carrier with "traceparent" and "tracestate" entries, by the W3C
// trace-context rules.  An absent or invalid traceparent gives nullopt; an invalid tracestate is
// dropped (the parent stays) and a valid one is kept in its normalised form (members joined by
// ",", empty members and blanks around them removed).
std::optional<log::RemoteContext> extract_trace_context(
    const std::map<std::string, std::string>& carrier);

// The parts of the W3C rules, for callers that hold the two header values directly.
std::optional<log::RemoteContext> parse_traceparent(std::string_view value);
// The normalised trace state, or nullopt when the value breaks the rules.
std::optional<std::string> parse_tracestate(std::string_view value);

}  // namespace vel::otel
