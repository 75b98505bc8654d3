// The connection manager and the pool: opened by path, never created, probed at connect.
#include <gtest/gtest.h>

#include <fstream>

#include "database/manager.hpp"
#include "services/database/tests/test_db.hpp"

namespace vel::test {
namespace {

using service::DatabaseManager;

TEST(DatabaseManager, MissingFileFailsAndIsNotCreated) {
  TestDb db;
  auto missing = (db.dir() / "absent.db").string();
  auto r = DatabaseManager::connect(missing);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().text().find("unable to open"), std::string::npos) << r.error().text();
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(DatabaseManager, FileThatIsNotADatabaseFailsAtConnect) {
  TestDb db;
  auto junk = (db.dir() / "junk.db").string();
  std::ofstream(junk) << "this is certainly not an SQLite database file, just some text that is long enough";
  auto r = DatabaseManager::connect(junk);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().text().find("not a database"), std::string::npos) << r.error().text();
}

TEST(DatabaseManager, PathsAreFilesNeverUrisOrMemory) {
  TestDb db;
  // A relative name beginning with "file:" or ":memory:" names a file in the working directory,
  // which does not exist: both must fail rather than open something else.
  for (const char* name : {"file:nothing-here.db?mode=memory", ":memory:"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(DatabaseManager::connect(name).ok());
  }
}

TEST(DatabaseManager, HandlesShareOnePoolThatLivesWhileAnyHandleDoes) {
  TestDb db;
  auto pool = DatabaseManager::connect(db.path());
  ASSERT_TRUE(pool.ok()) << pool.error().text();
  std::weak_ptr<db::Pool> weak = *pool;
  service::ConnectionHandle kept;
  {
    auto manager = DatabaseManager::make(std::move(*pool));
    auto a = manager.get_connection();
    auto b = manager.get_connection();
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a.use_count(), 3);
    kept = a;
    auto test_manager = DatabaseManager::new_for_test(kept);
    EXPECT_EQ(test_manager.get_connection().get(), a.get());
  }
  EXPECT_FALSE(weak.expired());
  {
    auto lease = kept->acquire();
    ASSERT_TRUE(lease.ok());
    EXPECT_TRUE((*lease)->exec("SELECT 1").ok());
  }
  kept.reset();
  EXPECT_TRUE(weak.expired());
}

TEST(DatabaseManager, ServiceHandsOutTheConnectionItHolds) {
  TestDb db(true);
  auto svc = db.service();
  auto c = run(svc->get_connection());
  ASSERT_TRUE(c.ok());
  auto lease = (*c)->acquire();
  ASSERT_TRUE(lease.ok());
  auto st = (*lease)->prepare("SELECT count(*) FROM tamro_library");
  ASSERT_TRUE(st.ok());
  ASSERT_TRUE(st->step().value());
  EXPECT_EQ(st->column_int(0), 3);
}

// The pool's connections read through a memory mapping of the file; what another connection
// commits, including growing the file and shrinking it again, is seen by the very next read.
TEST(DatabaseManager, ReadsSeeEveryCommitOfAnotherWriterAsTheFileGrowsAndShrinks) {
  TestDb db;
  auto pool = DatabaseManager::connect(db.path());
  ASSERT_TRUE(pool.ok()) << pool.error().text();
  auto lease = (*pool)->acquire();
  ASSERT_TRUE(lease.ok());
  auto read = [&](const std::string& sql) -> std::string {
    auto st = (*lease)->prepare(sql);
    EXPECT_TRUE(st.ok());
    if (!st.ok() || !st->step().value()) return "<no row>";
    return std::string(st->column_text(0));
  };
  EXPECT_NE(read("PRAGMA mmap_size"), "0");
  db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
  db.exec("INSERT INTO t (id, v) VALUES (1, 'first')");
  EXPECT_EQ(read("SELECT v FROM t WHERE id = 1"), "first");

  struct Step {
    const char* sql;
    const char* query;
    const char* expected;
  };
  const Step steps[] = {
      {"UPDATE t SET v = 'second' WHERE id = 1", "SELECT v FROM t WHERE id = 1", "second"},
      // About 4 MiB of new pages, past what the first read mapped.
      {"WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 4001) "
       "INSERT INTO t (id, v) SELECT i, printf('%.1000c', 'x') FROM n",
       "SELECT (SELECT count(*) FROM t) || ':' || length(v) FROM t WHERE id = 4001", "4001:1000"},
      {"UPDATE t SET v = 'third' WHERE id = 4000", "SELECT v FROM t WHERE id = 4000", "third"},
      // The file shrinks back to a few pages under the mapping.
      {"DELETE FROM t WHERE id > 1; VACUUM", "SELECT count(*) || ':' || max(id) FROM t", "1:1"},
      {"INSERT INTO t (id, v) VALUES (7, 'after')", "SELECT group_concat(v, ',') FROM t", "second,after"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.sql);
    db.exec(s.sql);
    EXPECT_EQ(read(s.query), s.expected);
  }
}

}  // namespace
}  // namespace vel::test
