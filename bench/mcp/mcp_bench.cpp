// MCP over streamable HTTP: tools/call get_pou (by id) and search_pous (name, limit 100) with 1
// and 16 concurrent sessions on a catalogue of 100,000 POUs, against this service's MCP server
// (the mcp-test-server program with the real database service) and, in the same run, a minimal
// server written with the TypeScript SDK over the same database file (better-sqlite3).  Counters:
// calls/s (items_per_second) and the p50 and p99 latency in microseconds; a table of the ratios
// (ours / peer) follows the run.
//
//   build/bench/mcp_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "migration/fixture.hpp"
#include "process.hpp"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Json = nlohmann::json;
constexpr int kPous = 100000;

struct Servers {
  vel::testing::TempDir dir;
  std::unique_ptr<vel::testing::Process> ours, ts;
  std::uint16_t ours_port = 0, ts_port = 0;
  std::string error;
};

std::uint16_t port_of(vel::testing::Process& p) {
  if (!p.wait_err("MCP_HTTP_PORT=", std::chrono::seconds(20))) return 0;
  std::string err = p.err();
  auto pos = err.find("MCP_HTTP_PORT=");
  return static_cast<std::uint16_t>(std::stoi(err.substr(pos + 14)));
}

bool fill_catalogue(const std::string& path) {
  if (!vel::migration::create_database(path)) return false;
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO tamro_pou (name, pou_type, category_name, description, library_id, created_at) "
                     "VALUES (?, 'FUNCTION_BLOCK', 'Bench', 'benchmark row', NULL, '2024-01-01T00:00:00Z')",
                     -1, &st, nullptr);
  for (int i = 1; i <= kPous; ++i) {
    std::string name = "POU_" + std::to_string(i);
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return true;
}

std::unique_ptr<Servers> make_servers() {
  auto s = std::make_unique<Servers>();
  std::string db = (s->dir / "system.db").string();
  if (!fill_catalogue(db)) {
    s->error = "cannot build the catalogue";
    return s;
  }
  s->ours = std::make_unique<vel::testing::Process>(vel::testing::Process::Options{MCP_TEST_SERVER, {db}});
  s->ts = std::make_unique<vel::testing::Process>(
      vel::testing::Process::Options{NODE_EXE, {TS_SERVER_SCRIPT, db}, {}, {}, TS_SERVER_DIR});
  s->ours_port = port_of(*s->ours);
  s->ts_port = port_of(*s->ts);
  if (!s->ours_port || !s->ts_port) s->error = "a server did not start: " + s->ts->err();
  return s;
}

// Both servers and the catalogue, made by the first benchmark that runs; main() stops the servers
// and removes the catalogue after the run.
std::unique_ptr<Servers> g_servers;
std::once_flag g_servers_once;

Servers& servers() {
  std::call_once(g_servers_once, [] { g_servers = make_servers(); });
  return *g_servers;
}

// One MCP session on one keep-alive connection.
class Session {
 public:
  explicit Session(std::uint16_t port) : stream_(ioc_), port_(port) {
    stream_.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    auto r = post(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25",)"
                  R"("capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})");
    sid_ = std::string(r["mcp-session-id"]);
    post(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
  }
  ~Session() {
    http::request<http::string_body> req{http::verb::delete_, "/mcp", 11};
    req.set(http::field::host, "127.0.0.1:" + std::to_string(port_));
    req.set("Mcp-Session-Id", sid_);
    beast::error_code ec;
    http::write(stream_, req, ec);
    http::response<http::string_body> res;
    http::read(stream_, buf_, res, ec);
  }
  http::response<http::string_body> post(const std::string& body) {
    http::request<http::string_body> req{http::verb::post, "/mcp", 11};
    req.set(http::field::host, "127.0.0.1:" + std::to_string(port_));
    req.set(http::field::content_type, "application/json");
    req.set(http::field::accept, "application/json, text/event-stream");
    req.set("MCP-Protocol-Version", "2025-11-25");
    if (!sid_.empty()) req.set("Mcp-Session-Id", sid_);
    req.body() = body;
    req.prepare_payload();
    http::write(stream_, req);
    http::response<http::string_body> res;
    http::read(stream_, buf_, res);
    return res;
  }

 private:
  asio::io_context ioc_;
  beast::tcp_stream stream_;
  beast::flat_buffer buf_;
  std::uint16_t port_;
  std::string sid_;
};

void run(benchmark::State& state, bool ours, bool search) {
  Servers& s = servers();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  Session session(ours ? s.ours_port : s.ts_port);
  std::mt19937 rng(static_cast<unsigned>(state.thread_index() + 1));
  std::uniform_int_distribution<int> pick(1, kPous);
  // A search names "POU_1" .. "POU_9": each is in 11,111 names, so every call answers 100 rows
  // found near the start of the table, and the figure is the tool's own work rather than a scan
  // of the whole table (which a rare name would make the same for both servers).
  std::uniform_int_distribution<int> digit(1, 9);
  std::vector<double> lat;
  lat.reserve(1 << 16);
  long id = 1;
  for (auto _ : state) {
    Json args = search ? Json{{"query", "POU_" + std::to_string(digit(rng))}, {"limit", 100}} : Json{{"pou_id", pick(rng)}};
    Json call = {{"jsonrpc", "2.0"},
                 {"id", ++id},
                 {"method", "tools/call"},
                 {"params", {{"name", search ? "search_pous" : "get_pou"}, {"arguments", args}}}};
    auto t0 = std::chrono::steady_clock::now();
    auto res = session.post(call.dump());
    lat.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    if (res.result_int() != 200 || res.body().find("\"isError\":true") != std::string::npos ||
        res.body().find("\"result\"") == std::string::npos) {
      state.SkipWithError(("bad answer: " + res.body().substr(0, 200)).c_str());
      break;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(lat.size()));
  if (!lat.empty()) {
    std::sort(lat.begin(), lat.end());
    auto at = [&](std::size_t pct) { return lat[std::min(lat.size() - 1, lat.size() * pct / 100)]; };
    state.counters["p50_us"] = benchmark::Counter(at(50), benchmark::Counter::kAvgThreads);
    state.counters["p99_us"] = benchmark::Counter(at(99), benchmark::Counter::kAvgThreads);
  }
}

// Prints the runs as usual, then one line per tool and session count: ours against the peer.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      auto c = [&](const char* k) { return r.counters.count(k) ? double(r.counters.at(k)) : 0.0; };
      std::string name = r.benchmark_name();
      bool ours = name.find("Velmaris") != std::string::npos;
      std::string tool = name.find("GetPou") != std::string::npos ? "get_pou" : "search_pous";
      figures_[{tool, r.threads}][ours ? 0 : 1] = {c("items_per_second"), c("p50_us"), c("p99_us")};
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-12s %8s  %-32s  %-32s  %s\n", "tool", "sessions", "ours: calls/s p50 p99 (us)",
                "peer: calls/s p50 p99 (us)", "ratio");
    for (const auto& [key, f] : figures_) {
      const Figures& o = f[0];
      const Figures& p = f[1];
      std::printf("%-12s %8d  %10.0f %9.0f %9.0f    %10.0f %9.0f %9.0f    %5.1fx\n", key.first.c_str(), key.second,
                  o.rate, o.p50, o.p99, p.rate, p.p50, p.p99, p.rate > 0 ? o.rate / p.rate : 0.0);
    }
  }

 private:
  struct Figures {
    double rate = 0, p50 = 0, p99 = 0;
  };
  std::map<std::pair<std::string, int>, std::array<Figures, 2>> figures_;
};

void BM_Velmaris_GetPou(benchmark::State& st) { run(st, true, false); }
void BM_TypeScriptSdk_GetPou(benchmark::State& st) { run(st, false, false); }
void BM_Velmaris_SearchPous(benchmark::State& st) { run(st, true, true); }
void BM_TypeScriptSdk_SearchPous(benchmark::State& st) { run(st, false, true); }

BENCHMARK(BM_Velmaris_GetPou)->Threads(1)->Threads(16)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TypeScriptSdk_GetPou)->Threads(1)->Threads(16)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Velmaris_SearchPous)->Threads(1)->Threads(16)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TypeScriptSdk_SearchPous)->Threads(1)->Threads(16)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  g_servers.reset();
  benchmark::Shutdown();
  return 0;
}
