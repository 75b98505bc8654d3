// The service program, in a build whose collector is the test's own: the span "main" with its
// event, and an MCP tool call carrying a traceparent exported as "mcp.tool" in the caller's trace;
// the standard OpenTelemetry variables (headers, gzip, resource attributes) taking effect, and an
// invalid one warned of in the error log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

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

// Each test installs a copy of the service in a temporary directory, creates a database beside it,
// and starts it with the fake collector's address in its environment. It then speaks JSON-RPC over
// the child's standard input, one message per line, and closes that pipe to make the service end.
// Only once the exit status is in are the collected requests decoded and compared, by protobuf
// field number. The two tests share these message constants but no running state.
constexpr const char* kInitialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26",)"
    R"("capabilities":{},"clientInfo":{"name":"telemetry-test","version":"1"}}})"
    "\n";
// A notification carries no id and gets no answer, so the tests read no line after sending it.
constexpr const char* kInitialized = R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                                     "\n";
// The traceparent is version 00, a 16-byte trace id, an 8-byte parent span id and flags 01, joined
// by dashes. Both ids and the tracestate come back in the checks on the exported span, so change
// them together.
constexpr const char* kToolCall =
    R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_pou","arguments":)"
    R"({"name":"no such pou","otel":{"traceparent":"00-0af7651916cd43dd8448eb211c80319c-b7ad6b7169203331-01",)"
    R"("tracestate":"congo=t61rcWkgMzE"}}}})"
    "\n";

TEST(TelemetryProgram, MainSpanAndToolSpanInTheCallersTrace) {
  FakeCollector col;
  TempDir dir;
  auto exe = vel::testing::install_copy(VELMARIS_FAKE_COLLECTOR_PATH, dir.path());
  // The command goes through a shell: the single quotes keep a space in the temporary path from
  // splitting the argument.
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
  // In an OTLP trace request field 1 is the resource spans, whose field 2 holds the scope spans,
  // whose field 2 holds the spans. Within a span, 1 is the trace id, 3 the trace state, 4 the
  // parent span id, 5 the name and 11 the events.
  for (auto& r : col.requests_to("/api/default/v1/traces")) {
    auto rs = PbMessage::parse(r.body).message(1);
    for (auto& ss : rs.messages(2))
      for (auto& s : ss.messages(2)) {
        if (s.str(5) == "main" && ss.message(1).str(1) == "velmaris") {
          main_seen = true;
          auto events = s.messages(11);
          // Stops the test before events[0] is taken from an empty list.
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

TEST(TelemetryProgram, StandardVariablesTakeEffectAndAnInvalidOneIsWarnedOf) {
  FakeCollector col;
  TempDir dir;
  auto exe = vel::testing::install_copy(VELMARIS_FAKE_COLLECTOR_PATH, dir.path());
  std::string cmd = std::string(DBINIT_PATH) + " '" + (dir.path() / "system.db").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  auto error_log = dir.path() / "observe-errors.log";
  // The header value is percent-encoded and must arrive as "acme plant". The compression variable
  // names traces alone, so metrics must stay uncompressed. "soon" is not a number, yet the service
  // must still run and exit with 0.
  Process p({.exe = exe,
             .env = {{"OBSERVE_ERROR_LOG", error_log.string()},
                     {"VEL_TEST_COLLECTOR_ENDPOINT", col.url("/api/default")},
                     {"OTEL_EXPORTER_OTLP_HEADERS", "x-tenant=acme%20plant"},
                     {"OTEL_EXPORTER_OTLP_TRACES_COMPRESSION", "gzip"},
                     {"OTEL_RESOURCE_ATTRIBUTES", "deployment.environment=line-3"},
                     {"OTEL_BLRP_SCHEDULE_DELAY", "soon"}},
             .unset_env = {"OBSERVE_COLLECTOR_AUTHORIZATION"},
             .cwd = dir.path()});
  ASSERT_TRUE(p.write_stdin(kInitialize));
  ASSERT_TRUE(p.read_line(15s).has_value()) << p.err();
  ASSERT_TRUE(p.write_stdin(kInitialized));
  p.close_stdin();  // the stdio server ends, and with it the service
  ASSERT_EQ(p.wait(20s), 0) << p.err();
  EXPECT_EQ(p.err(), "");

  auto reqs = col.requests();
  // With no request at all, the loop below would pass having checked nothing.
  ASSERT_FALSE(reqs.empty());
  for (auto& r : reqs) EXPECT_EQ(r.headers["x-tenant"], "acme plant") << r.path;
  bool main_seen = false;
  for (auto& r : col.requests_to("/api/default/v1/traces")) {
    EXPECT_EQ(r.headers["content-encoding"], "gzip");
    // The body is compressed here, so it is decoded before parsing; the first test parses the body
    // as it came.
    auto rs = PbMessage::parse(telemetry::testing::decoded_body(r)).message(1);
    EXPECT_EQ(telemetry::testing::pb_attributes(rs.message(1), 1)["deployment.environment"], "line-3");
    for (auto& ss : rs.messages(2))
      for (auto& s : ss.messages(2)) main_seen |= s.str(5) == "main";
  }
  EXPECT_TRUE(main_seen);
  for (auto& r : col.requests_to("/api/default/v1/metrics")) EXPECT_EQ(r.headers.count("content-encoding"), 0u);

  std::stringstream text(vel::testing::read_file(error_log));
  std::size_t settings_lines = 0;
  for (std::string line; std::getline(text, line);) {
    if (line.find("opentelemetry_sdk::settings") == std::string::npos) continue;
    ++settings_lines;
    EXPECT_NE(line.find(" WARN opentelemetry_sdk::settings: OTEL_BLRP_SCHEDULE_DELAY ignored: \"soon\" is not a "
                        "whole number from 0 to 2147483647"),
              std::string::npos)
        << line;
  }
  // Four OTEL variables are set and one line is expected: the three valid ones must not be warned
  // of.
  EXPECT_EQ(settings_lines, 1u);
}

}  // namespace
}  // namespace vel::telemetry
