// Full initialisation of the telemetry component against an in-process collector.  Each test
// installs the process-wide log routing, so each runs in a process of its own (one ctest entry
// per test).
#include <gtest/gtest.h>

#include "base/log_facade.hpp"
#include "fake_collector.hpp"
#include "lib/routing.hpp"
#include "lib/service.hpp"
#include "protobuf_reader.hpp"
#include "telemetry/service.hpp"
#include "test_support.hpp"

namespace vel::telemetry {
namespace {

using namespace std::chrono_literals;
using testing::FakeCollector;
using testing::HttpRequest;
using testing::lines_of;
using testing::pb_attributes;
using testing::PbMessage;
using testing::read_all;
using testing::ScopedEnv;
using testing::TempDir;

// A runtime, a fresh component, a collector and an error log file in a temporary directory.
struct InitFixture {
  // Members are built in this order and destroyed in reverse. The environment must name the log
  // file before the service is initialised, and the collector must be listening before a test asks
  // for its URL; the fixture gives up its service before the runtime and the collector go.
  TempDir dir;
  ScopedEnv error_log{"OBSERVE_ERROR_LOG", (dir.path / "observe-errors.log").string()};
  // Keeps a credential set on the test machine out of the requests; the first test checks that no
  // authorization header is sent.
  ScopedEnv no_cred{"OBSERVE_COLLECTOR_AUTHORIZATION", std::nullopt};
  FakeCollector collector;
  rt::Runtime runtime{2};
  std::shared_ptr<TelemetryService> svc = std::make_shared<TelemetryService>();

  template <class T>
  T run(rt::Task<T> t) {
    // Blocks the test's thread until the task is done, so the steps of a test run strictly one
    // after another.
    return runtime.block_on(std::move(t));
  }
  Status init(const std::string& endpoint) { return run(svc->init_with_endpoint("velmaris", endpoint)); }
  void flush() { run(svc->final_flush(2s)); }
  std::string error_file() {
    // Records still on their way to the file would be missed without this flush. If it fails, the
    // test is marked as failed but goes on with what the file holds.
    EXPECT_TRUE(flush_error_log(5s));
    return read_all(dir.path / "observe-errors.log");
  }
};

// Walks an OTLP trace request by field number: resource_spans is 1, scope_spans 2, spans 2, and a
// span's name is 5. The body is parsed as received, without decoded_body().
std::vector<std::string> span_names(const std::vector<HttpRequest>& reqs) {
  std::vector<std::string> out;
  for (auto& r : reqs)
    for (auto& ss : PbMessage::parse(r.body).message(1).messages(2))
      for (auto& s : ss.messages(2)) out.push_back(s.str(5));
  return out;
}

// The same path as for spans, since resource_logs, scope_logs and log_records have the numbers 1,
// 2 and 2. Field 5 of a record is its body, a value whose field 1 is the string.
std::vector<std::string> log_bodies(const std::vector<HttpRequest>& reqs) {
  std::vector<std::string> out;
  for (auto& r : reqs)
    for (auto& sl : PbMessage::parse(r.body).message(1).messages(2))
      for (auto& l : sl.messages(2)) out.push_back(l.message(5).str(1));
  return out;
}

// Metric name -> its data message (Sum, Gauge or Histogram) from the last metrics request.
std::map<std::string, PbMessage> last_metrics(const FakeCollector& col, const std::string& path) {
  std::map<std::string, PbMessage> out;
  auto reqs = col.requests_to(path);
  // With no request there is no back() to parse; the empty map then shows up in the callers as
  // missing metric names.
  if (reqs.empty()) return out;
  for (auto& sm : PbMessage::parse(reqs.back().body).message(1).messages(2))
    for (auto& m : sm.messages(2)) {
      // These are the field numbers of gauge, sum and histogram in an OTLP metric. A metric has
      // one of them, so the caller must know the kind to read the result. A name that occurs twice
      // keeps its last data message.
      for (std::uint32_t f : {5u, 7u, 9u})
        if (m.has(f)) out[m.str(1)] = m.message(f);
    }
  return out;
}

bool contains(const std::vector<std::string>& v, const std::string& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

// Follows one value of each signal from the API call to the bytes that the collector received,
// then checks that the error log took only the warning.
TEST(TelemetryInit, ExportsTracesMetricsAndLogsToTheEndpoint) {
  InitFixture f;
  ASSERT_TRUE(f.init(f.collector.url("/api/default")));
  EXPECT_TRUE(global_tracing_installed());
  EXPECT_EQ(f.svc->service_name(), "velmaris");
  EXPECT_EQ(*f.run(f.svc->collector_endpoint()), f.collector.url("/api/default"));
  {
    // The block limits the shared lock to these reads; it is released before the service is used
    // again below.
    std::shared_lock lk(f.svc->stores().metrics_store->mu);
    const auto& store = f.svc->stores().metrics_store->value;
    EXPECT_EQ(store.size(), 6u);
    // Initialisation stores uptime as a counter of 0 without labels. The first uptime pass
    // replaces it by a labelled gauge, which UptimeIsStoredAsAGaugeAndExported checks.
    EXPECT_EQ(store.at("tamro_app_uptime_seconds").metric_type, MetricType::Counter);
    EXPECT_EQ(store.at("tamro_app_uptime_seconds").value, 0);
    EXPECT_TRUE(store.at("tamro_app_uptime_seconds").labels.empty());
    EXPECT_EQ(store.at("tamro_app_healthy").value, 1.0);
  }
  auto main_span = otel::tracer("velmaris")->start("main");
  main_span->add_event("starting zeRAV");
  main_span->end();
  (void)f.run(f.svc->record_metric({"g", MetricType::Gauge, 3, {}, {}}));
  (void)f.run(f.svc->record_metric({"g", MetricType::Gauge, 4, {}, {}}));
  log::info("service::app", "info only in the export");
  log::warn("service::app", "warn in both");
  // Everything below reads what the collector has recorded, so pending spans, metrics and logs
  // must be pushed out first.
  f.flush();

  auto traces = f.collector.requests_to("/api/default/v1/traces");
  ASSERT_FALSE(traces.empty());
  EXPECT_TRUE(contains(span_names(traces), "main"));
  auto rs = PbMessage::parse(traces[0].body).message(1);
  EXPECT_EQ(pb_attributes(rs.message(1), 1)["service.name"], "velmaris");
  for (auto& r : f.collector.requests()) {
    EXPECT_EQ(r.headers["content-type"], "application/x-protobuf");
    // Counted rather than read with [], which would insert an empty value and hide the difference
    // between a missing and an empty header. The requests are copies, so the [] above does not
    // alter the collector's record.
    EXPECT_EQ(r.headers.count("authorization"), 0u);
  }

  auto metrics = last_metrics(f.collector, "/api/default/v1/metrics");
  for (const char* name : {"tamro_system_memory_total_bytes", "tamro_app_uptime_seconds", "tamro_app_healthy",
                           "tamro_business_transactions_total", "tamro_errors_total",
                           "tamro_operation_duration_milliseconds"})
    EXPECT_EQ(metrics.count(name), 1u) << name;
  // Field 1 of a gauge or sum holds its data points, and field 4 of a point is the value as a
  // double.
  EXPECT_EQ(metrics["tamro_app_healthy"].message(1).dbl(4), 1.0);
  EXPECT_EQ(metrics["g"].message(1).dbl(4), 4.0);  // a gauge exports its last value
  EXPECT_TRUE(metrics["tamro_errors_total"].num(3).value_or(0));  // monotonic sum
  auto mreq = f.collector.requests_to("/api/default/v1/metrics").back();
  auto rm = PbMessage::parse(mreq.body).message(1);
  EXPECT_EQ(pb_attributes(rm.message(1), 1)["service.name"], "velmaris");
  // The path is scope_metrics (2), its scope (1), then the scope's name (1).
  EXPECT_EQ(rm.message(2).message(1).str(1), "telemetry-service");

  auto logs = log_bodies(f.collector.requests_to("/api/default/v1/logs"));
  EXPECT_TRUE(contains(logs, "遥测服务初始化完成"));
  EXPECT_TRUE(contains(logs, "info only in the export"));
  EXPECT_TRUE(contains(logs, "warn in both"));

  auto lines = lines_of(f.error_file());
  // Exactly one line means that the info record stayed out and that initialisation and the exports
  // logged no warning of their own.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("WARN service::app: warn in both"), std::string::npos);
}

TEST(TelemetryInit, CredentialGoesWithEveryRequestOfAllSignals) {
  InitFixture f;
  // Declared after the fixture, whose no_cred covers the same variable, and before init(), so that
  // the exporters are set up with the credential.
  ScopedEnv cred("OBSERVE_COLLECTOR_AUTHORIZATION", "Basic dXNlcjpwYXNz");
  ASSERT_TRUE(f.init(f.collector.url("/api/default")));
  otel::tracer("velmaris")->start("main")->end();
  f.flush();
  // The set proves that each signal sent at least one request; without it, the header check would
  // also pass if a signal had sent nothing.
  std::set<std::string> paths;
  for (auto& r : f.collector.requests()) {
    paths.insert(r.path);
    EXPECT_EQ(r.headers["authorization"], "Basic dXNlcjpwYXNz") << r.path;
  }
  EXPECT_EQ(paths, (std::set<std::string>{"/api/default/v1/traces", "/api/default/v1/metrics",
                                          "/api/default/v1/logs"}));
  // The credential never reaches the error log or the exported logs and spans.
  for (auto& r : f.collector.requests()) EXPECT_EQ(r.body.find("dXNlcjpwYXNz"), std::string::npos);
  EXPECT_EQ(f.error_file().find("dXNlcjpwYXNz"), std::string::npos);
}

// A second initialisation succeeds and changes the name and endpoint that the service reports, but
// spans and logs still go to the first collector.
TEST(TelemetryInit, ASecondInitialisationKeepsTheFirstPipelines) {
  InitFixture f;
  FakeCollector second;
  ASSERT_TRUE(f.init(f.collector.url("/api/default")));
  TelemetryInitConfig cfg = TelemetryInitConfig::defaults();
  cfg.service_name = "other";
  cfg.collector_endpoint = second.url("/api/default");
  ASSERT_TRUE(f.run(f.svc->initialize(cfg)));
  EXPECT_EQ(f.svc->service_name(), "other");
  EXPECT_EQ(*f.run(f.svc->collector_endpoint()), second.url("/api/default"));
  otel::tracer("velmaris")->start("after")->end();
  f.flush();
  // Checked after the flush, when an exporter aimed at the second endpoint would have sent its
  // data.
  EXPECT_TRUE(second.requests().empty());
  auto traces = f.collector.requests_to("/api/default/v1/traces");
  ASSERT_FALSE(traces.empty());
  // The resource is that of the first initialisation.
  EXPECT_EQ(pb_attributes(PbMessage::parse(traces.back().body).message(1).message(1), 1)["service.name"],
            "velmaris");
  auto logs = log_bodies(f.collector.requests_to("/api/default/v1/logs"));
  // Both initialisations log their completion, and both records arrive at the first collector, so
  // the second did not replace the log pipeline either.
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "遥测服务初始化完成"), 2);
}

TEST(TelemetryInit, FacadeRecordsGoThroughTheBridgeThatTheFirstRoutingInstalls) {
  InitFixture f;
  ASSERT_TRUE(f.init(f.collector.url("/api/default")));
  // At Trace the facade drops nothing by level, so the info record below can reach the export
  // while the error log filters it out.
  EXPECT_EQ(log::facade::max_level(), log::facade::LevelFilter::Trace);
  log::facade::log(log::Level::Warn, "c_lib::io", "facade warning");
  log::facade::log(log::Level::Info, "c_lib::io", "facade info, exported only");
  // Another component's routing set-up finds the bridge (and the subscriber) installed.
  auto other = std::make_shared<TelemetryService>();
  // The second service succeeds although the process-wide parts are taken; each part skipped
  // leaves one warning, counted below.
  ASSERT_TRUE(f.run(other->init_with_endpoint("velmaris", f.collector.url("/api/default"))));
  f.flush();

  auto file = f.error_file();
  auto count = [&](const std::string& text) {
    std::size_t n = 0;
    // Adds one per line that holds the text, so a record written twice would give 2 and fail the
    // checks below.
    for (const auto& l : lines_of(file)) n += l.find(text) != std::string::npos;
    return n;
  };
  EXPECT_EQ(count("WARN c_lib::io: facade warning"), 1u) << file;
  EXPECT_EQ(count("WARN telemetry::routing: LogTracer 已安装，跳过重复安装"), 1u) << file;
  EXPECT_EQ(count("全局 tracing 订阅者已安装，跳过重复安装"), 1u) << file;
  EXPECT_EQ(count("facade info"), 0u);
  // The export takes both levels, while the file has the warning alone.
  auto logs = log_bodies(f.collector.requests_to("/api/default/v1/logs"));
  EXPECT_TRUE(contains(logs, "facade info, exported only"));
  EXPECT_TRUE(contains(logs, "facade warning"));
}

TEST(TelemetryInit, AFacadeLoggerInstalledBeforeStaysInPlace) {
  struct Counting : log::facade::Logger {
    // Atomic because a logger may be called from any thread that logs.
    std::atomic<int> records{0};
    bool enabled(log::Level, std::string_view) const override { return true; }
    void log(const log::facade::Record&) override { ++records; }
  };
  auto mine = std::make_shared<Counting>();
  // Has to precede init(), which would otherwise install its bridge in the logger's place.
  ASSERT_TRUE(log::facade::set_logger(mine));
  InitFixture f;
  log::Capture cap;  // the warning comes before the routing exists
  ASSERT_TRUE(f.init(f.collector.url("/api/default")));
  auto msgs = cap->messages();
  EXPECT_EQ(std::count(msgs.begin(), msgs.end(), "LogTracer 已安装，跳过重复安装"), 1);
  log::facade::log(log::Level::Warn, "c_lib::io", "to the logger installed before");
  // One record in all: the messages that initialisation logs itself do not pass through the
  // facade, or the count would be higher.
  EXPECT_EQ(mine->records.load(), 1);
  EXPECT_FALSE(cap->has_message("to the logger installed before"));
  // Only the bridge is skipped; the rest of the routing is installed as usual.
  EXPECT_TRUE(global_tracing_installed());
}

TEST(TelemetryInit, AFailedFirstInitialisationStillWritesWarningsAndErrors) {
  InitFixture f;
  auto st = f.init("");  // "/v1/metrics" is no URL
  ASSERT_FALSE(st);
  EXPECT_FALSE(global_tracing_installed());
  log::info("service::app", "not in the file");
  log::error("service::app", "Failed to initialize telemetry service: " + st.error().text());
  auto lines = lines_of(f.error_file());
  // The file takes the error although no subscriber is installed, and its level filter already
  // works, since the info record is missing.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("ERROR service::app: Failed to initialize telemetry service: invalid collector URL"),
            std::string::npos)
      << lines[0];
  // A later successful initialisation completes the routing.
  ASSERT_TRUE(f.init(f.collector.url("/api/default")));
  EXPECT_TRUE(global_tracing_installed());
}

TEST(TelemetryInit, AnErrorLogThatCannotBeOpenedFailsInitialisation) {
  InitFixture f;
  ScopedEnv empty("OBSERVE_ERROR_LOG", "");
  auto st = f.init(f.collector.url("/api/default"));
  ASSERT_FALSE(st);
  // The message carries the path and the system's reason, so a wrong setting can be found from the
  // text alone.
  EXPECT_EQ(st.error().text(), "无法创建 observe-errors.log 文件: \"\": No such file or directory");
  EXPECT_FALSE(global_tracing_installed());
}

TEST(TelemetryInit, ErrorLogFileIsCreatedEvenWithoutWarnings) {
  InitFixture f;
  ASSERT_TRUE(f.init(f.collector.url("/api/default")));
  EXPECT_TRUE(std::filesystem::exists(f.dir.path / "observe-errors.log"));
  // Also shows that a first initialisation which succeeds writes no warning.
  EXPECT_EQ(f.error_file(), "");
}

TEST(TelemetryInit, ShutdownWindsDownAndRecordMetricRebuildsTheMetricExport) {
  InitFixture f;
  ASSERT_TRUE(f.init(f.collector.url("/api/default")));
  // Created after init(), so that it holds the messages of the shutdown alone and the lists can be
  // compared whole.
  log::Capture cap;
  ASSERT_TRUE(f.run(f.svc->shutdown_tracing()));
  // The order matters as well: traces close first, logs are flushed, and metrics are flushed
  // before they are closed so that the last values still go out.
  EXPECT_EQ(cap->messages(), (std::vector<std::string>{"OpenTelemetry 跟踪导出已关闭", "OpenTelemetry 日志导出已 flush",
                                                        "OpenTelemetry 指标导出已 force_flush",
                                                        "OpenTelemetry 指标导出已关闭"}));
  EXPECT_FALSE(f.svc->stores().otel_initialized->value);
  EXPECT_FALSE(f.svc->stores().traces_initialized->value);
  // Logs are flushed but stay open, which is why the second shutdown below repeats the log flush
  // and nothing else.
  EXPECT_TRUE(f.svc->stores().logs_initialized->value);
  cap->clear();
  ASSERT_TRUE(f.run(f.svc->shutdown_tracing()));
  EXPECT_EQ(cap->messages(), (std::vector<std::string>{"OpenTelemetry 日志导出已 flush"}));
  // Recording after a shutdown does not fail; it sets up a new meter provider and marks the export
  // as initialised again.
  ASSERT_TRUE(f.run(f.svc->record_metric({"m", MetricType::Counter, 1, {}, {}})));
  EXPECT_TRUE(f.svc->stores().otel_initialized->value);
  EXPECT_TRUE(f.svc->stores().meter_provider->value);
}

TEST(TelemetryInit, UptimeIsStoredAsAGaugeAndExported) {
  InitFixture f;
  ASSERT_TRUE(f.init(f.collector.url("/api/default")));
  // Each pass takes the uptime so far and the result of the pass before. The passes at 61 s and
  // 121 s must leave 121, not the sum 182.
  double last = TelemetryService::uptime_pass("velmaris", f.svc->stores().metrics_store, 61s, 0, true);
  last = TelemetryService::uptime_pass("velmaris", f.svc->stores().metrics_store, 121s, last, true);
  EXPECT_EQ(last, 121);
  {
    std::shared_lock lk(f.svc->stores().metrics_store->mu);
    const auto& m = f.svc->stores().metrics_store->value.at("tamro_app_uptime_seconds");
    EXPECT_EQ(m.metric_type, MetricType::Gauge);
    EXPECT_EQ(m.value, 121);
    EXPECT_EQ(m.labels, (std::map<std::string, std::string>{{"service", "velmaris"}}));
  }
  f.flush();
  auto uptime = last_metrics(f.collector, "/api/default/v1/metrics")["tamro_app_uptime_seconds"];
  // Stays at -1 when no point has the label, so a missing point is told apart from an uptime of
  // zero.
  double exported = -1;
  for (auto& p : uptime.messages(1))
    if (pb_attributes(p, 7)["service"] == "velmaris") exported = p.dbl(4);
  EXPECT_EQ(exported, 121);
}

TEST(TelemetryInit, AFailingCollectorOnlyCostsWarnings) {
  InitFixture f;
  // Set before init(), so that no export of this test ever succeeds.
  f.collector.set_status(500);
  ASSERT_TRUE(f.init(f.collector.url("/api/default")));
  otel::tracer("velmaris")->start("main")->end();
  log::info("service::app", "still running");
  f.flush();
  // The collector records a request before it answers, so the attempt is visible despite the 500.
  EXPECT_FALSE(f.collector.requests_to("/api/default/v1/traces").empty());
  auto lines = lines_of(f.error_file());
  ASSERT_FALSE(lines.empty());
  // Every line must come from the exporter: the failed exports raise no errors and bring no
  // warnings from elsewhere.
  for (auto& l : lines) EXPECT_NE(l.find(" WARN opentelemetry_sdk::exporter: OTLP "), std::string::npos) << l;
  EXPECT_NE(lines[0].find("export failed: HTTP status 500"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace vel::telemetry
