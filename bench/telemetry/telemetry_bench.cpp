// Logging through the telemetry routing, with real exporters posting to an in-process collector
// on 127.0.0.1 (the export itself runs on the processors' own threads).
#include <benchmark/benchmark.h>

#include "fake_collector.hpp"
#include "lib/routing.hpp"
#include "test_support.hpp"

namespace {

using namespace vel;
using namespace std::chrono_literals;

struct Routed {
  telemetry::testing::TempDir dir;
  telemetry::testing::FakeCollector collector;
  std::shared_ptr<telemetry::RoutingSubscriber> router = std::make_shared<telemetry::RoutingSubscriber>();
  std::shared_ptr<otel::sdk::SdkTracerProvider> tracer;
  std::shared_ptr<otel::sdk::SdkLoggerProvider> logger;
  std::shared_ptr<log::Subscriber> previous;

  Routed() {
    auto res = otel::sdk::Resource::for_service("velmaris");
    tracer = std::make_shared<otel::sdk::SdkTracerProvider>(
        res, *otel::sdk::HttpExporter::create(collector.url("/v1/traces"), {}, "traces"));
    logger = std::make_shared<otel::sdk::SdkLoggerProvider>(
        res, *otel::sdk::HttpExporter::create(collector.url("/v1/logs"), {}, "logs"));
    telemetry::RoutingSubscriber::Layers l;
    l.error_log = *telemetry::ErrorLogWriter::open((dir.path / "errors.log").string());
    l.tracer = tracer;
    l.logger = logger;
    l.level_filter = telemetry::make_level_filter(true, true);
    router->set_layers(std::move(l));
    previous = log::set_test_subscriber(router);
  }
  ~Routed() {
    (void)tracer->force_flush(5s);
    (void)logger->force_flush(5s);
    log::set_test_subscriber(previous);
  }
};

void BM_InfoEvent(benchmark::State& state) {
  Routed r;
  for (auto _ : state) log::info("service::app", "info line", {{"n", 1}});
}
BENCHMARK(BM_InfoEvent);

void BM_WarnEvent(benchmark::State& state) {
  Routed r;
  for (auto _ : state) log::warn("service::app", "warn line", {{"n", 1}});
}
BENCHMARK(BM_WarnEvent);

void BM_SpanWithEvent(benchmark::State& state) {
  Routed r;
  for (auto _ : state) {
    log::ScopedSpan s(log::Level::Info, "service::database", "search_pous", {{"limit", 10}});
    log::debug("service::database", "query", {{"rows", 3}});
  }
}
BENCHMARK(BM_SpanWithEvent);

void BM_FilteredNetworkEvent(benchmark::State& state) {
  Routed r;
  for (auto _ : state) log::debug("http_client::pool", "reuse");
}
BENCHMARK(BM_FilteredNetworkEvent);

void BM_EncodeTraces(benchmark::State& state) {
  std::vector<otel::sdk::FinishedSpan> spans(512);
  for (auto& s : spans) {
    s.scope = "telemetry-service";
    s.name = "mcp.tool";
    s.attributes = {{"tool", std::string("search_pous")}, {"limit", std::int64_t{10}}};
    s.events.push_back({1, "calling", {{"level", std::string("INFO")}}});
  }
  auto res = otel::sdk::Resource::for_service("velmaris");
  for (auto _ : state) benchmark::DoNotOptimize(otel::sdk::encode_traces(res, spans));
  state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_EncodeTraces);

}  // namespace

BENCHMARK_MAIN();
