/*
 * Runs one database operation as a tool call and turns its outcome into a tool result. Both public
 * overloads lead into one template, which opens the spans, resolves the database, awaits the
 * operation and converts its rows to text. A failure at either stage becomes an error result
 * rather than ending the task with an exception.
 */
#include "services/mcp_server/tool_frame.hpp"

#include "base/memory_meter.hpp"
#include "json/dump.hpp"
#include "telemetry/api.hpp"

namespace vel::service {

log::Span start_tool_span(std::string_view tool, const std::optional<mcp_params::OtelCarrier>& otel) {
  if (!tools::tool_spans_enabled()) return log::Span();
  log::Span span(log::Level::Info, kMcpServerTarget, "mcp.tool",
                 {log::Field("mcp.tool", tool), log::Field("span.kind", "server")});
  if (otel) {
    std::map<std::string, std::string> carrier;
    if (otel->traceparent) carrier.emplace("traceparent", *otel->traceparent);
    if (otel->tracestate) carrier.emplace("tracestate", *otel->tracestate);
    if (auto ctx = otel::extract_trace_context(carrier)) span.set_remote_parent(std::move(*ctx));
  }
  return span;
}

namespace tools {

namespace {

std::string reply_text(const Json& rows) { return mcp::dump(rows); }
// Takes a mutable reference so that the text is moved out, not copied; the caller must not read
// its string afterwards.
std::string reply_text(std::string& text) { return std::move(text); }

template <class R>
rt::Task<ToolOutcome> frame(std::string name, std::string param_debug,
                            const std::optional<mcp_params::OtelCarrier>& otel, const McpDeps& deps, DbOpOf<R> op) {
  log::Fields fields;
  if (tool_spans_enabled())
    fields = {log::Field("self", log::Value(McpServer::debug())),
              log::Field("param", log::Value(std::move(param_debug)))};
  log::ScopedSpan tool_span(log::Level::Info, kMcpServerTarget, name, std::move(fields));
  log::Span mcp_span = start_tool_span(name, otel);
  // The span stays entered until this coroutine returns, so the operation awaited below runs
  // inside it. Reverse destruction leaves the span before ending it.
  log::Entered entered = mcp_span.enter();
  auto db = deps.database();
  if (!db) co_return CallToolResult::error(db.error().chain());
  auto rows = co_await op(**db);
  if (!rows) {
    log::error(kMcpServerTarget, "Tool " + name + " failed: " + rows.error().chain());
    co_return CallToolResult::error(rows.error().chain());
  }
  CallToolResult result;
  result.texts.push_back(reply_text(*rows));
  // Frees the row tree before returning, so only the text remains in memory. The string case has
  // already been moved from.
  if constexpr (std::is_same_v<R, Json>) {
    *rows = Json();  // the rows go once their text is made
  }
  result.escaped = std::is_same_v<R, std::string>;  // the text operations give their rows escaped
  co_return result;
}

}  // namespace

// `otel` and `deps` stay references inside the returned task, so the caller must keep both alive
// until it finishes.
rt::Task<ToolOutcome> run_frame(std::string name, std::string param_debug,
                                const std::optional<mcp_params::OtelCarrier>& otel, const McpDeps& deps, DbOp op) {
  return frame<Json>(std::move(name), std::move(param_debug), otel, deps, std::move(op));
}

rt::Task<ToolOutcome> run_frame(std::string name, std::string param_debug,
                                const std::optional<mcp_params::OtelCarrier>& otel, const McpDeps& deps, DbTextOp op) {
  return frame<std::string>(std::move(name), std::move(param_debug), otel, deps, std::move(op));
}

}  // namespace tools
}  // namespace vel::service
