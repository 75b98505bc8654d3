// Tool and prompt routers of the MCP kit: name-keyed tables of routes, each route holding what
// clients see of it (its attributes) and the operation that runs it.
//
// Copying a router copies the two small maps; the operations and input schemas are shared.
// Thread safety: a router is immutable once built; copies may be read from any thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/runtime.hpp"
#include "mcp/json_rpc.hpp"

namespace vel::mcp {

// A tool result (CallToolResult): text contents and the error flag.  With `escaped`, the texts
// are given as they stand escaped inside a JSON string (json::append_escaped) and sent as they are.
struct CallToolResult {
  std::vector<std::string> texts;
  bool is_error = false;
  bool escaped = false;
  Json to_json() const&;
  Json to_json() &&;  // moves the texts into the value
  static CallToolResult success(std::vector<std::string> texts) { return {std::move(texts), false}; }
  static CallToolResult error(std::string text) { return {{std::move(text)}, true}; }
};

// What a tool call ends with: a tool result, or a JSON-RPC error for the request.
using ToolOutcome = std::variant<CallToolResult, RpcError>;

struct ToolAttr {
  std::string name;
  std::string description;
  std::shared_ptr<const Json> input_schema;
  // {"name", "description", "inputSchema"}
  Json to_json() const;
};

// Runs a tool with the request's "arguments" (an object; {} when the request had none).
using ToolFn = std::function<rt::Task<ToolOutcome>(const Json& arguments)>;

struct ToolRoute {
  ToolAttr attr;
  std::shared_ptr<const ToolFn> call;
};

class ToolRouter {
 public:
  void add(ToolAttr attr, ToolFn fn);
  const ToolRoute* find(const std::string& name) const;
  // The place of the named tool in name order, or none.
  std::optional<std::size_t> position(const std::string& name) const;
  // Every tool's attributes in ascending byte order of the names.
  std::vector<const ToolAttr*> list() const;
  std::size_t size() const { return routes_.size(); }

 private:
  std::map<std::string, ToolRoute> routes_;
};

struct PromptArgument {
  std::string name;
  std::optional<std::string> description;
  bool required = false;
};

struct PromptAttr {
  std::string name;
  std::optional<std::string> description;
  std::vector<PromptArgument> arguments;
  Json to_json() const;
};

// Renders a prompt from the request's "arguments" (an object, read where it lies in the request:
// it may be large, and is not copied), or null when the request gave none or gave null.  Yields
// the GetPromptResult value or a JSON-RPC error.
using PromptFn = std::function<rt::Task<RpcOutcome>(const Json* arguments)>;

struct PromptRoute {
  PromptAttr attr;
  std::shared_ptr<const PromptFn> render;
};

class PromptRouter {
 public:
  void add(PromptAttr attr, PromptFn fn);
  const PromptRoute* find(const std::string& name) const;
  // The place of the named prompt in name order, or none.
  std::optional<std::size_t> position(const std::string& name) const;
  std::vector<const PromptAttr*> list() const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, PromptRoute> routes_;
};

}  // namespace vel::mcp
