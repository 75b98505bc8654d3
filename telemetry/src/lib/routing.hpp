// Log routing: the process-wide log subscriber that sends warnings and errors to the error log
// file, spans (with the events inside them) to the span export, and events to the log export.
// It writes nothing to standard output or standard error.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "base/log.hpp"
#include "base/result.hpp"
#include "lib/error_log_writer.hpp"
#include "otel/sdk.hpp"

namespace vel::telemetry {

// The scope name of the tracer that carries the bridged spans.
inline constexpr std::string_view kBridgeTracerName = "telemetry-service";

struct RoutingFlags {
  bool suppress_network_logs = true;
  bool suppress_otlp_debug = true;
  bool suppress_network_spans = true;
};

// The target roots of the libraries beneath the exporters and of the runtime.
// HTTP protocol library and its utility library, HTTP/2 framing library, HTTP client:
inline constexpr std::string_view kHttpProtocolRoot = "http1";
inline constexpr std::string_view kHttpUtilRoot = "http_util";
inline constexpr std::string_view kHttp2Root = "http2";
inline constexpr std::string_view kHttpClientRoot = "http_client";
// The SDK's own events (the exporters included).
inline constexpr std::string_view kOtelSdkRoot = "opentelemetry_sdk";

// The level filter of the log export: everything, less the network libraries when
// `suppress_network_logs`, and the SDK below INFO when `suppress_otlp_debug`.
log::Filter make_level_filter(bool suppress_network_logs, bool suppress_otlp_debug);
// True when the span export must not see spans and events of `target`: with
// `suppress_network_spans`, targets that begin with a network or runtime root and "::".
bool span_target_hidden(std::string_view target, bool suppress_network_spans);

// One line of the error log file: time stamp, level, the enclosing spans at WARN or ERROR with
// their fields, the target, the message and the event's fields.
std::string error_log_line(const log::Event& e);

// The process-wide subscriber.  Its layers can be filled in once it is installed (the error log
// alone after a failed first initialisation, all three later).
// Thread safety: every member may be called from any thread.
class RoutingSubscriber final : public log::Subscriber {
 public:
  struct Layers {
    std::shared_ptr<ErrorLogWriter> error_log;             // WARN and ERROR lines
    std::shared_ptr<otel::sdk::SdkTracerProvider> tracer;  // span export
    std::shared_ptr<otel::sdk::SdkLoggerProvider> logger;  // log export
    log::Filter level_filter;
    bool hide_network_spans = true;
  };

  void set_layers(Layers layers);
  std::shared_ptr<const Layers> layers() const { return layers_.load(); }

  bool enabled(log::Level level, std::string_view target) const override;
  void on_event(const log::Event& e) override;
  void on_span_open(const log::SpanPtr& s) override;
  void on_span_close(const log::SpanPtr& s) override;

 private:
  std::atomic<std::shared_ptr<const Layers>> layers_{std::make_shared<const Layers>()};
};

// The routing set-up of initialisation: installs the bridge of the plain logging facade (a WARN
// when a facade logger is installed already) with the facade open to every level, then the
// subscriber, once per process.  Fails only when the error log file cannot be opened
// ("无法创建 observe-errors.log 文件: " and the system's error).
Status setup_routing(std::shared_ptr<otel::sdk::SdkTracerProvider> tracer,
                     std::shared_ptr<otel::sdk::SdkLoggerProvider> logger, RoutingFlags flags);

// After a failed initialisation: when no routing is installed yet, installs the subscriber with
// the error log layer alone, so that warnings and errors still reach the file.  Does nothing when
// the file cannot be opened or another subscriber is installed.
void install_error_log_only();

// True once the full routing is installed (never cleared).
bool global_tracing_installed();

// Waits until the error log file holds every line queued so far, at most `timeout`.
bool flush_error_log(std::chrono::milliseconds timeout);

}  // namespace vel::telemetry
