// MCP over streamable HTTP: tools/call get_pou (by id) and search_pous (name, limit 100) with 1
// and 16 concurrent sessions on a catalogue of 100,000 POUs, against this service's MCP server
// (the mcp-test-server program with the real database service) and, in the same run, a minimal
// server written with the TypeScript SDK over the same database file (better-sqlite3, an optional
// npm package that ./test.sh leaves out: `npm ci` in the source folder installs it).  Counters:
// calls/s (items_per_second) and the p50 and p99 latency in microseconds; a table of the ratios
// (ours / peer) follows the run.  Then large answers, ours only: 64 sessions at once that each
// call search_pous for 33,500 rows (7.4 MB) and read the answer at full speed; every call
// must be answered (a 503 fails the run), and bytes/s counts the answers' bodies.
//
//   build/bench/mcp_bench [--benchmark_filter=...]
//
// VEL_MCP_BENCH_SERVER=<program> runs another build of mcp-test-server as "ours" (a copy of an
// earlier build, to compare it with this one under the same client).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "migration/fixture.hpp"
#include "process.hpp"

namespace {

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
  const char* other = std::getenv("VEL_MCP_BENCH_SERVER");
  s->ours = std::make_unique<vel::testing::Process>(vel::testing::Process::Options{other ? other : MCP_TEST_SERVER, {db}});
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

// One MCP session on one keep-alive connection.  The client is kept lean so that a call's time is
// the server's: a request is put together as text and sent with one write, and an answer is taken
// by its head's length (or its chunks) without building a message object.  Both servers get the
// same client.
class Session {
 public:
  struct Answer {
    int status = 0;
    std::string session_id;
    std::string body;
  };

  explicit Session(std::uint16_t port) : port_(port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("cannot connect");
    auto r = post(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25",)"
                  R"("capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})");
    sid_ = r.session_id;
    post(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
  }
  ~Session() {
    send_all("DELETE /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\nMcp-Session-Id: " + sid_ +
             "\r\n\r\n");
    try {
      read_answer();
    } catch (const std::exception&) {
    }
    ::close(fd_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Answer post(std::string_view body) {
    out_.clear();
    out_ += "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:";
    out_ += std::to_string(port_);
    out_ += "\r\nContent-Type: application/json\r\nAccept: application/json, text/event-stream\r\n"
            "MCP-Protocol-Version: 2025-11-25\r\n";
    if (!sid_.empty()) {
      out_ += "Mcp-Session-Id: ";
      out_ += sid_;
      out_ += "\r\n";
    }
    out_ += "Content-Length: ";
    out_ += std::to_string(body.size());
    out_ += "\r\n\r\n";
    out_ += body;
    send_all(out_);
    return read_answer();
  }

 private:
  void send_all(std::string_view data) {
    while (!data.empty()) {
      ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error("send failed");
      data.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // Reads more bytes into `in_`.
  void fill() {
    char chunk[65536];
    ssize_t n;
    do n = ::recv(fd_, chunk, sizeof chunk, 0);
    while (n < 0 && errno == EINTR);
    if (n <= 0) throw std::runtime_error("connection closed");
    in_.append(chunk, static_cast<std::size_t>(n));
  }
  // The position just past "\r\n" at or after `from`, reading as needed.
  std::size_t line_end(std::size_t from) {
    std::size_t p;
    while ((p = in_.find("\r\n", from)) == std::string::npos) fill();
    return p + 2;
  }
  static bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin(), [](char p, char c) {
             return p == std::tolower(static_cast<unsigned char>(c));
           });
  }
  Answer read_answer() {
    Answer a;
    std::size_t head_end;
    while ((head_end = in_.find("\r\n\r\n")) == std::string::npos) fill();
    std::string_view head(in_.data(), head_end + 2);
    a.status = std::atoi(head.data() + head.find(' ') + 1);
    std::size_t length = 0;
    bool chunked = false;
    for (std::size_t p = head.find("\r\n") + 2; p < head.size();) {
      std::size_t e = head.find("\r\n", p);
      std::string_view line = head.substr(p, e - p);
      auto value = [&] {
        std::string_view v = line.substr(line.find(':') + 1);
        while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
        return v;
      };
      if (starts_with_nocase(line, "content-length:")) length = std::strtoul(value().data(), nullptr, 10);
      if (starts_with_nocase(line, "transfer-encoding:")) chunked = value().find("chunked") != std::string_view::npos;
      if (starts_with_nocase(line, "mcp-session-id:")) a.session_id = std::string(value());
      p = e + 2;
    }
    std::size_t pos = head_end + 4;
    if (!chunked) {
      while (in_.size() < pos + length) fill();
      a.body.assign(in_, pos, length);
      in_.erase(0, pos + length);
      return a;
    }
    for (;;) {
      std::size_t e = line_end(pos);
      std::size_t size = std::strtoul(in_.c_str() + pos, nullptr, 16);
      pos = e;
      if (size == 0) {
        pos = line_end(pos);  // the empty line after the last chunk (no trailers are sent)
        break;
      }
      while (in_.size() < pos + size + 2) fill();
      a.body.append(in_, pos, size);
      pos += size + 2;
    }
    in_.erase(0, pos);
    return a;
  }

  int fd_ = -1;
  std::uint16_t port_;
  std::string sid_, out_, in_;
};

enum class Call { GetPou, SearchPous, LargeAnswer };

void run(benchmark::State& state, bool ours, Call what) {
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
  char call[256];
  std::int64_t bytes = 0;
  for (auto _ : state) {
    ++id;
    int n = what == Call::SearchPous
                ? std::snprintf(call, sizeof call,
                                R"({"jsonrpc":"2.0","id":%ld,"method":"tools/call","params":{"name":"search_pous",)"
                                R"("arguments":{"query":"POU_%d","limit":100}}})",
                                id, digit(rng))
            : what == Call::LargeAnswer
                ? std::snprintf(call, sizeof call,
                                R"({"jsonrpc":"2.0","id":%ld,"method":"tools/call","params":{"name":"search_pous",)"
                                R"("arguments":{"limit":33500}}})",
                                id)
                : std::snprintf(call, sizeof call,
                                R"({"jsonrpc":"2.0","id":%ld,"method":"tools/call","params":{"name":"get_pou",)"
                                R"("arguments":{"pou_id":%d}}})",
                                id, pick(rng));
    auto t0 = std::chrono::steady_clock::now();
    auto res = session.post(std::string_view(call, static_cast<std::size_t>(n)));
    lat.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    if (res.status != 200 || res.body.find("\"isError\":true") != std::string::npos ||
        res.body.find("\"result\"") == std::string::npos) {
      state.SkipWithError(("bad answer: " + std::to_string(res.status) + " " + res.body.substr(0, 200)).c_str());
      break;
    }
    bytes += static_cast<std::int64_t>(res.body.size());
  }
  state.SetItemsProcessed(static_cast<int64_t>(lat.size()));
  state.SetBytesProcessed(bytes);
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
      std::string tool = name.find("GetPou") != std::string::npos       ? "get_pou"
                         : name.find("LargeAnswer") != std::string::npos ? "search_large"
                                                                         : "search_pous";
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
      if (p.rate > 0)
        std::printf("%-12s %8d  %10.0f %9.0f %9.0f    %10.0f %9.0f %9.0f    %5.1fx\n", key.first.c_str(), key.second,
                    o.rate, o.p50, o.p99, p.rate, p.p50, p.p99, o.rate / p.rate);
      else
        std::printf("%-12s %8d  %10.0f %9.0f %9.0f    %32s    %5s\n", key.first.c_str(), key.second, o.rate, o.p50,
                    o.p99, "-", "-");
    }
  }

 private:
  struct Figures {
    double rate = 0, p50 = 0, p99 = 0;
  };
  std::map<std::pair<std::string, int>, std::array<Figures, 2>> figures_;
};

void BM_Velmaris_GetPou(benchmark::State& st) { run(st, true, Call::GetPou); }
void BM_TypeScriptSdk_GetPou(benchmark::State& st) { run(st, false, Call::GetPou); }
void BM_Velmaris_SearchPous(benchmark::State& st) { run(st, true, Call::SearchPous); }
void BM_TypeScriptSdk_SearchPous(benchmark::State& st) { run(st, false, Call::SearchPous); }
void BM_Velmaris_LargeAnswer(benchmark::State& st) { run(st, true, Call::LargeAnswer); }

BENCHMARK(BM_Velmaris_GetPou)->Threads(1)->Threads(16)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TypeScriptSdk_GetPou)->Threads(1)->Threads(16)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Velmaris_SearchPous)->Threads(1)->Threads(16)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TypeScriptSdk_SearchPous)->Threads(1)->Threads(16)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Velmaris_LargeAnswer)->Threads(64)->UseRealTime()->MinTime(4.0);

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
