// Run-time facts shared by the MCP transports: the bound HTTP port and the stdio permission.
// Thread safety: every operation is lock-free and may be called from any thread.
#pragma once

#include <cstdint>

namespace vel::service {

class IContext {
 public:
  virtual ~IContext() = default;
  virtual std::uint16_t mcp_port() const = 0;
  virtual bool allow_stdio() const = 0;
  // Stores the port, then sets the stdio permission to true.
  virtual void set_mcp_port(std::uint16_t port) = 0;
  virtual void set_allow_stdio(bool allow) = 0;
};

}  // namespace vel::service
