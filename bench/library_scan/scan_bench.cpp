// Scanning 1,000 library packages into a fresh catalogue, compared in the same run with only
// reading every entry of the same packages through libarchive (open, walk, decompress, discard).
// Both sides read the same entries: each package's manifest and its three HMI exports.
// The goal: the whole scan within twice the raw read time.
//
// Measured here (8 cores shared with other builds, load 13-24, ext4, medians of 3, five rounds
// side by side): raw read 92-111 ms; the whole scan 190-251 ms (1.9-2.4 times; it was 319-461 ms,
// 3.3-4.3 times, before the packages were decoded directly, read ahead and the catalogue file
// written back during the walk); on tmpfs, without the disk, 77-121 ms against 187-199 before.
// The scan writes 24 MB of exports as blobs and flushes them at its one commit; the flush took
// some 65 ms of the walk before the write-back started during it, about 14 ms since.
//
// Since SQLite's page writes go to the file on a thread of their own during the walk (medians of
// 3-5, rounds side by side with the build before, ext4, raw read 92-137 ms): at load 3-6 the whole
// scan took 105-140 ms (1.0-1.4 times) against 115-187 ms (1.2-1.9 times) before; at load 8-10
// 150-235 ms (1.2-2.3 times) against 158-268 ms (1.6-2.2 times); with the process on one core,
// as under heavy load, 156-215 ms (1.4-2.1 times) against 170-214 ms (1.8-2.2 times).  The walk
// itself takes 70-90 ms at low load, about what reading alone takes; the commit's flush 16-50 ms,
// more when other processes have much unwritten data on the same file system, as the file
// system's journal commit may wait for theirs too.
//
//   build/bench/library_scan_bench [--benchmark_filter=...]
#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "base/log.hpp"
#include "base/runtime.hpp"
#include "database/sqlite.hpp"
#include "library_scan/read_ahead.hpp"
#include "library_scan/scan.hpp"
#include "migration/fixture.hpp"
#include "zip_fixture.hpp"

namespace {

namespace ls = vel::service::library_scan;
using nlohmann::ordered_json;

constexpr int k_packages = 1000;
constexpr int k_exports = 3;

// Builds lib/ once per process: packages of one manifest and three HMI exports of ~8 KiB each,
// deflate (libarchive's writer) for even-numbered packages and zstd for odd ones.
struct Library {
  ls::testing::TempDir dir;
  std::filesystem::path lib = dir / "lib";

  Library() {
    std::filesystem::create_directory(lib);
    for (int p = 0; p < k_packages; ++p) {
      std::string name = "Lib" + std::to_string(p);
      ordered_json widgets = ordered_json::array();
      std::vector<ls::testing::ZipEntry> entries;
      for (int w = 0; w < k_exports; ++w) {
        std::string file = "pages/w" + std::to_string(w);
        widgets.push_back({{"name", name + "_w" + std::to_string(w)}, {"label", "Widget" + std::to_string(w)},
                           {"tooltip", ""}, {"typ", "HmiPage"}, {"children", ordered_json::array()},
                           {"schema", "hmi_page"}, {"version", 1}, {"description", "a widget"},
                           {"filename", file}});
        std::string body;
        for (int i = 0; body.size() < 8192; ++i)
          body += "<rect id=\"r" + std::to_string(i) + "\" x=\"" + std::to_string(i * 7 % 300) + "\"/>\n";
        entries.push_back({file + ".tamro_hmi", body});
      }
      ordered_json m = {{"schema_version", 1}, {"id", "com.example." + name}, {"name", name},
                        {"namespace", "Example"}, {"version", "1.0." + std::to_string(p)},
                        {"kind", "System"}, {"description", "benchmark library"},
                        {"products", ordered_json::array()}, {"programs", ordered_json::array()},
                        {"function_blocks", ordered_json::array()}, {"functions", ordered_json::array()},
                        {"duts", ordered_json::array()}, {"widgets", widgets},
                        {"devices", ordered_json::array()}, {"resources", ordered_json::array()}};
      entries.insert(entries.begin(), {"manifest.json", m.dump()});
      auto path = lib / (name + ".zqv");
      if (p % 2 == 0) {
        ls::testing::write_zip_with_libarchive(path, entries);
      } else {
        for (auto& e : entries) e.method = ls::testing::Method::zstd;
        ls::testing::write_zip(path, entries);
      }
    }
  }
};

Library& library() {
  static Library lib;
  return lib;
}

// state.range(0): 1 adds indexes on the lookup keys, which the catalogue's schema does not have.
void BM_ScanIntoFreshCatalogue(benchmark::State& state) {
  auto& lib = library();
  const bool indexed = state.range(0) != 0;
  vel::rt::Runtime rt(2);
  rt.start();
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string db = (lib.dir / ("system" + std::to_string(n++) + ".db")).string();
    if (!vel::migration::create_database(db).ok()) state.SkipWithError("cannot create the catalogue");
    auto pool = vel::db::Pool::open(db);
    if (!pool) state.SkipWithError("cannot open the catalogue");
    if (indexed) {
      auto conn = (*pool)->acquire();
      (void)(*conn)->exec("CREATE INDEX bench_library_key ON tamro_library(name, version)");
      (void)(*conn)->exec("CREATE INDEX bench_widget_key ON tamro_hmi_widgets(name, widget_name)");
    }
    ls::ScanCounts counts;
    state.ResumeTiming();
    vel::Status s = rt.block_on(ls::scan_zqv_dir_and_upsert(**pool, lib.lib, {}, &counts));
    state.PauseTiming();
    if (!s || counts.ok != k_packages) state.SkipWithError("the scan failed");
    pool->reset();
    std::filesystem::remove(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_packages);
}

void BM_ReadEveryEntryRaw(benchmark::State& state) {
  auto& lib = library();
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(lib.lib)) files.push_back(e.path());
  std::vector<char> buf(64 * 1024);
  for (auto _ : state) {
    std::size_t total = 0;
    for (const auto& f : files) {
      archive* a = archive_read_new();
      archive_read_support_format_zip_seekable(a);
      if (archive_read_open_filename(a, f.c_str(), 64 * 1024) != ARCHIVE_OK) state.SkipWithError("open");
      archive_entry* e = nullptr;
      while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
        for (;;) {
          la_ssize_t n = archive_read_data(a, buf.data(), buf.size());
          if (n <= 0) break;
          total += static_cast<std::size_t>(n);
        }
      }
      archive_read_free(a);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * k_packages);
}

// The scan's reading alone, without the catalogue: each package's manifest, then each HMI export,
// read ahead on a thread of its own as the scan reads them.
void BM_ReadAsTheScanDoes(benchmark::State& state) {
  auto& lib = library();
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(lib.lib)) files.push_back(e.path());
  for (auto _ : state) {
    std::size_t total = 0;
    ls::ReadAhead ahead(files, {});
    for (std::size_t f = 0; f < files.size(); ++f) {
      auto scanned = ahead.next_package();
      if (!scanned) state.SkipWithError("manifest");
      for (std::size_t w = 0; w < scanned->manifest.widgets.size(); ++w) {
        auto bytes = ahead.next_export();
        if (!bytes) state.SkipWithError("entry");
        total += bytes->size();
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * k_packages);
}

BENCHMARK(BM_ReadEveryEntryRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAsTheScanDoes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanIntoFreshCatalogue)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
