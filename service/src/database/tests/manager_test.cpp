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

}  // namespace
}  // namespace vel::test
