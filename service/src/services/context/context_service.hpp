// `ContextService`: the bound MCP HTTP port and the stdio permission, shared by the MCP transports
// and the `info` tool.
//
// Thread safety: both fields are lock-free atomics; any thread may read or write at any time.
// `set_mcp_port` writes the port before it sets the permission.
#pragma once

#include <atomic>
#include <cstdint>

#include "services/context/parameters.hpp"

namespace vel::service {

class ContextService final : public IContext {
 public:
  explicit ContextService(ContextServiceParameters p = {})
      : mcp_port_(p.mcp_port), allow_stdio_(p.allow_stdio) {}

  std::uint16_t mcp_port() const override { return mcp_port_.load(); }
  bool allow_stdio() const override { return allow_stdio_.load(); }
  void set_mcp_port(std::uint16_t port) override {
    mcp_port_.store(port);
    allow_stdio_.store(true);
  }
  void set_allow_stdio(bool allow) override { allow_stdio_.store(allow); }

 private:
  std::atomic<std::uint16_t> mcp_port_;
  std::atomic<bool> allow_stdio_;
};

}  // namespace vel::service
