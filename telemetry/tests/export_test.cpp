// The SDK's OTLP/HTTP export against an in-process collector: paths, headers, resource and the
// decoded contents of the three signals; failing and closed collectors.
#include <gtest/gtest.h>

#include "fake_collector.hpp"
#include "otel/sdk.hpp"
#include "protobuf_reader.hpp"

namespace vel::otel::sdk {
namespace {

using telemetry::testing::FakeCollector;
using telemetry::testing::HttpRequest;
using telemetry::testing::hex;
using telemetry::testing::pb_attributes;
using telemetry::testing::PbMessage;
using namespace std::chrono_literals;

// With no headers given, the exporter sends none beyond its own, which the tests on authorization
// rely on.
std::shared_ptr<HttpExporter> exporter_to(const std::string& url,
                                          std::vector<std::pair<std::string, std::string>> headers = {}) {
  ExporterSettings settings;
  settings.headers = std::move(headers);
  auto e = HttpExporter::create(url, std::move(settings), "test");
  EXPECT_TRUE(e.ok());
  return *e;
}

// The first ResourceX message of a request body (field 1 of every Export*ServiceRequest).
PbMessage resource_part(const HttpRequest& r) { return PbMessage::parse(r.body).message(1); }

// A parent and a child span are exported and read back by OTLP field number: 1 trace id, 2 span
// id, 4 parent span id, 5 name, 9 attributes, 11 events and 15 status.
TEST(OtlpExport, SpansCarryIdsParentsEventsStatusAndResource) {
  FakeCollector col;
  auto provider = std::make_shared<SdkTracerProvider>(Resource::for_service("velmaris"),
                                                      exporter_to(col.url("/api/default/v1/traces")));
  auto tracer = provider->tracer("velmaris");
  auto root = tracer->start("main");
  root->add_event("starting zeRAV", {{"k", std::string("v")}});
  root->set_attribute("n", std::int64_t{42});
  StartOptions child_opts;
  child_opts.parent = root->context();
  auto child = tracer->start_span("child", child_opts);
  child->set_error("broken");
  child->end();
  // The context is kept before the span ends, to compare the exported ids with the ones the
  // program saw.
  auto root_ctx = root->context();
  root->end();
  ASSERT_TRUE(provider->force_flush(5s));

  auto reqs = col.requests_to("/api/default/v1/traces");
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].headers["content-type"], "application/x-protobuf");
  EXPECT_EQ(reqs[0].headers.count("authorization"), 0u);
  auto rs = resource_part(reqs[0]);
  auto res = pb_attributes(rs.message(1), 1);
  EXPECT_EQ(res["service.name"], "velmaris");
  EXPECT_EQ(res["telemetry.sdk.language"], "cpp");
  auto scope_spans = rs.messages(2);
  ASSERT_EQ(scope_spans.size(), 1u);
  EXPECT_EQ(scope_spans[0].message(1).str(1), "velmaris");
  auto spans = scope_spans[0].messages(2);
  ASSERT_EQ(spans.size(), 2u);
  // Spans are queued when they end, and the child ended first, so it comes before its parent in
  // the request.
  const PbMessage& c = spans[0];
  const PbMessage& m = spans[1];
  EXPECT_EQ(c.str(5), "child");
  EXPECT_EQ(m.str(5), "main");
  EXPECT_EQ(c.str(1), m.str(1));  // same trace
  EXPECT_EQ(c.str(4), m.str(2));  // parent span id
  EXPECT_FALSE(m.has(4));         // root
  // A trace id is 16 bytes, so its hex form has 32 digits.
  EXPECT_EQ(hex(m.str(1)).size(), 32u);
  // Ids travel as raw bytes, not as hex text, hence the comparison with the 8 bytes of the
  // context.
  EXPECT_EQ(m.str(2), std::string(reinterpret_cast<const char*>(root_ctx.span_id.data()), 8));
  EXPECT_EQ(*m.num(6), 1u);  // SPAN_KIND_INTERNAL
  EXPECT_LE(*m.num(7), *m.num(8));
  // pb_attributes gives values as text, so the integer 42 is compared as "42".
  EXPECT_EQ(pb_attributes(m, 9)["n"], "42");
  auto events = m.messages(11);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].str(2), "starting zeRAV");
  EXPECT_EQ(pb_attributes(events[0], 3)["k"], "v");
  EXPECT_EQ(*c.message(15).num(3), 2u);  // STATUS_CODE_ERROR
  EXPECT_EQ(c.message(15).str(2), "broken");
}

TEST(OtlpExport, RemoteParentAndSampling) {
  FakeCollector col;
  auto provider = std::make_shared<SdkTracerProvider>(Resource::for_service("s"),
                                                      exporter_to(col.url("/v1/traces")));
  auto tracer = provider->tracer("t");
  // The two headers differ only in the last byte, the flags: 01 is sampled, 00 is not. What
  // happens to the two spans therefore depends on the remote parent's decision alone.
  auto sampled = parse_traceparent("00-4bf92f3577b34da6a3ce929d0e0e4736-00f067aa0ba902b7-01");
  auto unsampled = parse_traceparent("00-4bf92f3577b34da6a3ce929d0e0e4736-00f067aa0ba902b7-00");
  // parse_traceparent reads ids and flags only, so the tracestate, which is a separate header, is
  // set by hand here.
  sampled->tracestate = "rojo=1";
  tracer->start("joined", sampled)->end();
  auto dropped = tracer->start("not sampled", unsampled);
  EXPECT_TRUE(dropped->context().valid());  // still carries the context to children
  dropped->end();
  ASSERT_TRUE(provider->force_flush(5s));
  auto reqs = col.requests_to("/v1/traces");
  ASSERT_EQ(reqs.size(), 1u);
  auto spans = resource_part(reqs[0]).message(2).messages(2);
  // Only the sampled span was exported; the other one ended without reaching the collector.
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].str(5), "joined");
  EXPECT_EQ(hex(spans[0].str(1)), "4bf92f3577b34da6a3ce929d0e0e4736");
  EXPECT_EQ(hex(spans[0].str(4)), "00f067aa0ba902b7");
  EXPECT_EQ(spans[0].str(3), "rojo=1");
  // 0x301 is 0x001 for sampled, 0x100 for "remoteness is known" and 0x200 for "the parent is
  // remote".
  EXPECT_EQ(*spans[0].num(16), 0x301u);  // sampled, parent known to be remote
}

// Decoded number points of one metric: attribute text -> value.
struct MetricView {
  std::string kind;  // "sum", "gauge", "histogram"
  bool monotonic = false;
  // The OTLP value: 1 is delta, 2 cumulative. It stays 0 for a gauge, which has no temporality.
  std::uint64_t temporality = 0;
  std::map<std::string, PbMessage> points;  // by "k=v;..." of attributes
};

// Each metric is flattened into a view that tests can index by metric name and then by attribute
// text. Metrics of all scopes share one map, so a name used in two scopes would keep only the
// later one.
std::map<std::string, MetricView> metrics_of(const HttpRequest& r) {
  std::map<std::string, MetricView> out;
  for (const auto& sm : resource_part(r).messages(2)) {
    for (const auto& m : sm.messages(2)) {
      MetricView v;
      PbMessage body;
      // Field 3 of a sum is its monotonic flag. It is read only here, since the other kinds give
      // field numbers other meanings.
      if (m.has(7)) { v.kind = "sum"; body = m.message(7); v.monotonic = body.num(3).value_or(0); }
      if (m.has(5)) { v.kind = "gauge"; body = m.message(5); }
      if (m.has(9)) { v.kind = "histogram"; body = m.message(9); }
      v.temporality = body.num(2).value_or(0);
      for (const auto& p : body.messages(1)) {
        std::string key;
        // Attributes are field 9 in a histogram point but field 7 in a number point. A point with
        // service=velmaris gets the key "service=velmaris;", and one without attributes the empty
        // key.
        for (auto& [k, val] : pb_attributes(p, v.kind == "histogram" ? 9 : 7)) key += k + "=" + val + ";";
        v.points[key] = p;
      }
      out[m.str(1)] = v;
    }
  }
  return out;
}

TEST(OtlpExport, MetricsAreCumulativeAndAGaugeKeepsItsLastValue) {
  FakeCollector col;
  // The hour-long interval keeps the periodic export out of the way, so each flush gives exactly
  // one request.
  auto provider = std::make_shared<SdkMeterProvider>(Resource::for_service("velmaris"),
                                                     exporter_to(col.url("/v1/metrics")), 3600s);
  auto meter = provider->meter("telemetry-service");
  meter->f64_gauge("g")->record(3);
  meter->f64_gauge("g")->record(4);
  meter->f64_counter("c")->add(2.5, {{"service", std::string("velmaris")}});
  meter->f64_counter("c")->add(1, {{"service", std::string("velmaris")}});
  meter->f64_counter("c")->add(-5, {{"service", std::string("velmaris")}});  // ignored
  meter->u64_counter("u")->add(7);
  meter->i64_up_down_counter("ud")->add(-3);
  auto h = meter->f64_histogram("h", "durations", "s");
  // One value for each case of interest: equal to the lowest bound, inside the second and third
  // buckets, and above the highest bound.
  for (double v : {0.0, 3.0, 7.0, 20000.0}) h->record(v);
  ASSERT_TRUE(provider->force_flush(5s));
  auto reqs = col.requests_to("/v1/metrics");
  ASSERT_EQ(reqs.size(), 1u);
  auto scopes = resource_part(reqs[0]).messages(2);
  ASSERT_EQ(scopes.size(), 1u);
  EXPECT_EQ(scopes[0].message(1).str(1), "telemetry-service");
  auto ms = metrics_of(reqs[0]);
  EXPECT_EQ(ms["g"].kind, "gauge");
  EXPECT_EQ(ms["g"].points[""].dbl(4), 4.0);
  EXPECT_EQ(ms["c"].kind, "sum");
  EXPECT_TRUE(ms["c"].monotonic);
  EXPECT_EQ(ms["c"].temporality, 2u);  // cumulative
  // 2.5 + 1 = 3.5: both calls have the same attributes and add to one point, and the negative
  // amount leaves a monotonic counter unchanged.
  EXPECT_EQ(ms["c"].points["service=velmaris;"].dbl(4), 3.5);
  EXPECT_EQ(static_cast<std::int64_t>(*ms["u"].points[""].num(6)), 7);
  EXPECT_FALSE(ms["ud"].monotonic);
  // The integer is read as raw 64 bits without a sign, so the cast is what turns it back into -3.
  EXPECT_EQ(static_cast<std::int64_t>(*ms["ud"].points[""].num(6)), -3);
  const PbMessage& hp = ms["h"].points[""];
  EXPECT_EQ(ms["h"].temporality, 2u);
  EXPECT_EQ(*hp.num(4), 4u);  // count
  // Field 5 is the sum, 0 + 3 + 7 + 20000; fields 11 and 12 below are the smallest and largest
  // recorded value.
  EXPECT_EQ(hp.dbl(5), 20010.0);
  EXPECT_EQ(hp.dbl(11), 0.0);
  EXPECT_EQ(hp.dbl(12), 20000.0);
  // Buckets (bounds 0,5,10,...,10000): 0 -> first, 3 -> second, 7 -> third, 20000 -> overflow.
  std::string packed = hp.str(6);
  // Fifteen bounds make sixteen buckets, each a fixed 8-byte count, packed into one field of 128
  // bytes.
  ASSERT_EQ(packed.size(), 16u * 8u);
  auto bucket = [&](std::size_t i) {
    std::uint64_t v = 0;
    // The counts are little-endian, so byte k is shifted by 8 * k bits. The cast to unsigned char
    // keeps a byte above 0x7f from being sign-extended into the higher bits.
    for (int k = 0; k < 8; ++k) v |= std::uint64_t(static_cast<unsigned char>(packed[i * 8 + k])) << (8 * k);
    return v;
  };
  EXPECT_EQ(bucket(0), 1u);
  EXPECT_EQ(bucket(1), 1u);
  EXPECT_EQ(bucket(2), 1u);
  EXPECT_EQ(bucket(15), 1u);

  // A second collection is cumulative: the counter keeps its sum.
  meter->f64_counter("c")->add(1, {{"service", std::string("velmaris")}});
  ASSERT_TRUE(provider->force_flush(5s));
  reqs = col.requests_to("/v1/metrics");
  ASSERT_EQ(reqs.size(), 2u);
  // 3.5 from the first export plus 1; a delta export would show 1 here.
  EXPECT_EQ(metrics_of(reqs[1])["c"].points["service=velmaris;"].dbl(4), 4.5);
}

TEST(OtlpExport, LogRecordsCarrySeverityBodyAttributesAndTraceContext) {
  FakeCollector col;
  SdkLoggerProvider provider(Resource::for_service("velmaris"), exporter_to(col.url("/v1/logs")));
  LogRecordData r;
  r.scope = "service::app";
  // Two different times, so that an exporter that swapped the event time and the observed time
  // would be noticed.
  r.time_ns = 1000;
  r.observed_ns = 2000;
  r.severity_number = 13;
  r.severity_text = "WARN";
  r.body = "MQTT client connect failed";
  r.attributes.emplace_back("attempt", std::int64_t{3});
  // The braces set the first byte and leave the rest zero, which gives "01" followed by thirty
  // zeros in the hex form below.
  r.trace_id = std::array<std::uint8_t, 16>{1};
  r.span_id = std::array<std::uint8_t, 8>{2};
  r.trace_flags = 1;
  provider.emit(r);
  ASSERT_TRUE(provider.force_flush(5s));
  auto reqs = col.requests_to("/v1/logs");
  ASSERT_EQ(reqs.size(), 1u);
  auto rl = resource_part(reqs[0]);
  EXPECT_EQ(pb_attributes(rl.message(1), 1)["service.name"], "velmaris");
  auto sl = rl.messages(2);
  ASSERT_EQ(sl.size(), 1u);
  // The record's scope becomes the name of the scope group that holds it, not an attribute.
  EXPECT_EQ(sl[0].message(1).str(1), "service::app");
  auto recs = sl[0].messages(2);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(*recs[0].num(1), 1000u);
  EXPECT_EQ(*recs[0].num(11), 2000u);
  EXPECT_EQ(*recs[0].num(2), 13u);
  EXPECT_EQ(recs[0].str(3), "WARN");
  // The body is an attribute-style value message, whose field 1 is the string alternative.
  EXPECT_EQ(recs[0].message(5).str(1), "MQTT client connect failed");
  EXPECT_EQ(pb_attributes(recs[0], 6)["attempt"], "3");
  EXPECT_EQ(hex(recs[0].str(9)), "01000000000000000000000000000000");
  EXPECT_EQ(hex(recs[0].str(10)), "0200000000000000");
  EXPECT_EQ(*recs[0].num(8), 1u);
}

TEST(OtlpExport, AuthorizationHeaderIsSentExactlyWhenConfigured) {
  FakeCollector col;
  auto with = exporter_to(col.url("/v1/logs"), {{"Authorization", "Basic dXNlcjpwYXNz"}});
  auto without = exporter_to(col.url("/v1/logs"));
  ASSERT_TRUE(with->post("x"));
  ASSERT_TRUE(without->post("y"));
  auto reqs = col.requests();
  ASSERT_EQ(reqs.size(), 2u);
  // The name was configured as "Authorization" but is looked up in lower case, as the collector
  // keeps header names that way.
  EXPECT_EQ(reqs[0].headers["authorization"], "Basic dXNlcjpwYXNz");
  EXPECT_EQ(reqs[0].body, "x");
  EXPECT_EQ(reqs[1].headers.count("authorization"), 0u);
  // Without an Expect header the client does not wait for a "100 Continue" before it sends the
  // body.
  EXPECT_EQ(reqs[1].headers.count("expect"), 0u);
}

TEST(OtlpExport, FailingAndClosedCollectorsAreReportedNotRaised) {
  FakeCollector col(500);
  auto e = exporter_to(col.url("/v1/traces"));
  // The capture has to exist before the first failure, or the single warning would be gone before
  // the test can see it.
  log::Capture cap;
  Status s = e->post("x", 2s);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().text(), "OTLP test export failed: HTTP status 500");
  // The same exporter now meets a connection that cannot be made instead of an error status; both
  // come back as a failed Status. Only the failure is checked, since the text depends on the
  // transport.
  col.close();
  Status closed = e->post("x", 2s);
  EXPECT_FALSE(closed);
  // Warnings are throttled: one for the failing collector, none for the second failure.
  auto events = cap->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, log::Level::Warn);
  EXPECT_EQ(events[0].target, "opentelemetry_sdk::exporter");
}

TEST(OtlpExport, InvalidUrlsFailAtBuild) {
  // A path without a host, which is what joining an empty endpoint with a signal path gives, an
  // empty string, and plain words: each is refused by create(), before anything is posted.
  for (std::string url : {"/v1/traces", "", "not a url"}) {
    auto e = HttpExporter::create(url, {}, "traces");
    EXPECT_FALSE(e.ok()) << url;
  }
}

// The exporter is blocked on purpose while a hundred items are offered to a queue of four, to show
// that emit() returns false for what does not fit instead of waiting for room.
TEST(BatchProcessor, DropsWhatDoesNotFitAndNeverWaits) {
  std::mutex mu;
  std::condition_variable cv;
  bool release = false;
  std::vector<int> exported;
  BatchProcessor<int> p({4, 2, 3600s}, [&](std::vector<int>& batch, std::chrono::milliseconds) -> Status {
    std::unique_lock lk(mu);
    // The predicate is checked under the lock, so a release that happens before the worker gets
    // here is not lost.
    cv.wait(lk, [&] { return release; });
    exported.insert(exported.end(), batch.begin(), batch.end());
    return ok();
  });
  int accepted = 0;
  for (int i = 0; i < 100; ++i) accepted += p.emit(i) ? 1 : 0;
  EXPECT_LT(accepted, 100);
  // Only a lower limit is certain: the queue holds 4, and whether the worker has already taken a
  // batch out, making room for more, depends on timing.
  EXPECT_GE(accepted, 4);
  // Accepted and dropped items add up to the hundred offered, so no loss goes uncounted.
  EXPECT_EQ(p.dropped(), static_cast<std::uint64_t>(100 - accepted));
  {
    std::lock_guard lk(mu);
    // Set under the mutex that the waiting exporter uses, and the lock is given up before the
    // notification so that the worker can go on at once.
    release = true;
  }
  cv.notify_all();
  EXPECT_TRUE(p.force_flush(5s));
  std::lock_guard lk(mu);
  // Everything that emit() accepted was exported once the collector side was free; only refused
  // items are lost.
  EXPECT_EQ(exported.size(), static_cast<std::size_t>(accepted));
}

TEST(BatchProcessor, FlushIsBoundedByItsDeadline) {
  // The worker may still be inside this export when the processor and the test are gone (it
  // finishes on its own), so the exporter owns what it reads.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  // The callback polls once per millisecond until its time-out or the stop flag, then reports
  // failure, so the flush cannot succeed.
  BatchProcessor<int> p({8, 8, 3600s}, [stop](std::vector<int>&, std::chrono::milliseconds t) -> Status {
    // An exporter that honours its time-out but never succeeds in time.
    auto end = std::chrono::steady_clock::now() + t;
    while (!*stop && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    return Error("timed out");
  });
  p.emit(1);
  auto begin = std::chrono::steady_clock::now();
  EXPECT_FALSE(p.force_flush(200ms));
  // The flush had 200 ms; the 5 s limit leaves ample room for a slow machine and still tells a
  // bounded wait from an endless one.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
  *stop = true;
}

}  // namespace
}  // namespace vel::otel::sdk
