// SQLite's own error log reaches the service's error log file through the logging facade, under
// the target "sqlite3".  Installs the process-wide log routing: ctest runs each test in its own
// process.
#include <gtest/gtest.h>

#include "database/sqlite.hpp"
#include "fake_collector.hpp"
#include "migration/fixture.hpp"
#include "telemetry/service.hpp"
#include "test_support.hpp"

namespace vel::db {
namespace {

using namespace std::chrono_literals;
using telemetry::testing::FakeCollector;
using telemetry::testing::read_all;
using telemetry::testing::ScopedEnv;
using telemetry::testing::TempDir;

TEST(SqliteErrorLog, AFailedStatementReachesTheErrorLogFile) {
  TempDir dir;
  ScopedEnv error_log("OBSERVE_ERROR_LOG", (dir.path / "observe-errors.log").string());
  FakeCollector collector;
  rt::Runtime runtime(2);
  auto svc = telemetry::make_service();
  ASSERT_TRUE(runtime.block_on(svc->init_with_endpoint("velmaris", collector.url("/api/default"))));

  const auto path = (dir.path / "system.db").string();
  ASSERT_TRUE(migration::create_database(path).ok());
  auto conn = Connection::open(path, OpenOptions{});
  ASSERT_TRUE(conn.ok());
  auto st = (*conn)->prepare("SELECT name FROM missing_table");
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().text(), "no such table: missing_table");
  runtime.block_on(svc->final_flush(2s));

  const auto file = read_all(dir.path / "observe-errors.log");
  EXPECT_NE(file.find(" ERROR sqlite3: (1) no such table: missing_table in \"SELECT name FROM missing_table\""),
            std::string::npos)
      << file;
}

}  // namespace
}  // namespace vel::db
