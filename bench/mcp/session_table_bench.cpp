// The MCP session table at its cap of 1,024: what `create` costs when it must drop a session for
// the new one (an unused one, or, with every session used, the least recently used), and what a
// request's `acquire` and `release` cost.  A churn of `initialize` requests makes thousands of
// creates a second, each one at the cap.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "mcp/session_table.hpp"

namespace {

using vel::mcp::Clock;
using vel::mcp::SessionTable;

constexpr std::size_t kCap = 1024;

// A full table whose first `used` sessions have served a request; their ids, oldest first.
std::vector<std::string> fill(SessionTable& t, std::size_t used) {
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < kCap; ++i) ids.push_back(t.create()->id);
  for (std::size_t i = 0; i < used; ++i) t.release(t.acquire(ids[i]));
  return ids;
}

// One `create` at the cap, with `state.range(0)` of the 1,024 sessions used.
void BM_CreateAtCap(benchmark::State& state) {
  SessionTable t(nullptr, kCap, std::chrono::minutes(30));
  fill(t, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(t.create());
  state.counters["sessions"] = static_cast<double>(t.size());
}
BENCHMARK(BM_CreateAtCap)->Arg(0)->Arg(64)->Arg(1024);

// One request's `acquire` and `release` on a full table, the sessions visited in turn.
void BM_AcquireReleaseAtCap(benchmark::State& state) {
  SessionTable t(nullptr, kCap, std::chrono::minutes(30));
  const std::vector<std::string> ids = fill(t, 0);
  std::size_t i = 0;
  for (auto _ : state) {
    auto s = t.acquire(ids[i]);
    t.release(s);
    i = (i + 1) % ids.size();
  }
}
BENCHMARK(BM_AcquireReleaseAtCap);

}  // namespace

BENCHMARK_MAIN();
