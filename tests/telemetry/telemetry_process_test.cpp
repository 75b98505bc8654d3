// The telemetry component in a process of its own: nothing on standard output or standard error,
// warnings and errors (and nothing else) in the error log file (its default name when the variable
// naming it is not UTF-8), and a failing, closed or working collector never holding the process up.
#include <gtest/gtest.h>

#include <filesystem>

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

constexpr const char* kTraceparent = "00-4bf92f3577b34da6a3ce929d0e0e4736-00f067aa0ba902b7-01";

std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < s.size()) {
    auto e = s.find('\n', pos);
    if (e == std::string::npos) e = s.size();
    out.push_back(s.substr(pos, e - pos));
    pos = e + 1;
  }
  return out;
}

// The level column of an error log line ("<time> <LEVEL> ...").
std::string level_of(const std::string& line) {
  auto sp = line.find(' ');
  auto rest = line.substr(sp + 1);
  while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  return rest.substr(0, rest.find(' '));
}

TEST(TelemetryProcess, CollectorStatesChangeNothingButWarnings) {
  enum class State { Working, Failing, Closed };
  for (State state : {State::Working, State::Failing, State::Closed}) {
    SCOPED_TRACE(static_cast<int>(state));
    FakeCollector col(state == State::Failing ? 500 : 200);
    if (state == State::Closed) col.close();
    TempDir dir;
    Process p({TELEMETRY_PROBE_PATH, {col.url("/api/default"), kTraceparent},
               {{"OBSERVE_ERROR_LOG", (dir.path() / "observe-errors.log").string()}},
               {"OTEL_EXPORTER_OTLP_ENDPOINT", "OBSERVE_COLLECTOR_ENDPOINT", "OBSERVE_COLLECTOR_AUTHORIZATION"},
               dir.path()});
    ASSERT_EQ(p.wait(20s), 0);
    EXPECT_EQ(p.out(), "");
    EXPECT_EQ(p.err(), "");
    auto lines = lines_of(vel::testing::read_file(dir.path() / "observe-errors.log"));
    std::vector<std::string> app;
    for (const auto& l : lines) {
      auto level = level_of(l);
      EXPECT_TRUE(level == "WARN" || level == "ERROR") << l;
      if (l.find(" probe: ") != std::string::npos) app.push_back(l.substr(l.find(" probe: ") + 8));
      else EXPECT_NE(l.find("opentelemetry_sdk::exporter: OTLP "), std::string::npos) << l;
    }
    EXPECT_EQ(app, (std::vector<std::string>{"warn line", "error line"}));
    if (state == State::Working) {
      EXPECT_EQ(lines.size(), 2u);
    } else {
      EXPECT_GT(lines.size(), 2u);
    }
    if (state == State::Closed) continue;

    std::set<std::string> paths;
    for (auto& r : col.requests()) paths.insert(r.path);
    EXPECT_EQ(paths, (std::set<std::string>{"/api/default/v1/traces", "/api/default/v1/metrics",
                                            "/api/default/v1/logs"}));
    // "main" with its event, and "mcp.tool" in the caller's trace.
    bool main_seen = false, tool_seen = false;
    for (auto& r : col.requests_to("/api/default/v1/traces"))
      for (auto& ss : PbMessage::parse(r.body).message(1).messages(2))
        for (auto& s : ss.messages(2)) {
          if (s.str(5) == "main") {
            main_seen = true;
            ASSERT_EQ(s.messages(11).size(), 1u);
            EXPECT_EQ(s.messages(11)[0].str(2), "starting zeRAV");
            EXPECT_EQ(ss.message(1).str(1), "velmaris");
          }
          if (s.str(5) == "mcp.tool") {
            tool_seen = true;
            EXPECT_EQ(hex(s.str(1)), "4bf92f3577b34da6a3ce929d0e0e4736");
            EXPECT_EQ(hex(s.str(4)), "00f067aa0ba902b7");
            EXPECT_EQ(s.str(3), "rojo=1");
          }
        }
    EXPECT_TRUE(main_seen);
    EXPECT_TRUE(tool_seen);
  }
}

// An error log path that is not valid UTF-8 is not used: the lines go to "observe-errors.log" in
// the current directory, as when the variable is unset.
TEST(TelemetryProcess, AnErrorLogPathThatIsNotUtf8FallsBackToTheDefault) {
  FakeCollector col(200);
  TempDir dir;
  const std::string not_utf8 = "errors-\xff\xfe.log";
  Process p({TELEMETRY_PROBE_PATH, {col.url("/api/default")},
             {{"OBSERVE_ERROR_LOG", not_utf8}},
             {"OTEL_EXPORTER_OTLP_ENDPOINT", "OBSERVE_COLLECTOR_ENDPOINT", "OBSERVE_COLLECTOR_AUTHORIZATION"},
             dir.path()});
  ASSERT_EQ(p.wait(20s), 0);
  EXPECT_EQ(p.err(), "");
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"observe-errors.log"});
  std::vector<std::string> app;
  for (const auto& l : lines_of(vel::testing::read_file(dir.path() / "observe-errors.log")))
    if (l.find(" probe: ") != std::string::npos) app.push_back(l.substr(l.find(" probe: ") + 8));
  EXPECT_EQ(app, (std::vector<std::string>{"warn line", "error line"}));
}

}  // namespace
}  // namespace vel::telemetry
