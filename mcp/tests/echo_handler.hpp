// The handler the MCP kit's tests serve: one tool, "echo", that answers with its arguments.
#pragma once

#include "mcp/server_handler.hpp"

namespace vel::mcp::testing {

class EchoHandler : public ServerHandler {
 public:
  EchoHandler() {
    tools_.add(ToolAttr{"echo", "Echo", std::make_shared<const Json>(Json{{"type", "object"}})},
               [](const Json& args) -> rt::Task<ToolOutcome> { co_return CallToolResult::success({dump(args)}); });
  }
  Json get_info() const override { return Json{{"protocolVersion", kProtocolVersion}}; }
  const ToolRouter& tool_router() const override { return tools_; }
  const PromptRouter& prompt_router() const override { return prompts_; }

 private:
  ToolRouter tools_;
  PromptRouter prompts_;
};

}  // namespace vel::mcp::testing
