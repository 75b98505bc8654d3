/*
 * Sets up OTLP export of metrics, logs and traces over HTTP, and keeps the latest value of each
 * metric in a local store. `initialize` saves the configuration first, then builds the metric, log
 * and trace pipelines in that order, because each step reads the saved configuration and the trace
 * step routes logging through the log provider. Metric records go to the store and then to the
 * exporter, while the background collectors write to the store alone, and `get_metrics_summary`
 * reads from it. A flag per pipeline makes its step repeatable, and shutdown clears the metric and
 * trace flags so that those two can be built again. `final_flush` pushes out what is pending
 * without closing anything.
 */
#include "lib/service.hpp"

#include <boost/asio/this_coro.hpp>
#include <cmath>
#include <limits>
#include <thread>

#include "lib/routing.hpp"
#include "telemetry/service.hpp"

namespace vel::telemetry {

namespace {

constexpr std::string_view kTarget = "telemetry";
// The SDK settings' warnings: a variable that was set and not taken.
constexpr std::string_view kSettingsTarget = "opentelemetry_sdk::settings";
// Shared by `record_metric` and `uptime_pass`, so both obtain their instruments from the same
// meter.
constexpr std::string_view kMeterName = "telemetry-service";
constexpr auto kMetricInterval = std::chrono::seconds(1);
// Applies to each provider call, not to the whole shutdown: `shutdown_tracing` makes up to four
// such calls, so their time-outs add up to 20 s.
constexpr auto kShutdownTimeout = std::chrono::seconds(5);

log::Field text_field(std::string name, std::string value) {
  return log::Field(std::move(name), log::Value(std::move(value)));
}

// Copies the value out under a shared lock that is released on return, so a coroutine can go on to
// `co_await` without holding it. The copy may be out of date by the time it is used.
template <class T>
T read(const Store<T>& s) {
  std::shared_lock lk(s->mu);
  return s->value;
}

template <class T>
void write(const Store<T>& s, T v) {
  std::unique_lock lk(s->mu);
  s->value = std::move(v);
}

otel::Attributes to_attributes(const std::map<std::string, std::string>& labels) {
  otel::Attributes a;
  for (const auto& [k, v] : labels) a.emplace_back(k, v);
  return a;
}

// The time stamp is taken here, when the record is made, not when it is stored or exported.
TelemetryMetric make_metric(std::string name, MetricType t, double v,
                            std::map<std::string, std::string> labels = {}) {
  return TelemetryMetric{std::move(name), t, v, std::move(labels), std::chrono::system_clock::now()};
}

// A stored value as an unsigned figure: truncated toward zero, negative and NaN give 0, values
// above the range give the largest value.
std::uint64_t saturate_u64(double v) {
  // Written as a negated comparison so that NaN, for which every ordering comparison is false,
  // also ends here; `v <= 0` would let it through to the cast.
  if (!(v > 0)) return 0;
  // As a double this literal rounds up to 2^64, so whatever passes the test fits in 64 bits.
  // Casting a larger value would be undefined behaviour.
  if (v >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

// Records `value` under the field `name` only where the span already has that field.
bool record_declared(const log::Span& span, const std::string& name, log::Value value) {
  // An empty span is turned away before `data()` is dereferenced.
  if (span.is_none()) return false;
  for (const auto& f : span.data()->fields()) {
    if (f.name == name) {
      span.record(log::Field(name, std::move(value)));
      return true;
    }
  }
  return false;
}

// Collector A: memory and CPU figures every 10 s, the first at once.
rt::Task<void> collector_a(Store<MetricMap> store) {
  auto next = std::chrono::steady_clock::now();
  for (;;) {
    TelemetryService::collect_metrics(
        store, {make_metric("tamro_hmi_memory_usage_bytes", MetricType::Gauge, 134217728.0),
                make_metric("tamro_hmi_cpu_usage_percent", MetricType::Gauge, 5.0)});
    // The deadline advances from the previous deadline, not from the present, so the time a pass
    // takes does not shift the schedule. After a delay the missed passes run back to back: if the
    // pass due at 10 s runs at 35 s, those for 20 s and 30 s follow at once, and the next sleep
    // lasts until 40 s.
    next += std::chrono::seconds(10);
    auto now = std::chrono::steady_clock::now();
    if (next > now) co_await rt::sleep(next - now);
  }
}

// Collector B: the connection figure every 5 s, the first at once.
rt::Task<void> collector_b(Store<MetricMap> store) {
  auto next = std::chrono::steady_clock::now();
  for (;;) {
    TelemetryService::collect_metrics(
        store, {make_metric("tamro_hmi_active_connections", MetricType::Gauge, 0.0)});
    next += std::chrono::seconds(5);
    auto now = std::chrono::steady_clock::now();
    if (next > now) co_await rt::sleep(next - now);
  }
}

// The uptime updater: every 60 s stores the whole seconds since it started (see `uptime_pass`).
rt::Task<void> uptime_updater(std::string service, Store<MetricMap> store,
                              std::shared_ptr<std::atomic<bool>> exported) {
  auto started = std::chrono::steady_clock::now();
  // `exchange` returns the old value, so of all the updaters sharing this flag just the first
  // becomes the exporter. Every successful `register_standard_metrics` spawns another updater, and
  // if two of them exported, the uptime counter would grow twice as fast as the time.
  bool exporter = !exported->exchange(true);
  double last = 0;
  for (;;) {
    // Sleeping comes first, so the first figure appears after 60 s; until then the store holds the
    // 0 written by `register_standard_metrics`.
    co_await rt::sleep(std::chrono::seconds(60));
    last = TelemetryService::uptime_pass(service, store, std::chrono::steady_clock::now() - started,
                                         last, exporter);
  }
}

}  // namespace

// ---- interface shortcuts ----

rt::Task<Status> ITelemetryService::init_default(std::string service_name) {
  auto cfg = TelemetryInitConfig::defaults();
  cfg.service_name = std::move(service_name);
  co_return co_await initialize(std::move(cfg));
}

rt::Task<Status> ITelemetryService::init_with_endpoint(std::string service_name, std::string endpoint) {
  auto cfg = TelemetryInitConfig::defaults();
  cfg.service_name = std::move(service_name);
  cfg.collector_endpoint = std::move(endpoint);
  co_return co_await initialize(std::move(cfg));
}

std::shared_ptr<ITelemetryService> make_service(TelemetryServiceParameters params) {
  return std::make_shared<TelemetryService>(std::move(params));
}

TelemetryModule TelemetryModule::build(std::optional<TelemetryServiceParameters> params) {
  // Without parameters the service is built on default-constructed ones.
  return TelemetryModule{make_service(std::move(params).value_or(TelemetryServiceParameters{}))};
}

// ---- settings ----

std::string TelemetryService::service_name() const {
  // Does not wait for the lock: while `initialize` is writing the configuration, or before there
  // is one, the caller gets the fallback name. Callers must therefore not take the result as proof
  // of what was configured.
  std::shared_lock lk(s_.init_config->mu, std::try_to_lock);
  if (!lk.owns_lock() || !s_.init_config->value) return "telemetry-service";
  return s_.init_config->value->service_name;
}

// Fails until a configuration has been stored, and this is how the three pipeline steps refuse to
// run before `initialize`.
rt::Task<Result<std::string>> TelemetryService::collector_endpoint() {
  auto cfg = read(s_.init_config);
  if (!cfg) co_return Error("TelemetryService 尚未初始化（缺少 init_config）");
  co_return cfg->collector_endpoint;
}

// Reads one boolean of the configuration, chosen by member pointer. Like `service_name` it does
// not wait, and when the configuration is absent or locked it answers true, so suppression is the
// default.
bool TelemetryService::flag(bool TelemetryInitConfig::*member) const {
  std::shared_lock lk(s_.init_config->mu, std::try_to_lock);
  if (!lk.owns_lock() || !s_.init_config->value) return true;
  return (*s_.init_config->value).*member;
}

bool TelemetryService::network_log_suppressed() const {
  return flag(&TelemetryInitConfig::suppress_network_logs);
}
bool TelemetryService::otlp_debug_suppressed() const {
  return flag(&TelemetryInitConfig::suppress_otlp_debug);
}
bool TelemetryService::network_span_suppressed() const {
  return flag(&TelemetryInitConfig::suppress_network_spans);
}

const otel::sdk::SdkSettings& TelemetryService::sdk_settings() const {
  // `call_once` makes concurrent first callers wait for a single read. Changes to the environment
  // after that have no effect on this service, and the returned reference stays valid as long as
  // `settings_` lives.
  std::call_once(settings_->read, [&] { settings_->value = otel::sdk::read_settings_from_environment(); });
  return settings_->value;
}

void TelemetryService::report_settings() const {
  // The exchange lets one caller through, even when two initialisations finish together.
  if (settings_->reported.exchange(true)) return;
  for (const auto& w : sdk_settings().warnings) log::warn(kSettingsTarget, w);
}

otel::sdk::ExporterSettings TelemetryService::exporter_settings(otel::sdk::Signal signal) const {
  // Works on a copy, so the credential is not written into the cached settings that all signals
  // share.
  otel::sdk::ExporterSettings out = sdk_settings().exporter(signal);
  auto cfg = read(s_.init_config);
  out.headers = otel::sdk::with_authorization(std::move(out.headers),
                                              cfg ? cfg->authorization_header : std::nullopt);
  return out;
}

// The name is taken at the time of the call. A pipeline that already exists keeps its resource
// when `initialize` runs again with another service name, since its step then returns early.
otel::sdk::Resource TelemetryService::build_resource() const {
  return otel::sdk::Resource::for_service(service_name(), sdk_settings().resource);
}

// Tries each lock in turn and prints `<locked>` instead of waiting, so logging the service cannot
// block on its own stores. A fresh service gives "TelemetryService { metrics_store: 0 entries,
// collection_start_time: None, otel_initialized: false }".
std::string TelemetryService::debug_string() const {
  std::string out = "TelemetryService { metrics_store: ";
  {
    std::shared_lock lk(s_.metrics_store->mu, std::try_to_lock);
    out += lk.owns_lock() ? std::to_string(s_.metrics_store->value.size()) + " entries" : "<locked>";
  }
  out += ", collection_start_time: ";
  {
    std::shared_lock lk(s_.collection_start_time->mu, std::try_to_lock);
    out += !lk.owns_lock() ? "<locked>" : s_.collection_start_time->value ? "Some(..)" : "None";
  }
  out += ", otel_initialized: ";
  {
    std::shared_lock lk(s_.otel_initialized->mu, std::try_to_lock);
    out += !lk.owns_lock() ? "<locked>" : s_.otel_initialized->value ? "true" : "false";
  }
  return out + " }";
}

// ---- initialisation ----

rt::Task<Status> TelemetryService::initialize(TelemetryInitConfig cfg) {
  // Must come before the configuration is moved into the store, because it prints `cfg`; `self`
  // shows the state before this initialisation.
  log::Span span(log::Level::Info, kTarget, "initialize",
                 {text_field("self", debug_string()), text_field("cfg", cfg.debug_string())});
  auto entered = span.enter();
  write(s_.init_config, std::optional<TelemetryInitConfig>(std::move(cfg)));

  // The first failure skips the remaining steps. Steps that succeeded keep their flags, so a
  // second `initialize` passes over them and retries from the one that failed.
  Status st = co_await initialize_metrics();
  if (st) st = co_await log_step();
  if (st) st = co_await trace_step();
  if (!st) {
    // Without routing the process would have no log sink at all: keep at least the error log.
    install_error_log_only();
    report_settings();
    co_return st;
  }
  report_settings();
  st = co_await register_standard_metrics();
  if (!st) co_return st;
  log::info(kTarget, "遥测服务初始化完成");
  co_return ok();
}

rt::Task<Status> TelemetryService::initialize_metrics() {
  // `record_metric` awaits this step for every record, so the usual case must be cheap: once the
  // flag is up, it costs one shared lock.
  if (read(s_.otel_initialized)) co_return ok();
  auto endpoint = co_await collector_endpoint();
  if (!endpoint) co_return std::move(endpoint).error();
  auto exporter = otel::sdk::HttpExporter::create(ensure_metrics_path(*endpoint),
                                                  exporter_settings(otel::sdk::Signal::Metrics), "metrics");
  if (!exporter) co_return std::move(exporter).error();
  const auto& settings = sdk_settings();
  auto provider = std::make_shared<otel::sdk::SdkMeterProvider>(
      build_resource(), *exporter, kMetricInterval, settings.temporality, settings.metric_export_timeout);
  provider->start();
  // Installed process-wide before the flag goes up, because `record_metric` and `uptime_pass` call
  // `otel::meter` without naming a provider.
  otel::set_meter_provider(provider);
  {
    // The flag rises after the provider is in place and while its lock is still held. Code that
    // needs both locks must take them in this order, provider first, or it can deadlock with this
    // block.
    std::unique_lock lk(s_.meter_provider->mu);
    s_.meter_provider->value = provider;
    write(s_.otel_initialized, true);
  }
  log::info(kTarget, "OpenTelemetry OTLP 指标导出器已初始化: " + *endpoint);
  co_return ok();
}

// Builds the log pipeline but installs nothing process-wide: the provider stays in the store until
// `trace_step` passes it to `setup_routing`.
rt::Task<Status> TelemetryService::log_step() {
  if (read(s_.logs_initialized)) co_return ok();
  auto endpoint = co_await collector_endpoint();
  if (!endpoint) co_return std::move(endpoint).error();
  auto exporter = otel::sdk::HttpExporter::create(ensure_logs_path(*endpoint),
                                                  exporter_settings(otel::sdk::Signal::Logs), "logs");
  if (!exporter) co_return std::move(exporter).error();
  auto provider = std::make_shared<otel::sdk::SdkLoggerProvider>(build_resource(), *exporter,
                                                                 sdk_settings().log_batch);
  {
    std::unique_lock lk(s_.logger_provider->mu);
    s_.logger_provider->value = provider;
    write(s_.logs_initialized, true);
  }
  log::info(kTarget, "OpenTelemetry OTLP 日志导出器已初始化: " + *endpoint + " (HTTP /v1/logs)");
  co_return ok();
}

rt::Task<Status> TelemetryService::trace_step() {
  if (read(s_.traces_initialized)) co_return ok();
  auto endpoint = co_await collector_endpoint();
  if (!endpoint) co_return std::move(endpoint).error();
  auto exporter = otel::sdk::HttpExporter::create(join_signal_path(*endpoint, "/v1/traces"),
                                                  exporter_settings(otel::sdk::Signal::Traces), "traces");
  if (!exporter) co_return std::move(exporter).error();
  auto provider = std::make_shared<otel::sdk::SdkTracerProvider>(build_resource(), *exporter,
                                                                 sdk_settings().span_batch);
  otel::set_tracer_provider(provider);
  // The W3C trace-context propagator is the one `otel::extract_trace_context` applies.
  RoutingFlags flags{network_log_suppressed(), otlp_debug_suppressed(), network_span_suppressed()};
  Status routed;
  {
    // The shared lock keeps the log provider in place while the routing is being connected to it.
    std::shared_lock lk(s_.logger_provider->mu);
    routed = setup_routing(provider, s_.logger_provider->value, flags);
  }
  // Leaving here keeps the stored tracer provider and its flag untouched, so the next `initialize`
  // runs the whole trace step again.
  if (!routed) co_return routed;
  {
    std::unique_lock lk(s_.tracer_provider->mu);
    s_.tracer_provider->value = provider;
    write(s_.traces_initialized, true);
  }
  log::info(kTarget, "OpenTelemetry OTLP 跟踪导出器已初始化: " + *endpoint + " (HTTP /v1/traces)");
  co_return ok();
}

// ---- metrics ----

rt::Task<Status> TelemetryService::record_metric(TelemetryMetric metric) {
  {
    // The store is written before the exporter is touched, so the metric shows up in the summary
    // even when the pipeline cannot be built. The name alone is the key: a record with the same
    // name and other labels replaces the earlier one. The block ends the lock before the
    // `co_await` below.
    std::unique_lock lk(s_.metrics_store->mu);
    s_.metrics_store->value[metric.name] = metric;
  }
  Status st = co_await initialize_metrics();
  if (!st) co_return st;
  auto meter = otel::meter(kMeterName);
  auto attrs = to_attributes(metric.labels);
  switch (metric.metric_type) {
    case MetricType::Counter:
      // The store and the export differ for counters: the store keeps the last value, the exported
      // counter adds them up. Recording 2 and then 3 leaves 3 in the store and a sum of 5 in the
      // export.
      meter->f64_counter(metric.name)->add(metric.value, attrs);
      break;
    case MetricType::Gauge:
      // A gauge exports the last value recorded, not the sum of all of them.
      meter->f64_gauge(metric.name)->record(metric.value, attrs);
      break;
    case MetricType::Histogram:
      meter->f64_histogram(metric.name)->record(metric.value, attrs);
      break;
  }
  co_return ok();
}

rt::Task<Status> TelemetryService::register_standard_metrics() {
  log::info(kTarget, "注册标准指标集...");
  // Adding 0 to a counter makes it known to the exporter without changing its sum.
  std::vector<TelemetryMetric> standard = {
      make_metric("tamro_system_memory_total_bytes", MetricType::Gauge, 0),
      make_metric("tamro_app_uptime_seconds", MetricType::Counter, 0),
      make_metric("tamro_app_healthy", MetricType::Gauge, 1.0),
      make_metric("tamro_business_transactions_total", MetricType::Counter, 0),
      make_metric("tamro_errors_total", MetricType::Counter, 0),
      make_metric("tamro_operation_duration_milliseconds", MetricType::Histogram, 0),
  };
  std::size_t n = 0;
  for (auto& m : standard) {
    Status st = co_await record_metric(std::move(m));
    // Returns at the first failure, before the updater is spawned; metrics recorded so far stay in
    // the store.
    if (!st) co_return st;
    ++n;
  }
  log::info(kTarget, "已成功注册 " + std::to_string(n) + " 个标准指标");
  auto ex = co_await boost::asio::this_coro::executor;
  // The updater receives its own name, store handle and flag instead of `this`, so it does not
  // rely on the service object staying alive. The name is fixed here, and a later change of
  // configuration does not reach this task.
  rt::spawn(ex, uptime_updater(service_name(), s_.metrics_store, uptime_exported_));
  co_return ok();
}

double TelemetryService::uptime_pass(const std::string& service, const Store<MetricMap>& store,
                                     std::chrono::steady_clock::duration elapsed, double last_exported,
                                     bool exporter) {
  // Whole seconds, rounded down. With `last_exported` at 0, an `elapsed` of 60.9 s adds 60 and
  // returns 60; the next pass at 120.95 s adds 120 - 60 = 60, so the counter's sum is 120.
  double secs = static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
  {
    std::unique_lock lk(store->mu);
    store->value["tamro_app_uptime_seconds"] =
        make_metric("tamro_app_uptime_seconds", MetricType::Gauge, secs, {{"service", service}});
  }
  // A counter must not shrink, so a pass without growth adds nothing. Returning the old figure
  // unchanged means that the next difference still starts from what was really exported.
  if (!exporter || secs <= last_exported) return last_exported;
  otel::meter(kMeterName)
      ->f64_counter("tamro_app_uptime_seconds")
      ->add(secs - last_exported, {{"service", service}});
  return secs;
}

void TelemetryService::collect_metrics(const Store<MetricMap>& store, std::vector<TelemetryMetric> metrics) {
  // One lock covers the whole batch, so a reader sees all of its records or none. Nothing is
  // exported from here.
  std::unique_lock lk(store->mu);
  for (auto& m : metrics) {
    // The key is copied before the record, its name included, is moved into the map. When a name
    // occurs twice in the batch, the later record stays.
    auto name = m.name;
    store->value[name] = std::move(m);
  }
}

rt::Task<Status> TelemetryService::start_collection() {
  log::info(kTarget, "启动遥测数据收集");
  // Each call restarts the clock and spawns another pair of collectors that run without end, so
  // callers should start collection once per service.
  write(s_.collection_start_time,
        std::optional<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now()));
  auto ex = co_await boost::asio::this_coro::executor;
  rt::spawn(ex, collector_a(s_.metrics_store));
  rt::spawn(ex, collector_b(s_.metrics_store));
  log::info(kTarget, "遥测数据收集已启动");
  co_return ok();
}

rt::Task<MetricsSummary> TelemetryService::get_metrics_summary() {
  MetricsSummary out;
  // Both locks are held together so that the figures and the start time belong to the same moment.
  // No `co_await` may be added before they are released: the coroutine could resume on another
  // thread, and a lock must be released by the thread that took it.
  std::shared_lock store_lk(s_.metrics_store->mu);
  std::shared_lock start_lk(s_.collection_start_time->mu);
  if (auto start = s_.collection_start_time->value) {
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - *start);
    // Clamped at 0 because a negative count would wrap to a huge unsigned number.
    out.collection_seconds = static_cast<std::uint64_t>(std::max<std::int64_t>(0, secs.count()));
    // The steady clock has no calendar time, so the start is derived by going back from the
    // present: started 90.7 s ago, `secs` is 90 and the result is the current time less 90 s.
    out.collection_started_at = std::chrono::system_clock::now() - secs;
  }
  const auto& store = s_.metrics_store->value;
  auto value = [&](const char* name) -> double {
    // `find` instead of `operator[]`, which would insert missing names and so modify the map under
    // a shared lock. A metric that has not been recorded reads as 0.
    auto it = store.find(name);
    return it == store.end() ? 0.0 : it->second.value;
  };
  if (!store.empty()) {
    out.system.memory_usage_bytes = saturate_u64(value("tamro_hmi_memory_usage_bytes"));
    out.system.cpu_usage_percent = value("tamro_hmi_cpu_usage_percent");
    out.application.websocket_connections = saturate_u64(value("tamro_hmi_websocket_connections"));
    out.application.requests_total = saturate_u64(value("tamro_hmi_requests_total"));
    // The stored figure is in seconds, so 0.25 becomes 250 ms.
    out.application.response_time_ms = value("tamro_hmi_response_time_seconds") * 1000.0;
  }
  out.metric_count = store.size();
  start_lk.unlock();
  store_lk.unlock();
  co_return out;
}

// ---- shutdown ----

rt::Task<Status> TelemetryService::shutdown_tracing() {
  log::ScopedSpan span(log::Level::Info, kTarget, "shutdown_tracing");
  {
    std::unique_lock lk(s_.tracer_provider->mu);
    // Taking the provider out of the store means that a second shutdown finds nothing to close.
    // The lock is held during the shutdown call, so `final_flush`, which reads this store, waits
    // for it.
    if (auto tp = std::move(s_.tracer_provider->value)) {
      s_.tracer_provider->value.reset();
      if (Status st = tp->shutdown(kShutdownTimeout); st)
        log::info(kTarget, "OpenTelemetry 跟踪导出已关闭");
      else
        log::warn(kTarget, "OpenTelemetry 跟踪导出关闭失败: " + st.error().text());
    }
  }
  // With the flag down, a later `initialize` builds a new trace pipeline.
  write(s_.traces_initialized, false);
  {
    // The log provider is flushed but neither closed nor removed, and its flag stays up. Messages
    // logged during the rest of the shutdown can still use it, and a later `initialize` keeps it.
    std::shared_lock lk(s_.logger_provider->mu);
    if (auto lp = s_.logger_provider->value) {
      if (Status st = lp->force_flush(kShutdownTimeout); st)
        log::info(kTarget, "OpenTelemetry 日志导出已 flush");
      else
        log::warn(kTarget, "OpenTelemetry 日志 flush 失败: " + st.error().text());
    }
  }
  {
    std::unique_lock lk(s_.meter_provider->mu);
    if (auto mp = std::move(s_.meter_provider->value)) {
      s_.meter_provider->value.reset();
      if (Status st = mp->force_flush(kShutdownTimeout); st)
        log::info(kTarget, "OpenTelemetry 指标导出已 force_flush");
      else
        log::warn(kTarget, "OpenTelemetry 指标 force_flush 失败: " + st.error().text());
      if (Status st = mp->shutdown(kShutdownTimeout); st)
        log::info(kTarget, "OpenTelemetry 指标导出已关闭");
      else
        log::warn(kTarget, "OpenTelemetry 指标导出关闭失败: " + st.error().text());
    }
  }
  // From here on the next `record_metric` or `initialize` creates a new metric pipeline.
  write(s_.otel_initialized, false);
  // Export failures have been logged above as warnings; the caller gets success in either case.
  co_return ok();
}

// The exports block, so they run on a thread of their own and the runtime's workers stay free.  The
// thread is joined before this call ends, also when the call is cancelled or its frame goes with
// the runtime, so it never outlives the runtime; its work is bounded by `budget` (the three exports
// run side by side) plus 200 ms for the error log.
rt::Task<void> TelemetryService::final_flush(std::chrono::milliseconds budget) {
  // These copies keep the providers alive during the flush even if `shutdown_tracing` empties the
  // stores meanwhile. A pipeline that was not built is skipped below.
  auto tp = read(s_.tracer_provider);
  auto lp = read(s_.logger_provider);
  auto mp = read(s_.meter_provider);
  rt::OneShot done;
  std::jthread flusher([tp = std::move(tp), lp = std::move(lp), mp = std::move(mp), budget, done]() mutable {
    {
      // The three threads refer to the variables of the enclosing lambda, and the inner scope
      // joins them before those are released. Side by side they take as long as the slowest one:
      // with a budget of 2000 ms about 2.2 s in total, the error log included, instead of 6.2 s.
      std::jthread spans([&] { if (tp) (void)tp->force_flush(budget); });
      std::jthread logs([&] { if (lp) (void)lp->force_flush(budget); });
      std::jthread metrics([&] { if (mp) (void)mp->force_flush(budget); });
    }
    // Runs after the exports have been joined, so that error-log entries written during them are
    // flushed too.
    flush_error_log(std::chrono::milliseconds(200));
    // Nothing of weight is left to release once the waiter is woken, so the join is immediate.
    tp.reset();
    lp.reset();
    mp.reset();
    done.notify();
  });
  co_await done.wait();
}

// ---- spans ----

log::Span TelemetryService::create_span(std::string span_name, std::string operation) {
  // The span is returned without being entered. Its fields are fixed here, and the recording
  // helpers below can fill in just those that a span already has.
  return log::Span(log::Level::Info, kTarget, "operation",
                   {text_field("otel.name", std::move(span_name)),
                    text_field("operation", std::move(operation)),
                    text_field("service.name", service_name()),
                    text_field("span.kind", "internal")});
}

log::Span TelemetryService::create_custom_span(std::string span_name,
                                               std::map<std::string, std::string> attributes) {
  log::Span span(log::Level::Info, kTarget, "custom_operation",
                 {text_field("otel.name", std::move(span_name)), text_field("service.name", service_name()),
                  text_field("span.kind", "internal")});
  // For example, the attribute "span.kind" with the value "client" replaces "internal", while an
  // attribute "user" is dropped because the span has no such field.
  for (auto& [k, v] : attributes) record_declared(span, k, std::move(v));
  return span;
}

void TelemetryService::record_span_event(const log::Span& span, std::string event_name,
                                         std::map<std::string, std::string> attributes) {
  // A span meant to carry events must be opened with a field "event". There is one such field per
  // span, so a second event takes the place of the first instead of being added to it.
  record_declared(span, "event", std::move(event_name));
  for (auto& [k, v] : attributes) record_declared(span, k, std::move(v));
}

// A message is used for errors alone; with `ok` set it is ignored, and an "error.message" recorded
// earlier stays as it was.
void TelemetryService::set_span_status(const log::Span& span, bool ok, std::optional<std::string> message) {
  if (ok) {
    record_declared(span, "otel.status_code", std::string("OK"));
    return;
  }
  record_declared(span, "otel.status_code", std::string("ERROR"));
  if (message) record_declared(span, "error.message", std::move(*message));
}

void TelemetryService::record_error(const log::Span& span, const Error& error) {
  record_declared(span, "error", true);
  record_declared(span, "error.message", error.text());
  record_declared(span, "otel.status_code", std::string("ERROR"));
  // An error without causes leaves "error.chain" untouched instead of writing an empty text. The
  // separator goes in from the second cause on, so causes "a", "b" and "c" give "a -> b -> c".
  if (!error.causes().empty()) {
    std::string chain;
    for (const auto& c : error.causes()) {
      if (!chain.empty()) chain += " -> ";
      chain += c;
    }
    record_declared(span, "error.chain", chain);
  }
}

}  // namespace vel::telemetry
