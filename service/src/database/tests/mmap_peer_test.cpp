// The pool's connections read through a memory mapping of the catalogue while another program
// (the sqlite3 shell) grows the file and shrinks it again with VACUUM over and over: every read
// sees one whole committed state, and none touches a page past the end of the shrunken file.
#include <gtest/gtest.h>
#include <stdio.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "database/manager.hpp"
#include "services/database/tests/test_db.hpp"

namespace vel::test {
namespace {

using service::DatabaseManager;

TEST(DatabaseMapping, ReadsStaySoundWhileAnotherProgramGrowsAndVacuumsTheFile) {
  TestDb db;
  db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL)");
  db.exec("INSERT INTO t (id, v) VALUES (1, 'first')");
  auto pool = DatabaseManager::connect(db.path());
  ASSERT_TRUE(pool.ok()) << pool.error().text();
  auto lease = (*pool)->acquire();
  ASSERT_TRUE(lease.ok());

  // Each round: about 4 MiB of rows added in one transaction, then removed and the file shrunk.
  std::string script = ".timeout 20000\n";
  for (int round = 0; round < 12; ++round)
    script +=
        "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 4001) "
        "INSERT INTO t (id, v) SELECT i, printf('%.1000c', 'x') FROM n;\n"
        ".shell sleep 0.05\n"  // time enough to read the big file
        "DELETE FROM t WHERE id > 1;\nVACUUM;\n";
  const std::string command = "sqlite3 -bail '" + db.path() + "' > /dev/null";
  FILE* shell = ::popen(command.c_str(), "w");
  ASSERT_NE(shell, nullptr);
  // The script fits in the pipe's buffer, so writing it returns at once: the shell is done only
  // when it has exited.
  std::atomic<bool> done = false;
  int shell_status = -1;
  std::thread writer([&] {
    ::fputs(script.c_str(), shell);
    shell_status = ::pclose(shell);
    done = true;
  });

  std::set<std::string> seen;
  std::vector<std::string> faults;
  // Until the shell is done and a little after, so the last states are read too.
  for (int after = 0; after < 20; after += done ? 1 : 0) {
    auto st = (*lease)->prepare("SELECT count(*) || ':' || sum(length(v)) FROM t");
    ASSERT_TRUE(st.ok());
    auto row = st->step();
    if (row.ok() && *row) {
      seen.insert(std::string(st->column_text(0)));
    } else if (!row.ok() && row.error().text().find("locked") == std::string::npos) {
      faults.push_back(row.error().text());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  writer.join();
  EXPECT_EQ(shell_status, 0);

  EXPECT_TRUE(faults.empty()) << faults.front();
  const std::set<std::string> states = {"1:5", "4001:4000005"};
  for (const auto& s : seen) EXPECT_TRUE(states.count(s)) << s;
  EXPECT_TRUE(seen.count("4001:4000005"));
  auto check = (*lease)->prepare("PRAGMA integrity_check");
  ASSERT_TRUE(check.ok() && *check->step());
  EXPECT_EQ(check->column_text(0), "ok");
}

}  // namespace
}  // namespace vel::test
