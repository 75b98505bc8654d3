// A small program that runs the telemetry component the way the service does, for the process
// and peer tests: initialise against the collector given on the command line, start collection,
// emit spans, events and log lines of every level, flush, exit.
//
//   telemetry_probe <collector endpoint> [traceparent]
#include <string>

#include "base/log.hpp"
#include "base/runtime.hpp"
#include "telemetry/api.hpp"
#include "telemetry/service.hpp"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string endpoint = argv[1];
  std::string traceparent = argc > 2 ? argv[2] : "";
  vel::rt::Runtime runtime(2);
  auto svc = vel::telemetry::make_service();
  return runtime.block_on([&]() -> vel::rt::Task<int> {
    if (auto st = co_await svc->init_with_endpoint("velmaris", endpoint); !st)
      vel::log::error("probe", "Failed to initialize telemetry service: " + st.error().text());
    if (auto st = co_await svc->start_collection(); !st)
      vel::log::error("probe", "Failed to start telemetry collection: " + st.error().text());
    auto main_span = vel::otel::tracer("velmaris")->start("main");
    main_span->add_event("starting zeRAV");
    {
      vel::log::Span tool(vel::log::Level::Info, "service::mcp_server", "mcp.tool", {{"tool", "get_pou_list"}});
      if (auto ctx = vel::otel::extract_trace_context({{"traceparent", traceparent}, {"tracestate", "rojo=1"}}))
        tool.set_remote_parent(*ctx);
      auto entered = tool.enter();
      vel::log::debug("probe", "debug line");
      vel::log::info("probe", "info line", {{"limit", 10}});
      vel::log::warn("probe", "warn line");
      vel::log::error("probe", "error line");
    }
    main_span->end();
    co_await svc->final_flush(std::chrono::seconds(2));
    co_return 0;
  }());
}
