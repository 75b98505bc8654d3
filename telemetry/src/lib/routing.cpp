#include "lib/routing.hpp"

#include <array>
#include <ctime>
#include <limits>
#include <mutex>

#include "base/log_facade.hpp"

namespace vel::telemetry {

namespace {

constexpr std::string_view kTarget = "telemetry::routing";

// The network and runtime roots hidden from the span export: the HTTP/2 library, the HTTP
// protocol library and its utility library, the HTTP client, the service-middleware library, the
// asynchronous runtime and its instrumentation, the I/O event library, the HTTP types library,
// the DNS resolver and the TLS library.
constexpr std::array<std::string_view, 11> kNetworkSpanRoots = {
    kHttp2Root, kHttpProtocolRoot, kHttpUtilRoot, kHttpClientRoot, "service_middleware", "vel::rt",
    "runtime",  "io_events",       "http_types",  "dns_resolver",  "tls"};

std::atomic<bool> g_global_installed{false};  // GLOBAL_TRACING_INSTALLED
std::mutex g_setup_mu;
// The subscriber and the error log writer live until the process ends (never destroyed, so that
// no exit-time destructor races a thread that is still logging).
std::shared_ptr<RoutingSubscriber>* g_router = nullptr;  // guarded by g_setup_mu
std::shared_ptr<ErrorLogWriter>* g_writer = nullptr;     // guarded by g_setup_mu
bool g_router_installed = false;                         // guarded by g_setup_mu

otel::AttrValue to_attr(const log::Value& v) {
  struct V {
    otel::AttrValue operator()(bool b) const { return b; }
    otel::AttrValue operator()(std::int64_t i) const { return i; }
    otel::AttrValue operator()(std::uint64_t u) const {
      return static_cast<std::int64_t>(std::min<std::uint64_t>(u, std::numeric_limits<std::int64_t>::max()));
    }
    otel::AttrValue operator()(double d) const { return d; }
    otel::AttrValue operator()(const std::string& s) const { return s; }
  };
  return std::visit(V{}, v);
}

int severity_number(log::Level l) {
  switch (l) {
    case log::Level::Error: return 17;
    case log::Level::Warn: return 13;
    case log::Level::Info: return 9;
    case log::Level::Debug: return 5;
    case log::Level::Trace: return 1;
  }
  return 0;
}

// The exported span being built for one log span.  Its context is settled the first time it is
// needed (a child, an event's log record, or the close), so a remote parent attached right after
// the span opened is honoured.
struct BridgeSpan {
  std::mutex mu;
  bool resolved = false;
  otel::SpanContext ctx;  // span id fixed at open; trace id and flags when resolved
  std::optional<std::array<std::uint8_t, 8>> parent_span_id;
  bool parent_remote = false;
  std::vector<otel::sdk::SpanEventData> events;
};

std::shared_ptr<BridgeSpan> bridge_of(const log::SpanData& s) {
  std::lock_guard lk(s.mu);
  return std::static_pointer_cast<BridgeSpan>(s.ext);
}

// The nearest span, from `s` outward, that the span export carries.
std::pair<log::SpanPtr, std::shared_ptr<BridgeSpan>> nearest_bridged(log::SpanPtr s) {
  for (; s; s = s->parent)
    if (auto b = bridge_of(*s)) return {s, b};
  return {nullptr, nullptr};
}

otel::SpanContext resolve(const log::SpanData& s, BridgeSpan& b) {
  {
    std::lock_guard lk(b.mu);
    if (b.resolved) return b.ctx;
  }
  std::optional<otel::SpanContext> parent;
  if (auto remote = s.remote_parent()) {
    parent = otel::SpanContext::from_remote(*remote);
  } else if (auto [ps, pb] = nearest_bridged(s.parent); pb) {
    parent = resolve(*ps, *pb);
  }
  std::lock_guard lk(b.mu);
  if (b.resolved) return b.ctx;
  if (parent && parent->valid()) {
    b.ctx.trace_id = parent->trace_id;
    b.ctx.flags = parent->flags & 0x01;
    b.ctx.tracestate = parent->tracestate;
    b.parent_span_id = parent->span_id;
    b.parent_remote = parent->remote;
  } else {
    b.ctx.trace_id = otel::sdk::new_trace_id();
    b.ctx.flags = 0x01;
  }
  b.resolved = true;
  return b.ctx;
}

otel::SpanKind kind_from(std::string_view k) {
  if (k == "server") return otel::SpanKind::Server;
  if (k == "client") return otel::SpanKind::Client;
  if (k == "producer") return otel::SpanKind::Producer;
  if (k == "consumer") return otel::SpanKind::Consumer;
  return otel::SpanKind::Internal;
}

std::string lower(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

log::Filter make_level_filter(bool suppress_network_logs, bool suppress_otlp_debug) {
  log::Filter f;
  f.add("", log::Level::Trace);
  if (suppress_network_logs) {
    f.add(std::string(kHttpProtocolRoot), std::nullopt);
    f.add(std::string(kHttpUtilRoot), std::nullopt);
    f.add(std::string(kHttp2Root), std::nullopt);
    f.add(std::string(kHttpClientRoot), std::nullopt);
  }
  if (suppress_otlp_debug) f.add(std::string(kOtelSdkRoot), log::Level::Info);
  return f;
}

bool span_target_hidden(std::string_view target, bool suppress_network_spans) {
  if (!suppress_network_spans) return false;
  for (auto root : kNetworkSpanRoots) {
    if (target.size() > root.size() + 1 && target.starts_with(root) &&
        target.substr(root.size(), 2) == "::")
      return true;
  }
  return false;
}

std::string error_log_line(const log::Event& e) { return log::format_line(e, true, log::Level::Warn); }

void RoutingSubscriber::set_layers(Layers layers) {
  layers_.store(std::make_shared<const Layers>(std::move(layers)));
}

bool RoutingSubscriber::enabled(log::Level level, std::string_view target) const {
  auto l = layers_.load();
  if (l->error_log && level <= log::Level::Warn) return true;
  if (l->logger) {
    if (l->level_filter.allows(level, target)) return true;
    return l->tracer && !span_target_hidden(target, l->hide_network_spans);
  }
  // Without a log export, the level filter applies to everything the span export sees.
  return l->tracer && l->level_filter.allows(level, target) &&
         !span_target_hidden(target, l->hide_network_spans);
}

void RoutingSubscriber::on_event(const log::Event& e) {
  auto l = layers_.load();
  if (l->error_log && e.level <= log::Level::Warn) l->error_log->push(error_log_line(e));
  bool level_ok = l->level_filter.allows(e.level, e.target);
  // Span export: the event becomes an event of the nearest exported span around it.
  if (l->tracer && e.span && (l->logger || level_ok) &&
      !span_target_hidden(e.target, l->hide_network_spans)) {
    if (auto [s, b] = nearest_bridged(e.span); b) {
      otel::Attributes attrs;
      attrs.emplace_back("level", std::string(log::level_name(e.level)));
      attrs.emplace_back("target", std::string(e.target));
      for (const auto& f : e.fields) attrs.emplace_back(f.name, to_attr(f.value));
      std::lock_guard lk(b->mu);
      b->events.push_back({otel::sdk::unix_nanos(e.time), e.message, std::move(attrs)});
    }
  }
  // Log export.
  if (l->logger && level_ok) {
    otel::sdk::LogRecordData r;
    r.scope = std::string(e.target);
    r.time_ns = otel::sdk::unix_nanos(e.time);
    r.observed_ns = otel::sdk::now_nanos();
    r.severity_number = severity_number(e.level);
    r.severity_text = std::string(log::level_name(e.level));
    r.body = e.message;
    for (const auto& f : e.fields) r.attributes.emplace_back(f.name, to_attr(f.value));
    if (auto [s, b] = nearest_bridged(e.span); b) {
      auto ctx = resolve(*s, *b);
      r.trace_id = ctx.trace_id;
      r.span_id = ctx.span_id;
      r.trace_flags = ctx.flags;
    }
    l->logger->emit(std::move(r));
  }
}

void RoutingSubscriber::on_span_open(const log::SpanPtr& s) {
  auto l = layers_.load();
  if (!l->tracer) return;
  if (!l->logger && !l->level_filter.allows(s->level, s->target)) return;
  if (span_target_hidden(s->target, l->hide_network_spans)) return;
  auto b = std::make_shared<BridgeSpan>();
  b->ctx.span_id = otel::sdk::new_span_id();
  std::lock_guard lk(s->mu);
  s->ext = std::move(b);
}

void RoutingSubscriber::on_span_close(const log::SpanPtr& s) {
  auto b = bridge_of(*s);
  if (!b) return;
  auto ctx = resolve(*s, *b);
  auto l = layers_.load();
  if (!l->tracer || !ctx.sampled()) return;
  otel::sdk::FinishedSpan d;
  d.scope = std::string(kBridgeTracerName);
  d.trace_id = ctx.trace_id;
  d.span_id = ctx.span_id;
  d.trace_state = ctx.tracestate;
  d.trace_flags = ctx.flags;
  d.name = s->name;
  d.start_ns = otel::sdk::unix_nanos(s->start);
  d.end_ns = std::max(otel::sdk::now_nanos(), d.start_ns);
  for (auto& f : s->fields()) {
    if (f.name == "otel.name") {
      d.name = log::value_text(f.value);
    } else if (f.name == "otel.status_code") {
      auto code = lower(log::value_text(f.value));
      if (code == "ok") d.status = otel::sdk::StatusCode::Ok;
      else if (code == "error") d.status = otel::sdk::StatusCode::Error;
    } else if (f.name == "otel.status_message") {
      d.status_message = log::value_text(f.value);
    } else if (f.name == "otel.kind") {
      d.kind = kind_from(lower(log::value_text(f.value)));
    } else {
      d.attributes.emplace_back(f.name, to_attr(f.value));
    }
  }
  d.attributes.emplace_back("code.namespace", s->target);
  {
    std::lock_guard lk(b->mu);
    d.parent_span_id = b->parent_span_id;
    d.parent_remote = b->parent_remote;
    d.events = std::move(b->events);
    b->events.clear();
  }
  if (d.status != otel::sdk::StatusCode::Error) d.status_message.clear();
  l->tracer->on_end(std::move(d));
}

bool global_tracing_installed() { return g_global_installed.load(); }

namespace {

// The writer for the error log file, opened once per process and then shared.
Result<std::shared_ptr<ErrorLogWriter>> process_writer() {
  if (g_writer) return *g_writer;
  auto w = ErrorLogWriter::open(error_log_path());
  if (!w) return std::move(w).error();
  g_writer = new std::shared_ptr<ErrorLogWriter>(*w);
  return *g_writer;
}

RoutingSubscriber& process_router() {
  if (!g_router) g_router = new std::shared_ptr<RoutingSubscriber>(std::make_shared<RoutingSubscriber>());
  return **g_router;
}

}  // namespace

Status setup_routing(std::shared_ptr<otel::sdk::SdkTracerProvider> tracer,
                     std::shared_ptr<otel::sdk::SdkLoggerProvider> logger, RoutingFlags flags) {
  // Records of the plain logging facade (the C libraries' log callbacks) become events of this
  // routing; the facade then passes every record on, and the routing's filters decide.
  if (!log::facade::install_event_bridge()) log::warn(kTarget, "LogTracer 已安装，跳过重复安装");
  log::facade::set_max_level(log::facade::LevelFilter::Trace);

  std::unique_lock lk(g_setup_mu);
  if (g_global_installed.load()) {
    lk.unlock();
    log::warn(kTarget, "全局 tracing 订阅者已安装，跳过重复安装（OTLP bridge 保持现有状态）");
    return ok();
  }
  RoutingSubscriber::Layers layers;
  layers.level_filter = make_level_filter(flags.suppress_network_logs, flags.suppress_otlp_debug);
  layers.hide_network_spans = flags.suppress_network_spans;
  layers.tracer = std::move(tracer);
  if (logger) {
    layers.logger = std::move(logger);
    auto w = process_writer();
    if (!w) return Error("无法创建 observe-errors.log 文件: " + w.error().text());
    layers.error_log = *w;
  }
  RoutingSubscriber& router = process_router();
  if (!g_router_installed) {
    if (!log::install_subscriber(*g_router)) {
      lk.unlock();
      log::warn(kTarget, "全局订阅者已存在，跳过安装: a process-wide log subscriber is already installed");
      return ok();
    }
    g_router_installed = true;
  }
  router.set_layers(std::move(layers));
  g_global_installed.store(true);
  lk.unlock();
  log::info(kTarget, "tracing 全局订阅者已安装，日志/链路将导出到 OTLP");
  return ok();
}

void install_error_log_only() {
  std::lock_guard lk(g_setup_mu);
  if (g_router_installed || g_global_installed.load()) return;
  auto w = process_writer();
  if (!w) return;
  RoutingSubscriber& router = process_router();
  RoutingSubscriber::Layers layers;
  layers.error_log = *w;
  router.set_layers(std::move(layers));
  if (log::install_subscriber(*g_router)) g_router_installed = true;
}

bool flush_error_log(std::chrono::milliseconds timeout) {
  std::shared_ptr<ErrorLogWriter> w;
  {
    std::lock_guard lk(g_setup_mu);
    if (g_writer) w = *g_writer;
  }
  return !w || w->flush(timeout);
}

}  // namespace vel::telemetry
