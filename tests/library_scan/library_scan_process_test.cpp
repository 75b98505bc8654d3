// The service program with packages in lib/ beside it: start-up registers the good ones, logs the
// bad ones (a FIFO among them) and still serves MCP over stdio.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>
#include <nlohmann/json.hpp>

#include "process.hpp"
#include "zip_fixture.hpp"

namespace vel::testing {
namespace {

namespace fs = std::filesystem;
namespace zip = vel::service::library_scan::testing;

constexpr const char* kInitialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26",)"
    R"("capabilities":{},"clientInfo":{"name":"scan-test","version":"1"}}})"
    "\n";

std::string manifest(const std::string& name) {
  nlohmann::ordered_json item = {{"name", name + "_w"}, {"label", name + " page"}, {"tooltip", ""},
                                 {"typ", "HmiPage"}, {"children", nlohmann::ordered_json::array()},
                                 {"schema", "hmi_page"}, {"version", 1}, {"description", ""},
                                 {"filename", "pages/main"}};
  nlohmann::ordered_json m = {{"schema_version", 1}, {"id", "com.example." + name}, {"name", name},
                              {"namespace", "Example"}, {"version", "1.0"}, {"kind", "System"}};
  m["products"] = nlohmann::ordered_json::array();
  for (const char* l : {"programs", "function_blocks", "functions", "duts", "devices", "resources"})
    m[l] = nlohmann::ordered_json::array();
  m["widgets"] = nlohmann::ordered_json::array({item});
  return m.dump();
}

// Rows of a one-column query, as text.
std::vector<std::string> column(const fs::path& db, const char* sql) {
  sqlite3* h = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        const void* p = sqlite3_column_blob(st, 0);
        out.emplace_back(static_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return out;
}

TEST(LibraryScanProcessTest, StartUpRegistersPackagesAndNeverStopsOnBadOnes) {
  TempDir dir;
  fs::path exe = install_copy(VELMARIS_PATH, dir.path());
  const fs::path db = dir / "system.db";
  ASSERT_EQ(std::system((std::string(DBINIT_PATH) + " '" + db.string() + "'").c_str()), 0);
  const fs::path lib = dir / "lib";
  fs::create_directory(lib);
  const std::string page("\x00\x01<svg/>\xff", 10);
  zip::write_zip_with_libarchive(lib / "good.zqv", {{"manifest.json", manifest("Good")}, {"pages/main.tamro_hmi", page}});
  zip::write_zip(lib / "zstd.zqv", {{"manifest.json", manifest("Zstd"), zip::Method::zstd},
                                    {"pages/main.tamro_hmi", page, zip::Method::zstd}});
  zip::write_file(lib / "text.zqv", "not a package");
  ASSERT_EQ(::mkfifo((lib / "pipe.zqv").c_str(), 0600), 0);
  const fs::path error_log = dir / "observe-errors.log";

  Process p({.exe = exe, .args = {}, .env = {{"OBSERVE_ERROR_LOG", error_log.string()}}, .cwd = dir.path()});
  // The servers start only after the scan: an answer on stdio means the scan is over.
  ASSERT_TRUE(p.write_stdin(kInitialize));
  auto line = p.read_line(20s);
  ASSERT_TRUE(line.has_value()) << p.err();
  EXPECT_NE(line->find("\"id\":1"), std::string::npos) << *line;

  EXPECT_EQ(column(db, "SELECT name FROM tamro_library ORDER BY name"), (std::vector<std::string>{"Good", "Zstd"}));
  EXPECT_EQ(column(db, "SELECT pb_def FROM tamro_hmi_widgets WHERE name = 'Good page'"),
            (std::vector<std::string>{page}));
  EXPECT_EQ(column(db, "SELECT pb_def FROM tamro_hmi_widgets WHERE name = 'Zstd page'"),
            (std::vector<std::string>{page}));

  // The error log file is written by a background writer: wait for both lines, bounded.
  const std::string text_line = "解析 .zqv 失败 path=" + (lib / "text.zqv").string();
  const std::string pipe_line = "解析 .zqv 失败 path=" + (lib / "pipe.zqv").string();
  std::string log;
  for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(20ms)) {
    log = fs::exists(error_log) ? read_file(error_log) : "";
    if (log.find(text_line) != std::string::npos && log.find(pipe_line) != std::string::npos) break;
  }
  EXPECT_NE(log.find("解析 .zqv 失败 path=" + (lib / "text.zqv").string() + " error=无法作为 zip 打开 zqv 文件: " +
                     (lib / "text.zqv").string()),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("解析 .zqv 失败 path=" + (lib / "pipe.zqv").string() + " error=无法打开 zqv 文件: " +
                     (lib / "pipe.zqv").string()),
            std::string::npos)
      << log;
  p.close_stdin();
  p.signal(SIGTERM);
  EXPECT_TRUE(p.wait(15s).has_value());
}

// The catalogue as another program finds it: opened for writing, so that a journal left by a
// writer that died is rolled back, then checked whole.  Its library names, or nothing when the file
// is not sound.
std::optional<std::vector<std::string>> recovered_names(const fs::path& db) {
  sqlite3* h = nullptr;
  std::optional<std::vector<std::string>> names;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    bool sound = false;
    if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      sound = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    if (sound) names = column(db, "SELECT name FROM tamro_library ORDER BY name");
  }
  sqlite3_close(h);
  return names;
}

// A catalogue that holds a few packages, and a library beside it with many more, large enough
// that scanning them takes a while.
struct BigLibrary {
  TempDir dir;
  fs::path exe = install_copy(VELMARIS_PATH, dir.path());
  fs::path db = dir / "system.db";
  fs::path before = dir / "before.db";
  std::vector<std::string> names_before, names_after;

  static std::string page(int i) {
    std::string bytes(48u << 10, '\0');
    std::uint32_t x = 2463534242u + static_cast<std::uint32_t>(i);
    for (char& c : bytes) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      c = static_cast<char>(x);
    }
    return bytes;
  }
  void add(const std::string& name, int i, std::vector<std::string>& names) {
    zip::write_zip(dir / "lib" / (name + ".zqv"),
                   {{"manifest.json", manifest(name), zip::Method::store},
                    {"pages/main.tamro_hmi", page(i), zip::Method::store}});
    names.push_back(name);
  }

  BigLibrary() {
    EXPECT_EQ(std::system((std::string(DBINIT_PATH) + " '" + db.string() + "'").c_str()), 0);
    fs::create_directory(dir / "lib");
    for (int i = 0; i < 5; ++i) add("Base" + std::to_string(i), i, names_before);
    {
      Process p({.exe = exe, .args = {}, .env = {}, .cwd = dir.path()});
      EXPECT_TRUE(p.write_stdin(kInitialize));
      EXPECT_TRUE(p.read_line(60s).has_value()) << p.err();
      p.close_stdin();
      p.signal(SIGTERM);
      EXPECT_TRUE(p.wait(15s).has_value());
    }
    fs::copy_file(db, before);
    names_after = names_before;
    for (int i = 0; i < 500; ++i) add("Pkg" + std::to_string(1000 + i), 100 + i, names_after);
    std::sort(names_before.begin(), names_before.end());
    std::sort(names_after.begin(), names_after.end());
    EXPECT_EQ(recovered_names(db), names_before);
  }

  // The catalogue back as it was before the big scan.
  void reset() {
    fs::remove(fs::path(db.string() + "-journal"));
    fs::copy_file(before, db, fs::copy_options::overwrite_existing);
  }
};

// The service killed, or stopped by a signal it handles, at points of its scan's transaction:
// whoever opens the catalogue next finds a sound file that holds either none of the scan's
// packages or all of them, and the service's next start scans them all.
TEST(LibraryScanProcessTest, AScanKilledMidwayLeavesTheCatalogueAsBeforeOrAfter) {
  BigLibrary lib;
  const fs::path journal = lib.db.string() + "-journal";
  int killed_in_transaction = 0;
  struct Case {
    int signal;
    int delay_ms;  // from the moment the scan's journal appears; -1: at once after the start
  };
  for (Case c : {Case{SIGKILL, -1}, Case{SIGKILL, 0}, Case{SIGKILL, 5}, Case{SIGKILL, 30}, Case{SIGKILL, 100},
                 Case{SIGKILL, 250}, Case{SIGINT, 5}, Case{SIGTERM, 30}}) {
    SCOPED_TRACE(::testing::Message() << "signal " << c.signal << " after " << c.delay_ms << " ms");
    lib.reset();
    {
      Process p({.exe = lib.exe, .args = {}, .env = {}, .cwd = lib.dir.path()});
      if (c.delay_ms >= 0) {
        for (auto end = std::chrono::steady_clock::now() + 30s;
             !fs::exists(journal) && p.running() && std::chrono::steady_clock::now() < end;)
          std::this_thread::sleep_for(200us);
        std::this_thread::sleep_for(std::chrono::milliseconds(c.delay_ms));
      }
      p.signal(c.signal);
      const auto status = p.wait(30s);
      ASSERT_TRUE(status.has_value());
      if (c.signal == SIGKILL) {
        EXPECT_EQ(status, 128 + SIGKILL);
      }
    }
    if (fs::exists(journal) && fs::file_size(journal) > 0) ++killed_in_transaction;
    auto names = recovered_names(lib.db);
    ASSERT_TRUE(names.has_value());
    EXPECT_TRUE(*names == lib.names_before || *names == lib.names_after) << names->size() << " packages";
  }
  EXPECT_GT(killed_in_transaction, 0);

  // After the last kill, the next start finds the catalogue sound and scans everything.
  Process p({.exe = lib.exe, .args = {}, .env = {}, .cwd = lib.dir.path()});
  ASSERT_TRUE(p.write_stdin(kInitialize));
  ASSERT_TRUE(p.read_line(60s).has_value()) << p.err();
  EXPECT_EQ(recovered_names(lib.db), lib.names_after);
  p.close_stdin();
  p.signal(SIGTERM);
  EXPECT_TRUE(p.wait(15s).has_value());
}

// Another program reading the catalogue while the service scans (its own connections, without the
// service's layer) sees a sound file with either none of the scan's packages or all of them, and
// never a widget without its library.
TEST(LibraryScanProcessTest, AReaderDuringTheScanSeesTheCatalogueBeforeOrAfter) {
  BigLibrary lib;
  std::atomic<bool> done = false;
  std::set<std::size_t> seen;  // library counts read
  std::vector<std::string> faults;
  std::thread reader([&] {
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(lib.db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      faults.push_back("open");
      return;
    }
    sqlite3_busy_timeout(h, 0);
    const char* sql =
        "SELECT (SELECT count(*) FROM tamro_library), (SELECT count(*) FROM tamro_hmi_widgets), "
        "(SELECT sum(length(pb_def)) FROM tamro_hmi_widgets)";
    for (int round = 0; !done; ++round) {
      if (sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) break;
      sqlite3_stmt* st = nullptr;
      int rc = sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
      if (rc == SQLITE_OK) rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) {
        const auto libraries = static_cast<std::size_t>(sqlite3_column_int64(st, 0));
        const auto widgets = static_cast<std::size_t>(sqlite3_column_int64(st, 1));
        seen.insert(libraries);
        if (widgets != libraries || sqlite3_column_int64(st, 2) != static_cast<sqlite3_int64>(libraries) * (48 << 10))
          faults.push_back("libraries " + std::to_string(libraries) + " widgets " + std::to_string(widgets));
      } else if (rc != SQLITE_BUSY) {
        faults.push_back(sqlite3_errmsg(h));
      }
      sqlite3_finalize(st);
      if (rc == SQLITE_ROW && round % 8 == 0) {
        rc = sqlite3_prepare_v2(h, "PRAGMA quick_check", -1, &st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        if (rc == SQLITE_ROW && std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) != "ok")
          faults.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        else if (rc != SQLITE_ROW && rc != SQLITE_BUSY)
          faults.push_back(sqlite3_errmsg(h));
        sqlite3_finalize(st);
      }
      sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
      std::this_thread::sleep_for(1ms);
    }
    sqlite3_close(h);
  });
  Process p({.exe = lib.exe, .args = {}, .env = {}, .cwd = lib.dir.path()});
  EXPECT_TRUE(p.write_stdin(kInitialize));
  EXPECT_TRUE(p.read_line(60s).has_value()) << p.err();
  std::this_thread::sleep_for(50ms);
  done = true;
  reader.join();
  p.close_stdin();
  p.signal(SIGTERM);
  EXPECT_TRUE(p.wait(15s).has_value());

  EXPECT_TRUE(faults.empty()) << faults.front();
  for (std::size_t n : seen) EXPECT_TRUE(n == lib.names_before.size() || n == lib.names_after.size()) << n;
  EXPECT_TRUE(seen.count(lib.names_after.size()));
  EXPECT_EQ(recovered_names(lib.db), lib.names_after);
}

}  // namespace
}  // namespace vel::testing
