// get_pou, search_pous and query_library_pou on a catalogue of 100,000 POUs in 1,000 libraries,
// each beside the same SQL run through the raw sqlite3 API (prepared once, every column read).
// The service's own cost is the difference: reading rows into row records and building JSON.
//
//   build/bench/database_bench --benchmark_min_time=0.5s
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "base/runtime.hpp"
#include "database/manager.hpp"
#include "migration/fixture.hpp"
#include "services/database/parameters.hpp"

namespace {

using vel::service::Json;

struct Catalogue {
  std::filesystem::path dir;
  std::string path;
  std::shared_ptr<vel::service::DatabaseServiceInterface> svc;
  sqlite3* raw = nullptr;

  Catalogue() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vel-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    path = (dir / "system.db").string();
    if (!vel::migration::create_database(path)) std::abort();
    sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* lib = nullptr;
    sqlite3_prepare_v2(raw,
                       "INSERT INTO tamro_library (name, version, description, dll, created_at, updated_at) "
                       "VALUES (?, '1.0.0', 'library for the benchmark', NULL, '2024-01-15T08:00:00+00:00', "
                       "'2024-06-01T12:30:00.250+00:00')",
                       -1, &lib, nullptr);
    char buf[64];
    for (int i = 1; i <= 1000; ++i) {
      std::snprintf(buf, sizeof buf, "lib_%04d", i);
      sqlite3_bind_text(lib, 1, buf, -1, SQLITE_TRANSIENT);
      sqlite3_step(lib);
      sqlite3_reset(lib);
    }
    sqlite3_finalize(lib);
    sqlite3_stmt* pou = nullptr;
    sqlite3_prepare_v2(raw,
                       "INSERT INTO tamro_pou (name, pou_type, return_type, category_name, description, library_id, "
                       "created_at, updated_at) VALUES (?, ?, NULL, 'Category', 'A POU of the benchmark catalogue', ?, "
                       "'2024-01-15T08:00:00+00:00', '2024-06-01T12:30:00.250+00:00')",
                       -1, &pou, nullptr);
    for (int i = 1; i <= 100000; ++i) {
      std::snprintf(buf, sizeof buf, "pou_%06d", i);
      sqlite3_bind_text(pou, 1, buf, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(pou, 2, i % 3 ? "FUNCTION_BLOCK" : "FUNCTION", -1, SQLITE_STATIC);
      sqlite3_bind_int(pou, 3, (i - 1) % 1000 + 1);
      sqlite3_step(pou);
      sqlite3_reset(pou);
    }
    sqlite3_finalize(pou);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    auto pool = vel::service::DatabaseManager::connect(path);
    if (!pool) std::abort();
    svc = vel::service::make_database_service(
        vel::service::DatabaseServiceParameters{vel::service::DatabaseManager::make(std::move(*pool))});
  }
  ~Catalogue() {
    sqlite3_close_v2(raw);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Catalogue& catalogue() {
  static Catalogue c;
  return c;
}

vel::rt::Runtime& runtime() {
  static vel::rt::Runtime r(1);
  return r;
}

// Runs the benchmark loop inside one task, so each iteration is one awaited operation.
template <class F>
void service_loop(benchmark::State& state, F op) {
  std::size_t rows = 0;
  runtime().block_on([&]() -> vel::rt::Task<void> {
    for (auto _ : state) {
      auto r = co_await op();
      if (!r.ok()) std::abort();
      rows = r->size();
      benchmark::DoNotOptimize(r);
    }
  }());
  state.counters["rows"] = static_cast<double>(rows);
}

// The same SQL through sqlite3: prepared once, stepped, every column read as the service would.
void raw_loop(benchmark::State& state, const char* sql, std::function<void(sqlite3_stmt*)> bind) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(catalogue().raw, sql, -1, &st, nullptr) != SQLITE_OK) std::abort();
  std::size_t rows = 0;
  for (auto _ : state) {
    bind(st);
    rows = 0;
    std::size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      int n = sqlite3_column_count(st);
      for (int i = 0; i < n; ++i) {
        if (sqlite3_column_type(st, i) == SQLITE_INTEGER)
          bytes += static_cast<std::size_t>(sqlite3_column_int64(st, i));
        else
          bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, i)) + (sqlite3_column_text(st, i) != nullptr);
      }
    }
    benchmark::DoNotOptimize(bytes);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  state.counters["rows"] = static_cast<double>(rows);
}

constexpr const char* kPouColumns =
    "\"tamro_pou\".\"id\", \"tamro_pou\".\"name\", \"tamro_pou\".\"pou_type\", \"tamro_pou\".\"return_type\", "
    "\"tamro_pou\".\"category_name\", \"tamro_pou\".\"description\", \"tamro_pou\".\"library_id\", "
    "\"tamro_pou\".\"created_at\", \"tamro_pou\".\"updated_at\"";

void BM_Service_GetPou(benchmark::State& state) {
  auto& c = catalogue();
  service_loop(state, [&] { return c.svc->get_pou(50000, std::nullopt); });
}
void BM_Raw_GetPou(benchmark::State& state) {
  static const std::string sql = std::string("SELECT ") + kPouColumns + " FROM \"tamro_pou\" WHERE \"tamro_pou\".\"id\" = ?";
  raw_loop(state, sql.c_str(), [](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, 50000); });
}

// 100 rows: the name matches every POU, the limit takes the first hundred (the raw query is cheap
// here, so this shows the service's own cost per row best).
void BM_Service_SearchPous_Limit100(benchmark::State& state) {
  auto& c = catalogue();
  Json f = Json::parse(R"({"name": "pou_", "limit": 100})");
  service_loop(state, [&] { return c.svc->search_pous(f); });
}
// The same rows as the text an MCP answer carries (escaped for its string), as tools/call takes it.
void BM_Service_SearchPous_Limit100_Escaped(benchmark::State& state) {
  auto& c = catalogue();
  Json f = Json::parse(R"({"name": "pou_", "limit": 100})");
  service_loop(state, [&] { return c.svc->search_pous_escaped(f); });
  state.counters.erase("rows");
}
void BM_Raw_SearchPous_Limit100(benchmark::State& state) {
  static const std::string sql =
      std::string("SELECT ") + kPouColumns + " FROM \"tamro_pou\" WHERE \"tamro_pou\".\"name\" LIKE '%' || ? || '%' LIMIT ?";
  raw_loop(state, sql.c_str(), [](sqlite3_stmt* st) {
    sqlite3_bind_text(st, 1, "pou_", -1, SQLITE_STATIC);
    sqlite3_bind_int64(st, 2, 100);
  });
}

// 100 rows of one library out of 100,000 (a full scan: the schema has no index).
void BM_Service_SearchPous_Library(benchmark::State& state) {
  auto& c = catalogue();
  Json f = Json::parse(R"({"library_id": 7})");
  service_loop(state, [&] { return c.svc->search_pous(f); });
}
void BM_Raw_SearchPous_Library(benchmark::State& state) {
  static const std::string sql =
      std::string("SELECT ") + kPouColumns + " FROM \"tamro_pou\" WHERE \"tamro_pou\".\"library_id\" = ?";
  raw_loop(state, sql.c_str(), [](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, 7); });
}

// The POUs of one library with that library: 100 grouped elements.
void BM_Service_QueryLibraryPou(benchmark::State& state) {
  auto& c = catalogue();
  service_loop(state, [&] { return c.svc->query_library_pou(std::string("lib_0007")); });
}
void BM_Raw_QueryLibraryPou(benchmark::State& state) {
  static const std::string sql =
      "SELECT \"tamro_pou\".\"id\" AS \"A_id\", \"tamro_pou\".\"name\" AS \"A_name\", \"tamro_pou\".\"pou_type\" AS "
      "\"A_pou_type\", \"tamro_pou\".\"return_type\" AS \"A_return_type\", \"tamro_pou\".\"category_name\" AS "
      "\"A_category_name\", \"tamro_pou\".\"description\" AS \"A_description\", \"tamro_pou\".\"library_id\" AS "
      "\"A_library_id\", \"tamro_pou\".\"created_at\" AS \"A_created_at\", \"tamro_pou\".\"updated_at\" AS "
      "\"A_updated_at\", \"tamro_library\".\"id\" AS \"B_id\", \"tamro_library\".\"name\" AS \"B_name\", "
      "\"tamro_library\".\"version\" AS \"B_version\", \"tamro_library\".\"description\" AS \"B_description\", "
      "\"tamro_library\".\"dll\" AS \"B_dll\", \"tamro_library\".\"created_at\" AS \"B_created_at\", "
      "\"tamro_library\".\"updated_at\" AS \"B_updated_at\" FROM \"tamro_pou\" LEFT JOIN \"tamro_library\" ON "
      "\"tamro_pou\".\"library_id\" = \"tamro_library\".\"id\" WHERE \"tamro_library\".\"name\" = ? ORDER BY "
      "\"tamro_pou\".\"id\" ASC";
  raw_loop(state, sql.c_str(), [](sqlite3_stmt* st) { sqlite3_bind_text(st, 1, "lib_0007", -1, SQLITE_STATIC); });
}

BENCHMARK(BM_Service_GetPou)->UseRealTime();
BENCHMARK(BM_Raw_GetPou)->UseRealTime();
BENCHMARK(BM_Service_SearchPous_Limit100)->UseRealTime();
BENCHMARK(BM_Service_SearchPous_Limit100_Escaped)->UseRealTime();
BENCHMARK(BM_Raw_SearchPous_Limit100)->UseRealTime();
BENCHMARK(BM_Service_SearchPous_Library)->UseRealTime();
BENCHMARK(BM_Raw_SearchPous_Library)->UseRealTime();
BENCHMARK(BM_Service_QueryLibraryPou)->UseRealTime();
BENCHMARK(BM_Raw_QueryLibraryPou)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
