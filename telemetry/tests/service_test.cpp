// The telemetry component without a collector: accessors, the metric store and its summary, the
// collection tasks, shutdown before initialisation, and the span toolkit.
#include <gtest/gtest.h>

#include <cmath>

#include "lib/service.hpp"
#include "telemetry/service.hpp"
#include "test_support.hpp"

namespace vel::telemetry {
namespace {

using namespace std::chrono_literals;

// Drives a task to its end on a runtime that lasts for this one call. Tests whose background tasks
// must go on running between calls need a runtime of their own, as the collector test has.
template <class T>
T run(rt::Task<T> t) {
  rt::Runtime runtime(2);
  return runtime.block_on(std::move(t));
}

TelemetryMetric metric(std::string name, MetricType t, double v, std::map<std::string, std::string> labels = {}) {
  return TelemetryMetric{std::move(name), t, v, std::move(labels), std::chrono::system_clock::now()};
}

TEST(TelemetryService, FreshComponentAnswersWithDefaults) {
  auto svc = make_service();
  EXPECT_EQ(svc->service_name(), "telemetry-service");
  EXPECT_TRUE(svc->network_log_suppressed());
  EXPECT_TRUE(svc->otlp_debug_suppressed());
  EXPECT_TRUE(svc->network_span_suppressed());
  // The endpoint has no default to fall back on, so it reports an error where the accessors above
  // answer with defaults. The text says that the service is not yet initialised because
  // init_config is missing.
  auto ep = run(svc->collector_endpoint());
  ASSERT_FALSE(ep.ok());
  EXPECT_EQ(ep.error().text(), "TelemetryService 尚未初始化（缺少 init_config）");
  EXPECT_NE(dynamic_cast<TelemetryService*>(&svc->as_any()), nullptr);
}

TEST(TelemetryModule, HoldsAComponentOverTheGivenStoresElseFreshOnes) {
  TelemetryServiceParameters params;
  // The three booleans are, in order, network logs, SDK debug and network spans. Only the middle
  // one is false, so the check on it below cannot pass by way of the default, which is true.
  params.init_config->value = TelemetryInitConfig{"from-parameters", "x", true, false, true, {}};
  params.metrics_store->value["m"] = metric("m", MetricType::Gauge, 1);
  auto given = TelemetryModule::build(params);
  EXPECT_EQ(given.telemetry_service->service_name(), "from-parameters");
  EXPECT_FALSE(given.telemetry_service->otlp_debug_suppressed());
  EXPECT_EQ(run(given.telemetry_service->get_metrics_summary()).metric_count, 1u);
  // The stores are shared, not copied.
  params.init_config->value->service_name = "changed";
  // Changing the caller's store after the build shows up in the component, so both hold the same
  // object.
  EXPECT_EQ(given.telemetry_service->service_name(), "changed");

  // A build without parameters gets stores of its own: neither the name nor the metric given to
  // the first component leaks into it.
  auto fresh = TelemetryModule::build();
  EXPECT_EQ(fresh.telemetry_service->service_name(), "telemetry-service");
  EXPECT_EQ(run(fresh.telemetry_service->get_metrics_summary()).metric_count, 0u);
  EXPECT_NE(fresh.telemetry_service, given.telemetry_service);
}

TEST(TelemetryService, SyncAccessorsDoNotWaitForAWriter) {
  TelemetryService svc;
  {
    // The lock is confined to this block. If it were still held, the reads that follow would give
    // the defaults instead of the stored values.
    std::unique_lock lk(svc.stores().init_config->mu);
    svc.stores().init_config->value = TelemetryInitConfig{"velmaris", "x", false, false, false, {}};
  }
  EXPECT_EQ(svc.service_name(), "velmaris");
  EXPECT_FALSE(svc.network_log_suppressed());
  // Held by the same thread that calls the accessors, so a blocking read would hang the test. They
  // give up at once and answer with the defaults, although the stored name is "velmaris" and the
  // stored flags are false.
  std::unique_lock held(svc.stores().init_config->mu);  // a writer holds the lock
  EXPECT_EQ(svc.service_name(), "telemetry-service");
  EXPECT_TRUE(svc.network_log_suppressed());
  EXPECT_TRUE(svc.otlp_debug_suppressed());
  EXPECT_TRUE(svc.network_span_suppressed());
}

TEST(TelemetryService, RecordMetricWithoutSettingsFailsButStores) {
  TelemetryService svc;
  // Failure and storing are independent: without settings the call returns an error, yet the
  // metric is in the store afterwards.
  auto st = run(svc.record_metric(metric("m", MetricType::Counter, 2)));
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().text(), "TelemetryService 尚未初始化（缺少 init_config）");
  // The map may be read only under its mutex; a shared lock is enough for reading.
  std::shared_lock lk(svc.stores().metrics_store->mu);
  ASSERT_EQ(svc.stores().metrics_store->value.count("m"), 1u);
  EXPECT_EQ(svc.stores().metrics_store->value.at("m").value, 2);
}

TEST(TelemetryService, StoreKeepsTheLastRecordPerNameLabelsIncluded) {
  TelemetryService svc;
  (void)run(svc.record_metric(metric("g", MetricType::Gauge, 3, {{"a", "1"}})));
  (void)run(svc.record_metric(metric("g", MetricType::Gauge, 4, {{"b", "2"}})));
  std::shared_lock lk(svc.stores().metrics_store->mu);
  // The key is the metric name alone. A second record under "g" replaces the whole entry, so label
  // "a" disappears instead of being merged with "b".
  const auto& m = svc.stores().metrics_store->value.at("g");
  EXPECT_EQ(m.value, 4);
  EXPECT_EQ(m.labels, (std::map<std::string, std::string>{{"b", "2"}}));
  EXPECT_EQ(svc.stores().metrics_store->value.size(), 1u);
}

TEST(TelemetryService, SummaryConvertsStoredFigures) {
  struct Case {
    std::string name;
    double stored;
    std::uint64_t requests;
    double response_ms;
    std::uint64_t memory;
  };
  // Columns are name, stored value, requests, milliseconds and bytes. Counts are cut, not rounded
  // (41.9 gives 41), negative numbers and NaN become 0, and 1e30 is clamped to the largest 64-bit
  // value. Seconds turn into milliseconds, so 0.25 gives 250.
  const std::vector<Case> cases = {
      {"tamro_hmi_requests_total", -1, 0, 0, 0},
      {"tamro_hmi_requests_total", 41.9, 41, 0, 0},
      {"tamro_hmi_requests_total", std::nan(""), 0, 0, 0},
      {"tamro_hmi_requests_total", 1e30, UINT64_MAX, 0, 0},
      {"tamro_hmi_response_time_seconds", 0.25, 0, 250, 0},
      {"tamro_hmi_memory_usage_bytes", 134217728, 0, 0, 134217728},
  };
  for (const auto& c : cases) {
    TelemetryService svc;
    // Writes to the store directly, without starting collection. That is why the summary below has
    // no start time and zero elapsed seconds.
    TelemetryService::collect_metrics(svc.stores().metrics_store, {metric(c.name, MetricType::Gauge, c.stored)});
    auto s = run(svc.get_metrics_summary());
    EXPECT_EQ(s.application.requests_total, c.requests) << c.name << " " << c.stored;
    EXPECT_EQ(s.application.response_time_ms, c.response_ms) << c.name;
    EXPECT_EQ(s.system.memory_usage_bytes, c.memory) << c.name;
    EXPECT_EQ(s.metric_count, 1u);
    EXPECT_EQ(s.collection_seconds, 0u);
    EXPECT_FALSE(s.collection_started_at);
  }
}

TEST(TelemetryService, CollectorsFillTheStoreAtOnceAndTwiceStartedKeepOneEntryPerName) {
  // The order of these locals matters: they are destroyed in reverse, so the runtime with its
  // collector tasks goes before the component whose stores they fill.
  TelemetryService svc;
  rt::Runtime runtime(2);
  log::Capture cap;
  // The coroutine uses the lambda's reference capture across suspensions. That holds because the
  // temporary lambda lives until the full expression ends, and block_on does not return before the
  // task is done.
  runtime.block_on([&]() -> rt::Task<void> {
    (void)co_await svc.start_collection();
    (void)co_await svc.start_collection();
    // The first tick of both collectors is immediate; wait (bounded) until they have run.
    for (int i = 0; i < 500; ++i) {
      // The wait is bounded at 500 rounds of 10 ms, about five seconds. If it runs out, the loop
      // simply ends and the checks below fail with the figures reached.
      auto s = co_await svc.get_metrics_summary();
      if (s.metric_count == 3 && s.system.memory_usage_bytes != 0) break;
      co_await rt::sleep(10ms);
    }
  }());
  auto s = runtime.block_on(svc.get_metrics_summary());
  // Two starts mean two sets of collectors, but entries are keyed by name, so the second set
  // overwrites instead of adding.
  EXPECT_EQ(s.metric_count, 3u);
  EXPECT_EQ(s.system.memory_usage_bytes, 134217728u);
  EXPECT_EQ(s.system.cpu_usage_percent, 5.0);
  EXPECT_EQ(s.application.websocket_connections, 0u);
  EXPECT_EQ(s.application.requests_total, 0u);
  EXPECT_EQ(s.application.response_time_ms, 0.0);
  EXPECT_TRUE(s.collection_started_at);
  // The collectors may still be running, so the store is read under the lock. Being declared last,
  // the lock is released before the runtime shuts down, and a collector waiting to write can go
  // on.
  std::shared_lock lk(svc.stores().metrics_store->mu);
  EXPECT_EQ(svc.stores().metrics_store->value.at("tamro_hmi_active_connections").metric_type, MetricType::Gauge);
  EXPECT_TRUE(cap->has_message("启动遥测数据收集"));
  EXPECT_TRUE(cap->has_message("遥测数据收集已启动"));
}

TEST(TelemetryService, ShutdownBeforeInitialisationLogsNothing) {
  TelemetryService svc;
  log::Capture cap;
  // Shutting down before any initialisation succeeds, so callers need not check the state first.
  ASSERT_TRUE(run(svc.shutdown_tracing()));
  EXPECT_TRUE(cap->messages().empty());
  EXPECT_FALSE(svc.stores().otel_initialized->value);
  EXPECT_FALSE(svc.stores().traces_initialized->value);
  // Silence applies to messages only: the call still opens and closes its own span.
  ASSERT_EQ(cap->closed().size(), 1u);
  EXPECT_EQ(cap->closed()[0]->name, "shutdown_tracing");
}

// Renders a span's fields as text so that they compare as a map; a boolean true becomes "true".
std::map<std::string, std::string> fields_of(const log::Span& s) {
  std::map<std::string, std::string> out;
  for (auto& f : s.data()->fields()) out[f.name] = log::value_text(f.value);
  return out;
}

TEST(SpanToolkit, CreateSpanAndRecordOnDeclaredFieldsOnly) {
  log::Capture cap;
  TelemetryService svc;
  auto span = svc.create_span("load", "db.query");
  ASSERT_FALSE(span.is_none());
  // The span's own name is fixed. The first argument goes into "otel.name" and the second into
  // "operation".
  EXPECT_EQ(span.data()->name, "operation");
  EXPECT_EQ(span.data()->level, log::Level::Info);
  EXPECT_EQ(fields_of(span), (std::map<std::string, std::string>{{"otel.name", "load"},
                                                                  {"operation", "db.query"},
                                                                  {"service.name", "telemetry-service"},
                                                                  {"span.kind", "internal"}}));
  // Only fields declared when the span was created can be recorded: "operation" is overwritten,
  // while "undeclared" is ignored. The status and error calls that follow name fields this span
  // lacks, so they leave no trace in the final map.
  svc.record_span_event(span, "started", {{"operation", "other"}, {"undeclared", "x"}});
  svc.set_span_status(span, false, "broken");
  svc.set_span_status(span, true, std::nullopt);
  svc.record_error(span, Error("boom", {"a", "b"}));
  EXPECT_EQ(fields_of(span), (std::map<std::string, std::string>{{"otel.name", "load"},
                                                                  {"operation", "other"},
                                                                  {"service.name", "telemetry-service"},
                                                                  {"span.kind", "internal"}}));
}

TEST(SpanToolkit, CustomSpanTakesOnlyItsOwnFields) {
  log::Capture cap;
  TelemetryService svc;
  // The given "otel.name" fills a field the span declares, so "y" is stored and "x" appears
  // nowhere. "user" is not declared and is dropped.
  auto span = svc.create_custom_span("x", {{"otel.name", "y"}, {"user", "u"}});
  EXPECT_EQ(span.data()->name, "custom_operation");
  EXPECT_EQ(fields_of(span), (std::map<std::string, std::string>{
                                 {"otel.name", "y"}, {"service.name", "telemetry-service"}, {"span.kind", "internal"}}));
}

TEST(SpanToolkit, RecordErrorFillsDeclaredErrorFields) {
  log::Capture cap;
  TelemetryService svc;
  // Placeholder values declare the fields; without them the error would have nowhere to be
  // recorded.
  auto fields = log::Fields{{"error", false}, {"error.message", ""}, {"otel.status_code", ""}, {"error.chain", ""}};
  log::Span with_causes(log::Level::Info, "telemetry", "op", fields);
  // The chain lists the causes alone, joined by " -> "; the outer message goes to its own field.
  svc.record_error(with_causes, Error("outer", {"a", "b"}));
  EXPECT_EQ(fields_of(with_causes), (std::map<std::string, std::string>{
                                        {"error", "true"}, {"error.message", "outer"},
                                        {"otel.status_code", "ERROR"}, {"error.chain", "a -> b"}}));
  log::Span without(log::Level::Info, "telemetry", "op", fields);
  // An error without causes leaves the chain at its placeholder.
  svc.record_error(without, Error("alone"));
  EXPECT_EQ(fields_of(without)["error.chain"], "");
  log::Span status(log::Level::Info, "telemetry", "op", {{"otel.status_code", ""}, {"error.message", ""}});
  svc.set_span_status(status, false, "bad input");
  EXPECT_EQ(fields_of(status)["otel.status_code"], "ERROR");
  EXPECT_EQ(fields_of(status)["error.message"], "bad input");
}

TEST(SpanToolkit, FilteredSpansIgnoreEveryCall) {
  // The capture must be in place before the span is created, because the level is checked at
  // creation.
  log::Capture cap(log::Level::Error);  // INFO spans are filtered out
  TelemetryService svc;
  auto span = svc.create_span("load", "db.query");
  EXPECT_TRUE(span.is_none());
  // Callers do not test for a filtered span first, so each of these calls has to accept one and do
  // nothing.
  svc.record_span_event(span, "e", {{"operation", "x"}});
  svc.set_span_status(span, false, "m");
  svc.record_error(span, Error("e"));
  EXPECT_TRUE(span.is_none());
}

}  // namespace
}  // namespace vel::telemetry
