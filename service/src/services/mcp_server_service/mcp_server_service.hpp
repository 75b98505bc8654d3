// The container component that puts `McpServer` on the wire: streamable HTTP on 127.0.0.1 at
// "/mcp", and newline-delimited JSON-RPC on standard input and output.
// Thread safety: both operations may run at once, each as a task of its own; they share nothing
// but the context service.
#pragma once

#include "mcp/http_router.hpp"
#include "services/mcp_server/deps.hpp"
#include "services/mcp_server_service/interface.hpp"

namespace vel::service {

inline constexpr const char* kMcpServiceTarget = "sendraco::services::mcp_server_service";

class McpServerService : public McpServiceInterface {
 public:
  // `in_fd` and `out_fd` carry the stdio transport (standard input and output in the service).
  // Both transports serve `handler`, or, when there is none, `McpServer` on `deps`.
  explicit McpServerService(McpDeps deps = McpDeps::from_container(), mcp::HttpSettings settings = {},
                            int in_fd = 0, int out_fd = 1,
                            std::shared_ptr<const mcp::ServerHandler> handler = nullptr);

  rt::Task<Status> start_http(std::uint16_t port) override;
  rt::Task<Status> start_stdio() override;

 private:
  McpDeps deps_;
  mcp::HttpSettings settings_;
  int in_fd_;
  int out_fd_;
  std::shared_ptr<const mcp::ServerHandler> handler_;
};

}  // namespace vel::service
