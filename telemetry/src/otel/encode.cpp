// OTLP protobuf encoding, written by hand from the published field numbers of the
// opentelemetry.proto.{common,resource,trace,metrics,logs,collector}.v1 messages.
#include <algorithm>
#include <bit>
#include <cstring>

#include "otel/data.hpp"


namespace vel::otel::sdk {

// A time before the epoch gives 0, since the unsigned result cannot hold a negative count: -1 ns
// cast as it stands would come out as the largest 64-bit value.
std::uint64_t unix_nanos(std::chrono::system_clock::time_point t) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  return ns < 0 ? 0 : static_cast<std::uint64_t>(ns);
}

std::uint64_t now_nanos() { return unix_nanos(std::chrono::system_clock::now()); }

Resource Resource::for_service(const std::string& service_name, const Attributes& extra) {
  Resource r;
  r.attributes.emplace_back("service.name", service_name);
  r.attributes.emplace_back("telemetry.sdk.language", std::string("cpp"));
  r.attributes.emplace_back("telemetry.sdk.name", std::string("velmaris-otel"));
  r.attributes.emplace_back("telemetry.sdk.version", std::string(VEL_TELEMETRY_SDK_VERSION));
  // Counts the SDK's own attributes, 4 here, before the loop adds more, so a key of `extra` is
  // compared with these alone. With `extra` holding service.name and host, service.name is skipped
  // and host is appended.
  const std::size_t own = r.attributes.size();
  for (const auto& a : extra) {
    // Taken afresh on each pass, because push_back may reallocate the vector and leave an earlier
    // iterator dangling.
    auto end = r.attributes.begin() + static_cast<std::ptrdiff_t>(own);
    if (std::none_of(r.attributes.begin(), end, [&](const auto& o) { return o.first == a.first; }))
      r.attributes.push_back(a);
  }
  return r;
}

namespace {

// Protocol-buffer wire writer: appends tagged fields to a byte string.
class Writer {
 public:
  // Gives the buffer itself and not a copy, so the encoders can move the finished bytes out of it.
  std::string& out() { return buf_; }

  // Base-128, low seven bits first, with the top bit set on every byte but the last. 300 is 0x12C:
  // its low bits 0x2C go out as 0xAC, then 300 >> 7 = 2 goes out as 0x02. Zero still takes one
  // byte, and a full 64-bit value takes ten.
  void varint(std::uint64_t v) {
    while (v >= 0x80) {
      buf_.push_back(static_cast<char>((v & 0x7f) | 0x80));
      v >>= 7;
    }
    buf_.push_back(static_cast<char>(v));
  }
  // The field number sits above the three wire-type bits. Field 1 with wire type 2 is 0x0A in one
  // byte; from field 16 on the tag takes two, so field 16 with wire type 5 is 133, written 0x85
  // 0x01.
  void tag(std::uint32_t field, std::uint32_t wire) { varint((std::uint64_t{field} << 3) | wire); }
  // Writes the field even when `v` is 0; a caller that wants a default left out has to test for it
  // first.
  void u64_field(std::uint32_t field, std::uint64_t v) {  // varint
    tag(field, 0);
    varint(v);
  }
  void bool_field(std::uint32_t field, bool v) { u64_field(field, v ? 1 : 0); }
  void fixed64_field(std::uint32_t field, std::uint64_t v) {
    tag(field, 1);
    fixed64(v);
  }
  void fixed32_field(std::uint32_t field, std::uint32_t v) {
    tag(field, 5);
    // Shifting puts the low byte first whatever the byte order of the host, as the wire format
    // requires.
    for (int i = 0; i < 4; ++i) buf_.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  }
  void double_field(std::uint32_t field, double v) {
    tag(field, 1);
    // The double's bit pattern is sent unchanged, so NaN and infinities keep their form.
    fixed64(std::bit_cast<std::uint64_t>(v));
  }
  // Wire type 2, a length and then the bytes. Strings, ids, embedded messages and packed lists all
  // go through here, and zero bytes in `v` are kept because the length is explicit.
  void bytes_field(std::uint32_t field, std::string_view v) {
    tag(field, 2);
    varint(v.size());
    buf_.append(v);
  }
  template <std::size_t N>
  void id_field(std::uint32_t field, const std::array<std::uint8_t, N>& id) {
    // The id goes out as its N raw bytes, 16 for a trace and 8 for a span, and not as hex text.
    bytes_field(field, std::string_view(reinterpret_cast<const char*>(id.data()), N));
  }
  // Embedded message: `fill` writes its fields into a fresh writer.
  template <class F>
  void message(std::uint32_t field, F&& fill) {
    // The length stands before the content but is known only once `fill` has run, hence the
    // separate buffer. Each level of nesting copies its bytes once more into the level above.
    Writer inner;
    fill(inner);
    bytes_field(field, inner.buf_);
  }
  // Writes no tag, which lets packed lists append their elements back to back.
  void fixed64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) buf_.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  }

 private:
  std::string buf_;
};

// AnyValue: string_value 1, bool_value 2, int_value 3, double_value 4.
void any_value(Writer& w, const AttrValue& v) {
  // One overload for each type the attribute can hold, so exactly one field is written. False, 0
  // and an empty string are written too; otherwise the receiver would see a value with no type at
  // all.
  struct V {
    Writer& w;
    void operator()(bool b) const { w.bool_field(2, b); }
    // A negative number is sent as its 64-bit two's complement, so -1 takes ten varint bytes.
    void operator()(std::int64_t i) const { w.u64_field(3, static_cast<std::uint64_t>(i)); }
    void operator()(double d) const { w.double_field(4, d); }
    void operator()(const std::string& s) const { w.bytes_field(1, s); }
  };
  std::visit(V{w}, v);
}

// repeated KeyValue (key 1, value 2) under `field`.
void attributes(Writer& w, std::uint32_t field, const Attributes& attrs) {
  // A repeated field has no list header: each attribute is a complete tagged message, in the order
  // given, and an empty list adds no bytes.
  for (const auto& attr : attrs) {
    w.message(field, [&](Writer& kv) {
      kv.bytes_field(1, attr.first);
      kv.message(2, [&](Writer& av) { any_value(av, attr.second); });
    });
  }
}

// Resource: attributes 1.
void resource(Writer& w, std::uint32_t field, const Resource& r) {
  w.message(field, [&](Writer& rw) { attributes(rw, 1, r.attributes); });
}

// InstrumentationScope: name 1.
void scope(Writer& w, std::uint32_t field, const std::string& name) {
  w.message(field, [&](Writer& sw) { sw.bytes_field(1, name); });
}

// Indices of `items` grouped by their scope, groups in first-seen order.
template <class T>
std::vector<std::vector<std::size_t>> group_by_scope(const std::vector<T>& items) {
  // `names[g]` is the scope of `groups[g]`, so the two vectors grow together. Scopes a, b, a give
  // the groups {0, 2} and {1}. A group is created only when an item is about to join it, so none
  // is empty and callers can use `group.front()`.
  std::vector<std::string> names;
  std::vector<std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::size_t g = 0;
    while (g < names.size() && names[g] != items[i].scope) ++g;
    if (g == names.size()) {
      names.push_back(items[i].scope);
      groups.emplace_back();
    }
    groups[g].push_back(i);
  }
  return groups;
}

void span(Writer& w, const FinishedSpan& s) {
  // Span: trace_id 1, span_id 2, trace_state 3, parent_span_id 4, name 5, kind 6,
  // start_time_unix_nano 7, end_time_unix_nano 8, attributes 9, events 11, status 15, flags 16.
  w.id_field(1, s.trace_id);
  w.id_field(2, s.span_id);
  // An absent trace state or parent is left out and not sent empty; a span without field 4 is a
  // root span to the receiver.
  if (!s.trace_state.empty()) w.bytes_field(3, s.trace_state);
  if (s.parent_span_id) w.id_field(4, *s.parent_span_id);
  w.bytes_field(5, s.name);
  w.u64_field(6, static_cast<std::uint64_t>(s.kind));
  w.fixed64_field(7, s.start_ns);
  w.fixed64_field(8, s.end_ns);
  attributes(w, 9, s.attributes);
  for (const auto& e : s.events) {
    // Span.Event: time_unix_nano 1, name 2, attributes 3.
    w.message(11, [&](Writer& ew) {
      ew.fixed64_field(1, e.time_ns);
      ew.bytes_field(2, e.name);
      attributes(ew, 3, e.attributes);
    });
  }
  // Status: message 2, code 3.
  w.message(15, [&](Writer& st) {
    // A span with no status set still gets the message, with nothing inside: the two bytes 0x7A
    // 0x00.
    if (!s.status_message.empty()) st.bytes_field(2, s.status_message);
    if (s.status != StatusCode::Unset) st.u64_field(3, static_cast<std::uint64_t>(s.status));
  });
  // flags: the W3C trace flags in bits 0-7; bit 8 says whether the parent is known to be
  // remote (bit 9).
  std::uint32_t flags = s.trace_flags | 0x100u;
  // A sampled span (trace flags 1) gives 0x101 with a local parent or none, and 0x301 with a
  // remote one.
  if (s.parent_remote) flags |= 0x200u;
  w.fixed32_field(16, flags);
}

// Gauges and sums share this form. A point carries either the integer or the double, chosen by
// `is_int`; the other member of `p` is ignored.
void number_point(Writer& w, const NumberPoint& p) {
  // NumberDataPoint: start_time_unix_nano 2, time_unix_nano 3, as_double 4, as_int 6,
  // attributes 7.
  w.fixed64_field(2, p.start_ns);
  w.fixed64_field(3, p.time_ns);
  if (p.is_int) {
    // as_int is a fixed 64-bit field, unlike the varint int_value of an attribute, so the tag has
    // wire type 1 and -1 is eight 0xFF bytes.
    w.tag(6, 1);
    w.fixed64(static_cast<std::uint64_t>(p.as_int));
  } else {
    w.double_field(4, p.as_double);
  }
  attributes(w, 7, p.attributes);
}

void histogram_point(Writer& w, const HistogramPoint& p) {
  // HistogramDataPoint: start_time_unix_nano 2, time_unix_nano 3, count 4, sum 5,
  // bucket_counts 6 (packed fixed64), explicit_bounds 7 (packed double), attributes 9,
  // min 11, max 12.
  w.fixed64_field(2, p.start_ns);
  w.fixed64_field(3, p.time_ns);
  w.fixed64_field(4, p.count);
  w.double_field(5, p.sum);
  {
    // A packed list has one tag and one length for all its elements. Sixteen bucket counts make
    // 128 bytes of content after them.
    Writer packed;
    for (auto c : p.bucket_counts) packed.fixed64(c);
    w.bytes_field(6, packed.out());
  }
  {
    Writer packed;
    for (auto b : p.bounds) packed.fixed64(std::bit_cast<std::uint64_t>(b));
    w.bytes_field(7, packed.out());
  }
  attributes(w, 9, p.attributes);
  // An empty point has no smallest or largest value, and sending the zeros would make them look
  // recorded.
  if (p.count > 0) {
    w.double_field(11, p.min);
    w.double_field(12, p.max);
  }
}

// AggregationTemporality
constexpr std::uint64_t kDelta = 1;
constexpr std::uint64_t kCumulative = 2;

void metric(Writer& w, const MetricData& m) {
  // Metric: name 1, description 2, unit 3, gauge 5, sum 7, histogram 9.
  w.bytes_field(1, m.name);
  if (!m.description.empty()) w.bytes_field(2, m.description);
  if (!m.unit.empty()) w.bytes_field(3, m.unit);
  // The kind decides which one of the data fields is written and which vector is read: `numbers`
  // for gauges and sums, `histograms` for histograms. A gauge has neither temporality nor the
  // monotonic flag, so `delta` and `monotonic` do not matter for it.
  switch (m.kind) {
    case MetricData::Kind::Gauge:
      // Gauge: data_points 1.
      w.message(5, [&](Writer& g) {
        for (const auto& p : m.numbers) g.message(1, [&](Writer& pw) { number_point(pw, p); });
      });
      break;
    case MetricData::Kind::Sum:
      // Sum: data_points 1, aggregation_temporality 2, is_monotonic 3.
      w.message(7, [&](Writer& s) {
        for (const auto& p : m.numbers) s.message(1, [&](Writer& pw) { number_point(pw, p); });
        s.u64_field(2, m.delta ? kDelta : kCumulative);
        s.bool_field(3, m.monotonic);
      });
      break;
    case MetricData::Kind::Histogram:
      // Histogram: data_points 1, aggregation_temporality 2.
      w.message(9, [&](Writer& h) {
        for (const auto& p : m.histograms)
          h.message(1, [&](Writer& pw) { histogram_point(pw, p); });
        h.u64_field(2, m.delta ? kDelta : kCumulative);
      });
      break;
  }
}

void log_record(Writer& w, const LogRecordData& r) {
  // LogRecord: time_unix_nano 1, severity_number 2, severity_text 3, body 5, attributes 6,
  // flags 8, trace_id 9, span_id 10, observed_time_unix_nano 11.
  w.fixed64_field(1, r.time_ns);
  w.u64_field(2, static_cast<std::uint64_t>(r.severity_number));
  w.bytes_field(3, r.severity_text);
  // The body is an AnyValue holding a string, hence the extra message level around field 1.
  w.message(5, [&](Writer& b) { b.bytes_field(1, r.body); });
  attributes(w, 6, r.attributes);
  // The trace context is written whole or not at all: with one id missing, the other id and the
  // flags are dropped as well.
  if (r.trace_id && r.span_id) {
    w.fixed32_field(8, r.trace_flags);
    w.id_field(9, *r.trace_id);
    w.id_field(10, *r.span_id);
  }
  w.fixed64_field(11, r.observed_ns);
}

}  // namespace

// Produces one ResourceSpans with the resource written once, however many spans follow. An empty
// `spans` still yields a request with the resource in it.
std::string encode_traces(const Resource& res, const std::vector<FinishedSpan>& spans) {
  // ExportTraceServiceRequest: resource_spans 1; ResourceSpans: resource 1, scope_spans 2;
  // ScopeSpans: scope 1, spans 2.
  Writer w;
  w.message(1, [&](Writer& rs) {
    resource(rs, 1, res);
    for (const auto& group : group_by_scope(spans)) {
      rs.message(2, [&](Writer& ss) {
        scope(ss, 1, spans[group.front()].scope);
        for (auto i : group) ss.message(2, [&](Writer& sw) { span(sw, spans[i]); });
      });
    }
  });
  // `out()` returns an lvalue reference, so without the move the whole body would be copied.
  return std::move(w.out());
}

std::string encode_metrics(const Resource& res, const std::vector<ScopeMetricsData>& scopes) {
  // ExportMetricsServiceRequest: resource_metrics 1; ResourceMetrics: resource 1,
  // scope_metrics 2; ScopeMetrics: scope 1, metrics 2.
  Writer w;
  w.message(1, [&](Writer& rm) {
    resource(rm, 1, res);
    // The input is already split by scope, so no grouping is done: each element becomes its own
    // ScopeMetrics, even if two carry the same name.
    for (const auto& s : scopes) {
      rm.message(2, [&](Writer& sm) {
        scope(sm, 1, s.scope);
        for (const auto& m : s.metrics) sm.message(2, [&](Writer& mw) { metric(mw, m); });
      });
    }
  });
  return std::move(w.out());
}

std::string encode_logs(const Resource& res, const std::vector<LogRecordData>& logs) {
  // ExportLogsServiceRequest: resource_logs 1; ResourceLogs: resource 1, scope_logs 2;
  // ScopeLogs: scope 1, log_records 2.
  Writer w;
  w.message(1, [&](Writer& rl) {
    resource(rl, 1, res);
    // Grouping yields indices, so the records are encoded from `logs` directly and keep their
    // relative order within a scope.
    for (const auto& group : group_by_scope(logs)) {
      rl.message(2, [&](Writer& sl) {
        scope(sl, 1, logs[group.front()].scope);
        for (auto i : group) sl.message(2, [&](Writer& lw) { log_record(lw, logs[i]); });
      });
    }
  });
  return std::move(w.out());
}

}  // namespace vel::otel::sdk
