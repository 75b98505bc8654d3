// The settings of the standard environment variables taking effect in the export, against an
// in-process collector on 127.0.0.1: extra headers, gzip bodies that decode, the request time-out,
// the batch processors' sizes, delay and export time-out, delta temporality, and over HTTPS the CA
// file and the client certificate (made for the test with the openssl command).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "fake_collector.hpp"
#include "otel/sdk.hpp"
#include "otel/settings.hpp"
#include "protobuf_reader.hpp"
#include "test_support.hpp"

namespace vel::otel::sdk {
namespace {

using namespace std::chrono_literals;
using telemetry::testing::decoded_body;
using telemetry::testing::FakeCollector;
using telemetry::testing::HttpRequest;
using telemetry::testing::PbMessage;
using telemetry::testing::TlsFiles;
using Env = std::map<std::string, std::string>;

// Settings come from the given map instead of the process environment, so tests cannot disturb one
// another. A warning fails the test, which catches a mistyped value; front() is evaluated only
// when that check fails, and then the list is not empty.
SdkSettings read(const Env& env) {
  auto s = read_settings(telemetry::testing::env_of(env));
  EXPECT_TRUE(s.warnings.empty()) << s.warnings.front();
  return s;
}

// The signal selects which per-signal variables override the general ones, so one SdkSettings can
// yield differently configured exporters. EXPECT is used because a gtest ASSERT cannot return from
// a function that has a result.
std::shared_ptr<HttpExporter> exporter(const std::string& url, const SdkSettings& s, Signal signal) {
  auto e = HttpExporter::create(url, s.exporter(signal), "test");
  EXPECT_TRUE(e.ok());
  return *e;
}

// The spans of one traces request (its body decoded first).
std::vector<PbMessage> spans_of(const HttpRequest& r) {
  std::vector<PbMessage> out;
  // Field 1 of the request is the resource group, field 2 inside it the scope groups, and field 2
  // of each scope group the spans. Spans of several scopes end up in one flat list, in wire order.
  for (auto& ss : PbMessage::parse(decoded_body(r)).message(1).messages(2))
    for (auto& s : ss.messages(2)) out.push_back(s);
  return out;
}

TEST(ExportSettings, HeadersAndGzipBodiesThatDecode) {
  FakeCollector col;
  // Header values are percent-decoded after the pairs are split: "s%3Dcret" arrives as "s=cret"
  // and "acme%20one" as "acme one". The headers apply to every signal, but the compression is set
  // for traces alone.
  auto s = read({{"OTEL_EXPORTER_OTLP_HEADERS", "x-api-key=s%3Dcret,x-tenant=acme%20one"},
                 {"OTEL_EXPORTER_OTLP_TRACES_COMPRESSION", "gzip"}});
  auto provider = std::make_shared<SdkTracerProvider>(Resource::for_service("velmaris"),
                                                      exporter(col.url("/v1/traces"), s, Signal::Traces));
  // Twenty nearly equal spans give the compressor enough repetition for the size comparison
  // further down to hold.
  for (int i = 0; i < 20; ++i) provider->tracer("velmaris")->start("span " + std::to_string(i))->end();
  ASSERT_TRUE(provider->force_flush(5s));
  // The logs exporter is built from the same settings, to show that it takes the general headers
  // and not the compression of the traces signal.
  auto plain = exporter(col.url("/v1/logs"), s, Signal::Logs);
  ASSERT_TRUE(plain->post("not compressed"));

  auto traces = col.requests_to("/v1/traces");
  ASSERT_EQ(traces.size(), 1u);
  const HttpRequest& r = traces[0];
  EXPECT_EQ(r.headers.at("x-api-key"), "s=cret");
  EXPECT_EQ(r.headers.at("x-tenant"), "acme one");
  EXPECT_EQ(r.headers.at("content-type"), "application/x-protobuf");
  EXPECT_EQ(r.headers.at("content-encoding"), "gzip");
  // A gzip member has at least a 10-byte header and an 8-byte trailer, so anything shorter than 18
  // bytes cannot be one.
  ASSERT_GE(r.body.size(), 18u);
  EXPECT_EQ(r.body.substr(0, 2), "\x1f\x8b");  // a gzip member
  auto spans = spans_of(r);
  ASSERT_EQ(spans.size(), 20u);
  // Field 5 is the span name; the last span having the last name shows that order survives
  // batching and compression.
  EXPECT_EQ(spans[19].str(5), "span 19");
  EXPECT_LT(r.body.size(), decoded_body(r).size());

  auto logs = col.requests_to("/v1/logs");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].headers.count("content-encoding"), 0u);
  EXPECT_EQ(logs[0].body, "not compressed");
  EXPECT_EQ(logs[0].headers.at("x-tenant"), "acme one");
}

TEST(ExportSettings, TheRequestTimeOutEndsAnExportTheCollectorHoldsUp) {
  FakeCollector col;
  col.hold_answers(true);
  // The value is in milliseconds, so post() gives up after 0.2 s although the collector would hold
  // its answer for longer.
  auto e = exporter(col.url("/v1/metrics"), read({{"OTEL_EXPORTER_OTLP_METRICS_TIMEOUT", "200"}}), Signal::Metrics);
  Status st = e->post("x");
  // The answer is released before the assertions, because a failing ASSERT returns at once and
  // would leave the collector holding it.
  col.hold_answers(false);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().text(), "OTLP test export failed: Timeout was reached");
  EXPECT_EQ(col.requests().size(), 1u);  // it was sent, and not answered in time
}

// One processor setting is checked per block: the batch size of spans, that of log records, the
// delay, and the export time-out. Each block has its own provider or processor, destroyed at the
// end of the block.
TEST(ExportSettings, BatchSizeDelayAndExportTimeOut) {
  FakeCollector col;
  auto s = read({{"OTEL_BSP_MAX_EXPORT_BATCH_SIZE", "2"}, {"OTEL_BLRP_MAX_EXPORT_BATCH_SIZE", "1"}});
  {
    auto provider = std::make_shared<SdkTracerProvider>(Resource::for_service("velmaris"),
                                                        exporter(col.url("/v1/traces"), s, Signal::Traces),
                                                        s.span_batch);
    for (int i = 0; i < 5; ++i) provider->tracer("velmaris")->start("s")->end();
    ASSERT_TRUE(provider->force_flush(5s));
    std::vector<std::size_t> sizes;
    for (auto& r : col.requests_to("/v1/traces")) sizes.push_back(spans_of(r).size());
    // Five spans in batches of two make two full requests and a rest of one, which only the flush
    // sends.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 2, 1}));
  }
  {
    SdkLoggerProvider logs(Resource::for_service("velmaris"), exporter(col.url("/v1/logs"), s, Signal::Logs),
                           s.log_batch);
    for (int i = 0; i < 3; ++i) logs.emit(LogRecordData{});
    ASSERT_TRUE(logs.force_flush(5s));
    // With a batch size of 1 each of the three records travels in its own request; the span
    // setting of 2 has no influence here.
    EXPECT_EQ(col.requests_to("/v1/logs").size(), 3u);
  }
  {
    // A short delay exports without a flush, well before the default 5 s would.
    auto quick = read({{"OTEL_BSP_SCHEDULE_DELAY", "10"}});
    // The collector has already received requests on /v1/traces, so this block uses a path of its
    // own; otherwise the wait could be satisfied by an earlier export.
    auto provider = std::make_shared<SdkTracerProvider>(Resource::for_service("velmaris"),
                                                        exporter(col.url("/quick/v1/traces"), quick, Signal::Traces),
                                                        quick.span_batch);
    provider->tracer("velmaris")->start("quick")->end();
    EXPECT_TRUE(col.wait_until([](auto& reqs) {
      return std::any_of(reqs.begin(), reqs.end(), [](auto& r) { return r.path == "/quick/v1/traces"; });
    }, 3s));
  }
  {
    // The processor hands its export time-out to the exporter.
    auto bounded = read({{"OTEL_BSP_EXPORT_TIMEOUT", "250"}});
    std::mutex mu;
    std::vector<std::chrono::milliseconds> given;
    // The processor is driven directly with a callback in place of HTTP, which makes the time-out
    // passed to the exporter visible. The mutex is needed because the callback may run on the
    // processor's worker thread while the test reads the list.
    BatchProcessor<int> p(bounded.span_batch, [&](std::vector<int>&, std::chrono::milliseconds t) -> Status {
      std::lock_guard lk(mu);
      given.push_back(t);
      return ok();
    });
    p.emit(1);
    ASSERT_TRUE(p.force_flush(5s));
    std::lock_guard lk(mu);
    // The flush was allowed 5 s, yet the callback is given 250 ms: the configured export time-out
    // applies when it is the shorter of the two.
    EXPECT_EQ(given, std::vector<std::chrono::milliseconds>{250ms});
  }
}

TEST(ExportSettings, TheQueueSizeBoundsWhatWaitsWhileAnExportIsUnderWay) {
  FakeCollector col;
  col.hold_answers(true);
  // The delay of an hour rules out a timed export, so only a full batch or the flush can start
  // one.
  auto s = read({{"OTEL_BSP_MAX_QUEUE_SIZE", "2"}, {"OTEL_BSP_MAX_EXPORT_BATCH_SIZE", "1"},
                 {"OTEL_BSP_SCHEDULE_DELAY", "3600000"}});
  auto provider = std::make_shared<SdkTracerProvider>(Resource::for_service("velmaris"),
                                                      exporter(col.url("/v1/traces"), s, Signal::Traces),
                                                      s.span_batch);
  auto tracer = provider->tracer("velmaris");
  tracer->start("first")->end();  // a full batch of 1: exported at once, and held by the collector
  // The first span must have left the queue before more are added. Without this wait it could
  // still occupy one of the two places, and "third" would be dropped.
  ASSERT_TRUE(col.wait_until([](auto& reqs) { return reqs.size() == 1; }));
  // Two of these four fill the queue of 2 while the worker is held up by the first export; the
  // other two find no place and are lost.
  for (const char* name : {"second", "third", "dropped 1", "dropped 2"}) tracer->start(name)->end();
  col.hold_answers(false);
  // The held answer was released first, since the flush has to wait for the export under way
  // before it can send the two queued spans.
  ASSERT_TRUE(provider->force_flush(5s));
  std::vector<std::string> names;
  for (auto& r : col.requests_to("/v1/traces"))
    for (auto& sp : spans_of(r)) names.push_back(sp.str(5));
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "third"}));
}

TEST(ExportSettings, DeltaTemporalityExportsTheChangeSinceTheLastExport) {
  FakeCollector col;
  auto s = read({{"OTEL_EXPORTER_OTLP_METRICS_TEMPORALITY_PREFERENCE", "delta"}});
  // With an interval of an hour the only exports are the two flushes, so each request covers a
  // known set of recordings.
  auto provider = std::make_shared<SdkMeterProvider>(Resource::for_service("velmaris"),
                                                     exporter(col.url("/v1/metrics"), s, Signal::Metrics), 3600s,
                                                     s.temporality);
  auto meter = provider->meter("m");
  auto metrics = [&] {
    // Metric name -> its data message, from the last request.
    std::map<std::string, PbMessage> out;
    // The last request is the one the latest flush produced. Within a metric, field 5 is a gauge,
    // 7 a sum and 9 a histogram; a metric has one of them, so the map gets one entry per name.
    for (auto& sm : PbMessage::parse(col.requests_to("/v1/metrics").back().body).message(1).messages(2))
      for (auto& m : sm.messages(2))
        for (std::uint32_t f : {5u, 7u, 9u})
          if (m.has(f)) out[m.str(1)] = m.message(f);
    return out;
  };
  meter->f64_counter("c")->add(2);
  meter->f64_histogram("h")->record(7);
  meter->i64_up_down_counter("ud")->add(5);
  meter->f64_gauge("g")->record(1);
  ASSERT_TRUE(provider->force_flush(5s));
  auto first = metrics();
  EXPECT_EQ(*first["c"].num(2), 1u);  // AGGREGATION_TEMPORALITY_DELTA
  // Message 1 is the first data point and its field 4 the value as a double.
  EXPECT_EQ(first["c"].message(1).dbl(4), 2.0);
  EXPECT_EQ(*first["h"].num(2), 1u);
  EXPECT_EQ(*first["ud"].num(2), 2u);  // up-down counters stay cumulative

  // Asking the meter again for a name continues the same instrument, so the delta is measured
  // against what the first flush exported.
  meter->f64_counter("c")->add(3);
  meter->i64_up_down_counter("ud")->add(1);
  ASSERT_TRUE(provider->force_flush(5s));
  auto second = metrics();
  EXPECT_EQ(second["c"].message(1).dbl(4), 3.0);  // not 5
  auto c1 = PbMessage(first["c"].message(1)), c2 = PbMessage(second["c"].message(1));
  // Field 2 of a point is its start time and field 3 its end time. Equal values mean that the
  // intervals neither overlap nor leave a gap.
  EXPECT_EQ(*c2.num(2), *c1.num(3));  // this interval starts where the last one ended
  EXPECT_EQ(second.count("h"), 0u);   // nothing recorded since: no point, no metric
  // The cumulative value is 5 + 1 = 6, although only the 1 was added since the last export.
  EXPECT_EQ(static_cast<std::int64_t>(*second["ud"].message(1).num(6)), 6);
  // The gauge was not recorded again, but its last value is still exported.
  EXPECT_EQ(second["g"].message(1).dbl(4), 1.0);
}

// A CA-free pair of self-signed certificates: the collector's, for 127.0.0.1, and a client's.
class HttpsExport : public ::testing::Test {
 protected:
  // This runs once before the first test of the suite, so both tests share one set of certificates
  // instead of calling openssl each time.
  static void SetUpTestSuite() {
    dir_ = new telemetry::testing::TempDir;
    for (const auto& [name, extra] : std::vector<std::pair<std::string, std::string>>{
             {"server", "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1"},
             {"client", "-subj /CN=velmaris-client"}}) {
      std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 " +
                        extra + " -keyout '" + file(name + ".key") + "' -out '" + file(name + ".pem") +
                        "' >/dev/null 2>&1";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // Usable only between suite set-up and tear-down, as dir_ is null outside that span.
  static std::string file(const std::string& name) { return (dir_->path / name).string(); }
  static inline telemetry::testing::TempDir* dir_ = nullptr;
};

TEST_F(HttpsExport, TheCaFileIsTrustedAndTheSystemStoreAloneIsNot) {
  FakeCollector col(TlsFiles{file("server.pem"), file("server.key"), ""});
  // No CA file is configured here, and a self-signed certificate has no issuer in the system
  // store, so verification fails.
  Status untrusted = exporter(col.url("/v1/traces"), read({}), Signal::Traces)->post("x", 5s);
  ASSERT_FALSE(untrusted);
  EXPECT_NE(untrusted.error().text().find("certificate"), std::string::npos) << untrusted.error().text();
  // The handshake ended before any HTTP was sent, so the collector has nothing to record.
  EXPECT_TRUE(col.requests().empty());

  // A signal's own CA file wins over a general one that does not verify the collector.
  auto s = read({{"OTEL_EXPORTER_OTLP_CERTIFICATE", file("client.pem")},
                 {"OTEL_EXPORTER_OTLP_TRACES_CERTIFICATE", file("server.pem")}});
  Status trusted = exporter(col.url("/v1/traces"), s, Signal::Traces)->post("x", 5s);
  EXPECT_TRUE(trusted) << trusted.error().text();
  // Logs have no CA file of their own and fall back to the general one, the client's certificate,
  // which does not verify this collector.
  EXPECT_FALSE(exporter(col.url("/v1/logs"), s, Signal::Logs)->post("y", 5s));
  auto reqs = col.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].path, "/v1/traces");
  EXPECT_EQ(reqs[0].body, "x");
}

TEST_F(HttpsExport, AClientCertificateForACollectorThatAsksForOne) {
  // The third file makes the collector demand a client certificate and verify it against this one.
  FakeCollector col(TlsFiles{file("server.pem"), file("server.key"), file("client.pem")});
  Env env = {{"OTEL_EXPORTER_OTLP_CERTIFICATE", file("server.pem")}};
  // The server is trusted at this point, so the failure comes from the absent client certificate
  // alone.
  EXPECT_FALSE(exporter(col.url("/v1/metrics"), read(env), Signal::Metrics)->post("x", 5s));
  // The certificate and its private key are set as a pair, both for the metrics signal that the
  // exporter below is built for.
  env["OTEL_EXPORTER_OTLP_METRICS_CLIENT_CERTIFICATE"] = file("client.pem");
  env["OTEL_EXPORTER_OTLP_METRICS_CLIENT_KEY"] = file("client.key");
  env["OTEL_EXPORTER_OTLP_METRICS_COMPRESSION"] = "gzip";
  Status st = exporter(col.url("/v1/metrics"), read(env), Signal::Metrics)->post("over mutual TLS", 5s);
  EXPECT_TRUE(st) << st.error().text();
  auto reqs = col.requests();
  // Only the second attempt counts: the first was refused before its request was taken.
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].client_subject, "/CN=velmaris-client");
  EXPECT_EQ(decoded_body(reqs[0]), "over mutual TLS");
}

}  // namespace
}  // namespace vel::otel::sdk
