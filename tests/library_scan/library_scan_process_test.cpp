// The service program with packages in lib/ beside it: start-up registers the good ones, logs the
// bad ones (a FIFO among them) and still serves MCP over stdio.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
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

}  // namespace
}  // namespace vel::testing
