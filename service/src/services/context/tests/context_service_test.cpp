#include "services/context/context_service.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vel::service {
namespace {

TEST(ContextService, DefaultsAllowStdioBeforeAnyPort) {
  auto ctx = make_context_service({});
  EXPECT_EQ(ctx->mcp_port(), 0);
  EXPECT_TRUE(ctx->allow_stdio());
}

TEST(ContextService, SettingThePortAlwaysAllowsStdio) {
  struct Case {
    bool allow_before;
    std::uint16_t port;
  } cases[] = {{false, 0}, {false, 8080}, {true, 65535}, {false, 1}};
  for (const auto& c : cases) {
    ContextService ctx;
    ctx.set_allow_stdio(c.allow_before);
    EXPECT_EQ(ctx.allow_stdio(), c.allow_before);
    ctx.set_mcp_port(c.port);
    EXPECT_EQ(ctx.mcp_port(), c.port);
    EXPECT_TRUE(ctx.allow_stdio()) << c.port;
  }
}

TEST(ContextService, ParametersAreKept) {
  ContextService ctx({.mcp_port = 4711, .allow_stdio = false});
  EXPECT_EQ(ctx.mcp_port(), 4711);
  EXPECT_FALSE(ctx.allow_stdio());
}

TEST(ContextService, ReadersSeeThePortBeforeThePermissionFromAnotherThread) {
  // The writer stores the port before the permission, so a reader that sees the permission after
  // it was cleared also sees the new port.
  for (int round = 0; round < 200; ++round) {
    ContextService ctx;
    ctx.set_allow_stdio(false);
    std::thread writer([&] { ctx.set_mcp_port(static_cast<std::uint16_t>(round + 1)); });
    while (!ctx.allow_stdio()) {
    }
    EXPECT_EQ(ctx.mcp_port(), round + 1);
    writer.join();
  }
}

}  // namespace
}  // namespace vel::service
