/*
 * Keeps the process-wide tracer and meter providers, which start out as implementations that
 * discard everything, so instrumented code can run before an export is set up. The setters replace
 * a provider and the getters hand out shared ownership of the current one, all under one mutex. A
 * caller keeps what it was given: a counter taken from the discarding meter goes on discarding
 * after a real provider is set, until the caller asks for a new one.
 */
#include "telemetry/api.hpp"

#include <atomic>
#include <mutex>

namespace vel::otel {

namespace {

struct NoopCounter final : Counter {
  void add(std::uint64_t, const Attributes&) override {}
};
struct NoopUpDown final : UpDownCounter {
  void add(std::int64_t, const Attributes&) override {}
};
struct NoopHistogram final : Histogram {
  void record(double, const Attributes&) override {}
};
struct NoopGauge final : Gauge {
  void record(double, const Attributes&) override {}
};
struct NoopDoubleCounter final : DoubleCounter {
  void add(double, const Attributes&) override {}
};
struct NoopDoubleUpDown final : DoubleUpDownCounter {
  void add(double, const Attributes&) override {}
};
struct NoopMeter final : Meter {
  std::shared_ptr<Counter> u64_counter(std::string, std::string, std::string) override {
    return std::make_shared<NoopCounter>();
  }
  std::shared_ptr<UpDownCounter> i64_up_down_counter(std::string, std::string, std::string) override {
    return std::make_shared<NoopUpDown>();
  }
  std::shared_ptr<Histogram> f64_histogram(std::string, std::string, std::string) override {
    return std::make_shared<NoopHistogram>();
  }
  std::shared_ptr<Gauge> f64_gauge(std::string, std::string, std::string) override {
    return std::make_shared<NoopGauge>();
  }
};
struct NoopMeterProvider final : MeterProvider {
  std::shared_ptr<Meter> meter(std::string_view) override { return std::make_shared<NoopMeter>(); }
};
struct NoopSpan final : Span {
  void add_event(std::string, const Attributes&) override {}
  void set_attribute(std::string, AttrValue) override {}
  void set_error(std::string) override {}
  void end() override {}
};
struct NoopTracer final : Tracer {
  // The remote parent is ignored, yet the caller gets a span object rather than null and can use
  // and end it as usual.
  std::unique_ptr<Span> start(std::string, const std::optional<log::RemoteContext>&) override {
    return std::make_unique<NoopSpan>();
  }
};
struct NoopTracerProvider final : TracerProvider {
  std::shared_ptr<Tracer> tracer(std::string_view) override { return std::make_shared<NoopTracer>(); }
};

std::mutex g_mu;
std::shared_ptr<TracerProvider> g_tracer = std::make_shared<NoopTracerProvider>();
std::shared_ptr<MeterProvider> g_meter = std::make_shared<NoopMeterProvider>();

}  // namespace

// NoopMeter does not declare this method, so a call on it lands here and gets a discarding
// instrument instead of null.
std::shared_ptr<DoubleCounter> Meter::f64_counter(std::string, std::string, std::string) {
  return std::make_shared<NoopDoubleCounter>();
}
std::shared_ptr<DoubleUpDownCounter> Meter::f64_up_down_counter(std::string, std::string, std::string) {
  return std::make_shared<NoopDoubleUpDown>();
}

// Both ids need at least one non-zero byte: a filled trace id with an all-zero span id gives
// false.
bool SpanContext::valid() const {
  bool t = false, s = false;
  for (auto b : trace_id) t |= b != 0;
  for (auto b : span_id) s |= b != 0;
  return t && s;
}

// Copies without checking, so an all-zero id passes through and the caller has to test `valid()`
// before using the result as a parent.
SpanContext SpanContext::from_remote(const log::RemoteContext& r) {
  SpanContext c;
  c.trace_id = r.trace_id;
  c.span_id = r.span_id;
  c.flags = r.flags;
  c.tracestate = r.tracestate;
  c.remote = true;
  return c;
}

std::shared_ptr<TracerProvider> tracer_provider() {
  std::lock_guard lk(g_mu);
  return g_tracer;
}
std::shared_ptr<MeterProvider> meter_provider() {
  std::lock_guard lk(g_mu);
  return g_meter;
}
// Null puts the discarding provider back, which keeps `tracer_provider()` from returning null. The
// previous provider is only released, not shut down, and lives on while others hold it.
void set_tracer_provider(std::shared_ptr<TracerProvider> p) {
  std::lock_guard lk(g_mu);
  g_tracer = p ? std::move(p) : std::make_shared<NoopTracerProvider>();
}
void set_meter_provider(std::shared_ptr<MeterProvider> p) {
  std::lock_guard lk(g_mu);
  g_meter = p ? std::move(p) : std::make_shared<NoopMeterProvider>();
}

}  // namespace vel::otel
