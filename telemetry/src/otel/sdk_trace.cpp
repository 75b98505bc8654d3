/*
 * Creates trace spans, collects what callers record on them, and hands each finished span to a
 * batch processor that encodes and posts it. A provider makes tracers, a tracer decides at start
 * whether a span records, and ending a recording span moves its data back through the provider
 * into the queue. Tracers and recording spans share ownership of the provider, so it outlives
 * them. Each recording span guards its data with its own mutex, while the provider's mutex guards
 * only the shutdown flag.
 */
#include <random>

#include "otel/sdk.hpp"

namespace vel::otel::sdk {

namespace {

// One engine per thread, seeded on that thread's first use, so drawing ids needs no lock.
std::mt19937_64& rng() {
  thread_local std::mt19937_64 gen([] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd()};
    return std::mt19937_64(seq);
  }());
  return gen;
}

template <std::size_t N>
std::array<std::uint8_t, N> random_id() {
  std::array<std::uint8_t, N> id{};
  bool nonzero = false;
  // An all-zero id is invalid in W3C trace context, so such a draw is repeated.
  while (!nonzero) {
    for (std::size_t i = 0; i < N; i += 8) {
      std::uint64_t v = rng()();
      // Each draw fills up to eight bytes, lowest byte first: a 16-byte id takes two draws, and v
      // = 0x0102 gives id[i] = 0x02 and id[i + 1] = 0x01.
      for (std::size_t j = 0; j < 8 && i + j < N; ++j) id[i + j] = static_cast<std::uint8_t>(v >> (8 * j));
    }
    for (auto b : id) nonzero |= b != 0;
  }
  return id;
}

class SdkTracer final : public Tracer {
 public:
  SdkTracer(std::shared_ptr<SdkTracerProvider> p, std::string scope)
      : provider_(std::move(p)), scope_(std::move(scope)) {}

  std::unique_ptr<Span> start(std::string name,
                               const std::optional<log::RemoteContext>& parent) override {
    StartOptions o;
    if (parent) o.parent = SpanContext::from_remote(*parent);
    return start_span(std::move(name), o);
  }

  std::unique_ptr<Span> start_span(std::string name, const StartOptions& opts) override {
    FinishedSpan d;
    d.scope = scope_;
    d.name = std::move(name);
    d.kind = opts.kind;
    d.attributes = opts.attributes;
    d.start_ns = unix_nanos(opts.start_time.value_or(std::chrono::system_clock::now()));
    d.span_id = new_span_id();
    // An invalid parent is treated like a missing one: the span becomes the root of a new, sampled
    // trace.
    if (opts.parent && opts.parent->valid()) {
      const SpanContext& p = *opts.parent;
      d.trace_id = p.trace_id;
      d.parent_span_id = p.span_id;
      d.parent_remote = p.remote;
      d.trace_state = p.tracestate;
      // Only the sampled bit is carried on, so parent flags 0x03 become 0x01.
      d.trace_flags = p.flags & 0x01;
      // The parent's decision not to sample is kept. The caller still gets a context with the same
      // trace id and a fresh span id, so the trace can be propagated, but the collected data is
      // dropped here.
      if (!p.sampled()) {
        SpanContext c;
        c.trace_id = d.trace_id;
        c.span_id = d.span_id;
        c.flags = 0;
        c.tracestate = d.trace_state;
        return std::make_unique<NonRecordingSpan>(std::move(c));
      }
    } else {
      d.trace_id = new_trace_id();
      d.trace_flags = 0x01;
    }
    return std::make_unique<SdkSpan>(provider_, std::move(d));
  }

 private:
  std::shared_ptr<SdkTracerProvider> provider_;
  std::string scope_;
};

}  // namespace

std::array<std::uint8_t, 16> new_trace_id() { return random_id<16>(); }
std::array<std::uint8_t, 8> new_span_id() { return random_id<8>(); }

SdkSpan::SdkSpan(std::shared_ptr<SdkTracerProvider> provider, FinishedSpan data)
    : provider_(std::move(provider)), data_(std::move(data)) {}

// A span that was never ended explicitly ends when destroyed; after an earlier end this does
// nothing.
SdkSpan::~SdkSpan() { end(); }

void SdkSpan::add_event(std::string name, const Attributes& attrs) {
  add_event_at(std::move(name), std::chrono::system_clock::now(), attrs);
}

void SdkSpan::add_event_at(std::string name, std::chrono::system_clock::time_point t,
                           const Attributes& attrs) {
  std::lock_guard lk(mu_);
  if (ended_) return;
  data_.events.push_back({unix_nanos(t), std::move(name), attrs});
}

void SdkSpan::set_attribute(std::string key, AttrValue v) {
  std::lock_guard lk(mu_);
  if (ended_) return;
  // A linear search keeps the key's original position and replaces its value, so setting the same
  // key twice leaves the later value.
  for (auto& [k, old] : data_.attributes) {
    if (k == key) {
      old = std::move(v);
      return;
    }
  }
  data_.attributes.emplace_back(std::move(key), std::move(v));
}

void SdkSpan::set_error(std::string description) {
  std::lock_guard lk(mu_);
  if (ended_) return;
  data_.status = StatusCode::Error;
  data_.status_message = std::move(description);
}

void SdkSpan::set_ok() {
  std::lock_guard lk(mu_);
  if (ended_) return;
  data_.status = StatusCode::Ok;
  data_.status_message.clear();
}

void SdkSpan::set_name(std::string name) {
  std::lock_guard lk(mu_);
  if (!ended_) data_.name = std::move(name);
}

void SdkSpan::end() { end_at(std::chrono::system_clock::now()); }

void SdkSpan::end_at(std::chrono::system_clock::time_point t) {
  FinishedSpan out;
  {
    std::lock_guard lk(mu_);
    if (ended_) return;
    // Set under the same lock that the setters take, so only the first end exports and later
    // changes cannot touch the moved-from data.
    ended_ = true;
    // The wall clock can step back: a start of 1000 and an end of 900 are stored as 1000 and 1000,
    // never a negative duration.
    data_.end_ns = std::max(unix_nanos(t), data_.start_ns);
    out = std::move(data_);
  }
  // Called after the span's lock is released, so that lock is not held while the provider takes
  // its own.
  provider_->on_end(std::move(out));
}

SpanContext SdkSpan::context() const {
  std::lock_guard lk(mu_);
  SpanContext c;
  c.trace_id = data_.trace_id;
  c.span_id = data_.span_id;
  c.flags = data_.trace_flags;
  c.tracestate = data_.trace_state;
  return c;
}

SdkTracerProvider::SdkTracerProvider(Resource resource, std::shared_ptr<HttpExporter> exporter,
                                     BatchSettings settings)
    : resource_(std::move(resource)) {
  // The callback holds its own copy of the resource and a share of the exporter, not a pointer to
  // the provider.
  processor_ = std::make_unique<BatchProcessor<FinishedSpan>>(
      settings, [res = resource_, exporter](std::vector<FinishedSpan>& batch,
                                            std::chrono::milliseconds timeout) -> Status {
        return exporter->post(encode_traces(res, batch), timeout);
      });
}

std::shared_ptr<Tracer> SdkTracerProvider::tracer(std::string_view scope_name) {
  // The provider must already be owned by a shared_ptr, or shared_from_this throws.
  return std::make_shared<SdkTracer>(shared_from_this(), std::string(scope_name));
}

void SdkTracerProvider::on_end(FinishedSpan span) {
  {
    std::lock_guard lk(mu_);
    if (shut_) return;
  }
  processor_->emit(std::move(span));
}

Status SdkTracerProvider::force_flush(std::chrono::milliseconds timeout) {
  if (!processor_->force_flush(timeout)) return Error("span export flush did not complete");
  return ok();
}

Status SdkTracerProvider::shutdown(std::chrono::milliseconds timeout) {
  {
    std::lock_guard lk(mu_);
    if (shut_) return Error("tracer provider already shut down");
    // Set before the processor stops, so spans that end later are dropped in on_end. It stays set
    // even when the processor times out, so a second call reports an error rather than retrying.
    shut_ = true;
  }
  if (!processor_->shutdown(timeout)) return Error("span export shutdown did not complete");
  return ok();
}

}  // namespace vel::otel::sdk
