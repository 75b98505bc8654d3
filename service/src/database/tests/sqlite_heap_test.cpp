// What SQLite holds is in what the heap holds: a sort of many rows, and its page cache, count
// while they are held and go off when they are freed, in no thread's own figure.
#include <gtest/gtest.h>

#include "base/heap.hpp"
#include "database/sqlite.hpp"
#include "test_support.hpp"

namespace vel::db {
namespace {

using telemetry::testing::TempDir;

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(SqliteHeap, TheSortersRowsAndThePageCacheAreInTheHeapUntilFreed) {
  TempDir dir;
  auto conn = Connection::open((dir.path / "sort.db").string(), OpenOptions{.create = true});
  ASSERT_TRUE(conn.ok());
  Connection& c = **conn;
  ASSERT_TRUE(c.exec("PRAGMA cache_size = -65536").ok());  // 64 MiB of page cache at most
  ASSERT_TRUE(c.exec("CREATE TABLE t(v TEXT)").ok());
  ASSERT_TRUE(c.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                     "INSERT INTO t SELECT printf('%.200c', i) || i FROM n")
                  .ok());

  const std::size_t before = rt::heap_in_use();
  const std::int64_t thread_before = rt::thread_heap();
  {
    auto st = c.prepare("SELECT v FROM t ORDER BY random()");
    ASSERT_TRUE(st.ok());
    auto row = st->step();  // the whole table is sorted before the first row
    ASSERT_TRUE(row.ok());
    ASSERT_TRUE(*row);
    const std::size_t during = rt::heap_in_use();
    EXPECT_GE(during, before + 15 * kMiB) << "100,000 rows of 200 bytes are in the sorter";
    EXPECT_LT(rt::thread_heap() - thread_before, static_cast<std::int64_t>(kMiB))
        << "SQLite's blocks are no thread's own";
  }
  const std::size_t after_sort = rt::heap_in_use();
  EXPECT_LT(after_sort, before + 4 * kMiB) << "the sorter's blocks are freed with its statement";
  conn->reset();
  EXPECT_LT(rt::heap_in_use() + 10 * kMiB, after_sort) << "the page cache went with its connection";
}

}  // namespace
}  // namespace vel::db
