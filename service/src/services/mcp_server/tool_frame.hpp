// The frame shared by the database tools, and the two generic adapters that every lookup and
// search tool is a row of.
//
// A tool call: read the parameter record (unreadable arguments give an "isError" result and the
// tool does not run), open the span named after the tool and inside it "mcp.tool" joined to the
// caller's trace context, resolve the database service, run the operation, and answer its JSON
// as one compact text content (an operation that gives its rows' text already escaped is sent
// without escaping it again).  A failing operation answers that call with an "isError" result;
// the session goes on.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "mcp/routers.hpp"
#include "services/mcp_server/deps.hpp"
#include "services/mcp_server/mcp_server.hpp"
#include "services/mcp_server/param_reader.hpp"

namespace vel::service::tools {

using mcp::CallToolResult;
using mcp::Json;
using mcp::ToolOutcome;
template <class R>
using DbOpOf = std::function<rt::Task<Result<R>>(DatabaseServiceInterface&)>;
using DbOp = DbOpOf<Json>;
using DbTextOp = DbOpOf<std::string>;

// The published input schema of a record: its root schema without "title" and "description",
// built once per record type and shared.
template <class Rec>
std::shared_ptr<const Json> input_schema() {
  static const std::shared_ptr<const Json> cached = [] {
    return std::make_shared<const Json>(mcp_params::input_schema<Rec>());
  }();
  return cached;
}

// True when the tools' spans are recorded; their fields (the parameters' debug text among them)
// are made only then.
inline bool tool_spans_enabled() { return log::enabled(log::Level::Info, kMcpServerTarget); }

// `param_debug` is the parameters' debug text, or empty when the spans are not recorded.
rt::Task<ToolOutcome> run_frame(std::string name, std::string param_debug,
                                const std::optional<mcp_params::OtelCarrier>& otel, const McpDeps& deps, DbOp op);
rt::Task<ToolOutcome> run_frame(std::string name, std::string param_debug,
                                const std::optional<mcp_params::OtelCarrier>& otel, const McpDeps& deps, DbTextOp op);

// A tool that reads `Rec` from the arguments and then runs `body` with it.
template <class Rec, class Body>
mcp::ToolFn typed_tool(Body body) {
  return [body = std::move(body)](const Json& args) -> rt::Task<ToolOutcome> {
    auto rec = mcp_params::read_record<Rec>(args);
    if (auto* err = std::get_if<std::string>(&rec))
      co_return CallToolResult::error("failed to deserialize parameters: " + mcp::echoed(*err));
    Rec value = std::get<Rec>(std::move(rec));
    ToolOutcome out = co_await body(std::move(value));
    co_return out;
  };
}

// The lookup adapter: passes the record's fields, in the order given, to one operation.
template <class Rec, class R, class... Args, class... Ms>
mcp::ToolFn lookup(std::string name, McpDeps deps,
                   rt::Task<Result<R>> (DatabaseServiceInterface::*method)(Args...), Ms Rec::*... fields) {
  return typed_tool<Rec>([name = std::move(name), deps = std::move(deps), method,
                          fields...](Rec rec) -> rt::Task<ToolOutcome> {
    // Named locals only: GCC 12 may destroy temporaries of a co_await expression twice.
    std::string dbg = tool_spans_enabled() ? mcp_params::debug_text(rec) : std::string();
    // `rec` outlives the operation: it runs inside run_frame, awaited here.
    DbOpOf<R> op = [method, &rec, fields...](DatabaseServiceInterface& db) { return (db.*method)(rec.*fields...); };
    ToolOutcome out = co_await run_frame(name, std::move(dbg), rec.otel, deps, std::move(op));
    co_return out;
  });
}

// One key of a search filter: the key, how to read it from the record, and its default.
template <class Rec>
struct FilterKey {
  std::string key;
  std::function<std::optional<Json>(const Rec&)> get;
  std::optional<Json> fallback;
};

template <class Rec, class T>
FilterKey<Rec> key(std::string k, std::optional<T> Rec::*field, std::optional<Json> fallback = std::nullopt) {
  return {std::move(k),
          [field](const Rec& r) -> std::optional<Json> {
            if (r.*field) return Json(*(r.*field));
            return std::nullopt;
          },
          std::move(fallback)};
}

// The filter object of a search: each present field under its key, else the key's default.
// With `needs` set, an object without that key is sent empty (so limit and offset drop out).
template <class Rec>
Json build_filter(const Rec& rec, const std::vector<FilterKey<Rec>>& keys, const std::string& needs) {
  Json f = Json::object();
  for (const auto& k : keys) {
    if (auto v = k.get(rec))
      f[k.key] = std::move(*v);
    else if (k.fallback)
      f[k.key] = *k.fallback;
  }
  if (!needs.empty() && !f.contains(needs)) f = Json::object();
  return f;
}

// The search adapter: builds the filter object and passes it to one operation.
template <class Rec, class R>
mcp::ToolFn search(std::string name, McpDeps deps, rt::Task<Result<R>> (DatabaseServiceInterface::*method)(Json),
                   std::vector<FilterKey<Rec>> keys, std::string needs = {}) {
  auto shared_keys = std::make_shared<const std::vector<FilterKey<Rec>>>(std::move(keys));
  return typed_tool<Rec>([name = std::move(name), deps = std::move(deps), method, shared_keys,
                          needs = std::move(needs)](Rec rec) -> rt::Task<ToolOutcome> {
    std::string dbg = tool_spans_enabled() ? mcp_params::debug_text(rec) : std::string();
    Json filter = build_filter(rec, *shared_keys, needs);
    DbOpOf<R> op = [method, filter = std::move(filter)](DatabaseServiceInterface& db) { return (db.*method)(filter); };
    ToolOutcome out = co_await run_frame(name, std::move(dbg), rec.otel, deps, std::move(op));
    co_return out;
  });
}

}  // namespace vel::service::tools
