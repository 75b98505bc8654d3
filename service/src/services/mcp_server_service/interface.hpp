// The MCP transports.  Each call resolves only when its transport has ended.
// Thread safety: shared by the entry point and both transport tasks.
#pragma once

#include <cstdint>
#include <memory>

#include "base/result.hpp"
#include "base/runtime.hpp"

namespace vel::service {

class McpServiceInterface {
 public:
  virtual ~McpServiceInterface() = default;
  // Binds 127.0.0.1:`port` (0: the system chooses), stores the bound port in the context service
  // and serves streamable HTTP at "/mcp" until the server ends.
  virtual rt::Task<Status> start_http(std::uint16_t port) = 0;
  // Waits for the stdio permission, then serves MCP over standard input and output until the
  // input ends.  A transport that cannot start idles forever (see its implementation).
  virtual rt::Task<Status> start_stdio() = 0;
};

// The container's factory: a server that reaches the other components through the container.
std::shared_ptr<McpServiceInterface> make_mcp_server_service();

}  // namespace vel::service
