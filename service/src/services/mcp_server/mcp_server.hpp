// The MCP server handler: server information, the catalogue of 23 tools (22 database tools and
// `info`) and the prompt "example_prompt".
//
// Thread safety: immutable after construction; one handler serves every session of a transport.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "mcp/server_handler.hpp"
#include "services/mcp_server/deps.hpp"
#include "services/mcp_server/params.hpp"

namespace vel::service {

inline constexpr const char* kMcpServerTarget = "sendraco::services::mcp_server";

class McpServer : public mcp::ServerHandler {
 public:
  // Builds the tool router and the prompt router once each.
  explicit McpServer(McpDeps deps = McpDeps::from_container());

  mcp::Json get_info() const override;
  const mcp::ToolRouter& tool_router() const override { return tools_; }
  const mcp::PromptRouter& prompt_router() const override { return prompts_; }
  // The attributes of the named tool, or nothing.
  std::optional<mcp::ToolAttr> get_tool(const std::string& name) const;

  // "McpServer { tool_router: <ToolRouter>, database_service: <DatabaseServiceInterface> }"
  static std::string debug();

 private:
  mcp::ToolRouter tools_;
  mcp::PromptRouter prompts_;
};

// The "mcp.tool" span of one tool call, not entered.  With a carrier, its parent is the trace
// context that the carrier names, when it names a valid one.
log::Span start_tool_span(std::string_view tool, const std::optional<mcp_params::OtelCarrier>& otel);

}  // namespace vel::service
