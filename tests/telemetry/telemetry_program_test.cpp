// The service program, in a build whose collector is the test's own: the span "main" with its
// event, and an MCP tool call carrying a traceparent exported as "mcp.tool" in the caller's trace.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fake_collector.hpp"
#include "process.hpp"
#include "protobuf_reader.hpp"

namespace vel::telemetry {
namespace {

using namespace std::chrono_literals;
using telemetry::testing::FakeCollector;
using telemetry::testing::hex;
using telemetry::testing::PbMessage;
using vel::testing::Process;
using vel::testing::TempDir;

constexpr const char* kInitialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26",)"
    R"("capabilities":{},"clientInfo":{"name":"telemetry-test","version":"1"}}})"
    "\n";
constexpr const char* kInitialized = R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                                     "\n";
constexpr const char* kToolCall =
    R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_pou","arguments":)"
    R"({"name":"no such pou","otel":{"traceparent":"00-0af7651916cd43dd8448eb211c80319c-b7ad6b7169203331-01",)"
    R"("tracestate":"congo=t61rcWkgMzE"}}}})"
    "\n";

TEST(TelemetryProgram, MainSpanAndToolSpanInTheCallersTrace) {
  FakeCollector col;
  TempDir dir;
  auto exe = vel::testing::install_copy(VELMARIS_FAKE_COLLECTOR_PATH, dir.path());
  std::string cmd = std::string(DBINIT_PATH) + " '" + (dir.path() / "system.db").string() + "' --demo";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  Process p({.exe = exe,
             .env = {{"OBSERVE_ERROR_LOG", (dir.path() / "observe-errors.log").string()},
                     {"VEL_TEST_COLLECTOR_ENDPOINT", col.url("/api/default")}},
             .unset_env = {"OBSERVE_COLLECTOR_AUTHORIZATION"},
             .cwd = dir.path()});
  ASSERT_TRUE(p.write_stdin(kInitialize));
  auto init = p.read_line(15s);
  ASSERT_TRUE(init.has_value()) << p.err();
  ASSERT_TRUE(p.write_stdin(kInitialized));
  ASSERT_TRUE(p.write_stdin(kToolCall));
  auto answer = p.read_line(15s);
  ASSERT_TRUE(answer.has_value()) << p.err();
  EXPECT_NE(answer->find("\"id\":2"), std::string::npos) << *answer;
  p.close_stdin();  // the stdio server ends, and with it the service
  ASSERT_EQ(p.wait(20s), 0) << p.err();
  EXPECT_EQ(p.err(), "");

  bool main_seen = false, tool_seen = false;
  for (auto& r : col.requests_to("/api/default/v1/traces")) {
    auto rs = PbMessage::parse(r.body).message(1);
    for (auto& ss : rs.messages(2))
      for (auto& s : ss.messages(2)) {
        if (s.str(5) == "main" && ss.message(1).str(1) == "velmaris") {
          main_seen = true;
          auto events = s.messages(11);
          ASSERT_FALSE(events.empty());
          EXPECT_EQ(events[0].str(2), "starting zeRAV");
        }
        if (s.str(5) == "mcp.tool") {
          tool_seen = true;
          EXPECT_EQ(hex(s.str(1)), "0af7651916cd43dd8448eb211c80319c");
          EXPECT_EQ(hex(s.str(4)), "b7ad6b7169203331");
          EXPECT_EQ(s.str(3), "congo=t61rcWkgMzE");
        }
      }
  }
  EXPECT_TRUE(main_seen);
  EXPECT_TRUE(tool_seen);
  EXPECT_FALSE(col.requests_to("/api/default/v1/metrics").empty());
  EXPECT_FALSE(col.requests_to("/api/default/v1/logs").empty());
}

}  // namespace
}  // namespace vel::telemetry
