// The exported OTLP bodies read by an independent decoder: the generated protobuf code shipped
// with the OpenTelemetry JavaScript packages (run with node), the gzip-compressed ones inflated by
// node's zlib first.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "fake_collector.hpp"
#include "process.hpp"

namespace vel::telemetry {
namespace {

using namespace std::chrono_literals;
using telemetry::testing::FakeCollector;
using vel::testing::Process;
using vel::testing::TempDir;

TEST(TelemetryPeer, BodiesDecodeWithTheOpenTelemetryJavaScriptDecoders) {
  FakeCollector col;
  TempDir dir;
  Process probe({TELEMETRY_PROBE_PATH,
                 {col.url("/api/default"), "00-4bf92f3577b34da6a3ce929d0e0e4736-00f067aa0ba902b7-01"},
                 // The log export gzip-compressed, the other two plain: both forms are decoded.
                 {{"OBSERVE_ERROR_LOG", (dir.path() / "observe-errors.log").string()},
                  {"OTEL_EXPORTER_OTLP_LOGS_COMPRESSION", "gzip"}},
                 {"OBSERVE_COLLECTOR_AUTHORIZATION"},
                 dir.path()});
  ASSERT_EQ(probe.wait(20s), 0);
  std::vector<std::string> args = {OTLP_DECODE_SCRIPT};
  int i = 0, compressed = 0;
  for (auto& r : col.requests()) {
    std::string kind = r.path.substr(r.path.rfind('/') + 1);
    bool gz = r.headers["content-encoding"] == "gzip";
    EXPECT_EQ(gz, kind == "logs") << r.path;
    compressed += gz;
    auto file = dir.path() / (std::to_string(i++) + "-" + kind + (gz ? ".bin.gz" : ".bin"));
    std::ofstream(file, std::ios::binary) << r.body;
    args.push_back(file.string());
  }
  EXPECT_GT(compressed, 0);
  Process node({NODE_PATH_EXE, args, {}, {}, {}});
  ASSERT_EQ(node.wait(60s), 0) << node.err();
  auto summary = nlohmann::json::parse(node.out());

  bool main_seen = false, tool_seen = false;
  for (auto& rs : summary["traces"]) {
    EXPECT_EQ(rs["resource"]["service.name"], "velmaris");
    for (auto& s : rs["spans"]) {
      if (s["name"] == "main") {
        main_seen = true;
        EXPECT_EQ(s["scope"], "velmaris");
        EXPECT_EQ(s["events"], nlohmann::json::array({"starting zeRAV"}));
        EXPECT_EQ(s["kind"], 1);
        EXPECT_EQ(s["traceId"].get<std::string>().size(), 32u);
      }
      if (s["name"] == "mcp.tool") {
        tool_seen = true;
        EXPECT_EQ(s["scope"], "telemetry-service");
        EXPECT_EQ(s["traceId"], "4bf92f3577b34da6a3ce929d0e0e4736");
        EXPECT_EQ(s["parentSpanId"], "00f067aa0ba902b7");
        EXPECT_EQ(s["traceState"], "rojo=1");
        EXPECT_EQ(s["attributes"]["tool"], "get_pou_list");
        EXPECT_EQ(s["events"], nlohmann::json::array({"debug line", "info line", "warn line", "error line"}));
      }
    }
  }
  EXPECT_TRUE(main_seen);
  EXPECT_TRUE(tool_seen);

  std::map<std::string, nlohmann::json> metrics;
  for (auto& rm : summary["metrics"]) {
    EXPECT_EQ(rm["resource"]["service.name"], "velmaris");
    for (auto& m : rm["metrics"]) metrics[m["name"]] = m;
  }
  ASSERT_EQ(metrics.count("tamro_app_healthy"), 1u);
  EXPECT_EQ(metrics["tamro_app_healthy"]["kind"], "gauge");
  EXPECT_EQ(metrics["tamro_app_healthy"]["points"][0]["value"], 1.0);
  EXPECT_EQ(metrics["tamro_errors_total"]["kind"], "sum");
  EXPECT_EQ(metrics["tamro_errors_total"]["monotonic"], true);
  EXPECT_EQ(metrics["tamro_errors_total"]["temporality"], 2);
  EXPECT_EQ(metrics["tamro_operation_duration_milliseconds"]["kind"], "histogram");
  EXPECT_EQ(metrics["tamro_operation_duration_milliseconds"]["points"][0]["value"], 1);
  EXPECT_EQ(metrics["tamro_app_uptime_seconds"]["scope"], "telemetry-service");

  std::map<std::string, nlohmann::json> logs;
  for (auto& rl : summary["logs"]) {
    EXPECT_EQ(rl["resource"]["service.name"], "velmaris");
    for (auto& r : rl["records"]) logs[r["body"]] = r;
  }
  ASSERT_EQ(logs.count("warn line"), 1u);
  EXPECT_EQ(logs["warn line"]["severityText"], "WARN");
  EXPECT_EQ(logs["warn line"]["severityNumber"], 13);
  EXPECT_EQ(logs["warn line"]["scope"], "probe");
  EXPECT_EQ(logs["warn line"]["traceId"], "4bf92f3577b34da6a3ce929d0e0e4736");
  EXPECT_EQ(logs["info line"]["attributes"]["limit"], 10);
  EXPECT_EQ(logs["error line"]["severityNumber"], 17);
  EXPECT_EQ(logs.count("遥测服务初始化完成"), 1u);
}

}  // namespace
}  // namespace vel::telemetry
