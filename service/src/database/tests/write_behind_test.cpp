// Writing a database's pages behind on a real file: with a cache small enough that SQLite writes
// and reads back pages in the middle of its transaction, what it reads, commits and rolls back is
// exactly what it would be without the layer, and a failing write fails the transaction.
#include "database/write_behind.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>

#include "database/sqlite.hpp"

namespace vel::db {
namespace {

class WriteBehindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vel-wb-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = (dir_ / "t.db").string();
    auto c = open();
    ASSERT_TRUE(c->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, b BLOB NOT NULL)").ok());
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::unique_ptr<Connection> open(std::int64_t mmap_bytes = 0) {
    OpenOptions o;
    o.create = true;
    o.mmap_bytes = mmap_bytes;
    auto c = Connection::open(path_, o);
    EXPECT_TRUE(c.ok());
    return std::move(*c);
  }

  // A connection whose cache holds a few pages only, inside a transaction written behind.
  std::unique_ptr<Connection> writing(std::int64_t mmap_bytes = 0) {
    auto c = open(mmap_bytes);
    EXPECT_TRUE(c->exec("PRAGMA cache_size = 8").ok());
    EXPECT_TRUE(c->exec("BEGIN").ok());
    EXPECT_EQ(set_write_behind(c->raw(), true), SQLITE_OK);
    return c;
  }

  // Row `id`'s bytes: a few pages' worth, different for every id and `round`.
  static std::vector<std::uint8_t> blob(int id, int round = 0) {
    std::vector<std::uint8_t> b(10000 + static_cast<std::size_t>(id % 7) * 1000);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 31 + id * 17 + round * 101);
    return b;
  }

  static Status insert(Connection& c, int id, int round = 0) {
    auto st = c.cached("INSERT OR REPLACE INTO t (id, b) VALUES (?, ?)");
    if (!st) return std::move(st).error();
    (*st)->bind_int(1, id);
    auto b = blob(id, round);
    (*st)->bind_blob(2, b);
    return (*st)->run();
  }

  // Every row of the table, checked against blob(id, round) for ids 0..n-1 in order.
  static void expect_rows(Connection& c, int n, int round = 0) {
    auto st = c.prepare("SELECT id, b FROM t ORDER BY id");
    ASSERT_TRUE(st.ok());
    int id = 0;
    for (;; ++id) {
      auto more = st->step();
      ASSERT_TRUE(more.ok()) << more.error().text();
      if (!*more) break;
      ASSERT_EQ(st->column_int(0), id);
      auto b = st->column_blob(1);
      ASSERT_TRUE(std::vector<std::uint8_t>(b.begin(), b.end()) == blob(id, round)) << "row " << id;
    }
    EXPECT_EQ(id, n);
    auto check = c.prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.ok() && *check->step());
    EXPECT_EQ(check->column_text(0), "ok");
  }

  std::filesystem::path dir_;
  std::string path_;
};

// Pages read back by read calls, or through a memory mapping of the file.
TEST_F(WriteBehindTest, PagesAreReadBackAndCommittedAsWritten) {
  for (std::int64_t mmap_bytes : {std::int64_t{0}, std::int64_t{64} << 20}) {
    SCOPED_TRACE(mmap_bytes);
    auto c = writing(mmap_bytes);
    ASSERT_TRUE(c->exec("DELETE FROM t").ok());
    for (int id = 0; id < 300; ++id) ASSERT_TRUE(insert(*c, id).ok());
    // Read inside the transaction: most pages have left the cache and are read back from the file.
    expect_rows(*c, 300);
    ASSERT_TRUE(c->exec("COMMIT").ok());
    EXPECT_EQ(set_write_behind(c->raw(), false), SQLITE_OK);
    // Another connection sees the committed file.
    expect_rows(*open(mmap_bytes), 300);
  }
}

TEST_F(WriteBehindTest, RollbackAndCloseLeaveTheFileAsItWas) {
  {
    auto c = open();
    for (int id = 0; id < 50; ++id) ASSERT_TRUE(insert(*c, id).ok());
  }
  {
    auto c = writing();
    for (int id = 0; id < 200; ++id) ASSERT_TRUE(insert(*c, id, 1).ok());  // rewrites the first 50
    ASSERT_TRUE(c->exec("ROLLBACK").ok());
    expect_rows(*c, 50);
    // A second transaction, left open when the connection closes with writing behind on.
    ASSERT_TRUE(c->exec("BEGIN").ok());
    for (int id = 0; id < 200; ++id) ASSERT_TRUE(insert(*c, id, 2).ok());
  }
  expect_rows(*open(), 50);
}

// A write that fails (the file may not grow past a limit) fails a later statement or the commit
// instead of being lost, and the file keeps what was committed before.
TEST_F(WriteBehindTest, AFailedWriteFailsTheTransaction) {
  {
    auto c = open();
    for (int id = 0; id < 10; ++id) ASSERT_TRUE(insert(*c, id).ok());
  }
  const auto size = std::filesystem::file_size(path_);
  struct Limit {
    rlimit old{};
    void (*old_handler)(int) = nullptr;
    explicit Limit(rlim_t max) {
      ::getrlimit(RLIMIT_FSIZE, &old);
      old_handler = ::signal(SIGXFSZ, SIG_IGN);
      rlimit lower = old;
      lower.rlim_cur = max;
      ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~Limit() {
      ::setrlimit(RLIMIT_FSIZE, &old);
      ::signal(SIGXFSZ, old_handler);
    }
  };
  bool failed = false;
  {
    Limit limit(size + (256u << 10));
    auto c = writing();
    for (int id = 10; id < 200 && !failed; ++id) failed = !insert(*c, id).ok();
    if (!failed) failed = !c->exec("COMMIT").ok();
    if (!sqlite3_get_autocommit(c->raw())) (void)c->exec("ROLLBACK");
    (void)set_write_behind(c->raw(), false);
  }
  EXPECT_TRUE(failed);
  expect_rows(*open(), 10);
}

// The default VFS's write calls, replaced so that one write to a chosen file fails once, as a
// full disk that gets room again would; every other write is made.
class FailOneWrite {
 public:
  FailOneWrite(const std::string& path, int nth) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    ino_ = st.st_ino;
    countdown_ = nth;
    vfs_ = sqlite3_vfs_find(nullptr);
    write_ = reinterpret_cast<Write>(vfs_->xGetSystemCall(vfs_, "write"));
    pwrite_ = reinterpret_cast<PWrite>(vfs_->xGetSystemCall(vfs_, "pwrite"));
    pwrite64_ = reinterpret_cast<PWrite>(vfs_->xGetSystemCall(vfs_, "pwrite64"));
    vfs_->xSetSystemCall(vfs_, "write", reinterpret_cast<sqlite3_syscall_ptr>(&fake_write));
    vfs_->xSetSystemCall(vfs_, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&fake_pwrite));
    vfs_->xSetSystemCall(vfs_, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&fake_pwrite64));
  }
  ~FailOneWrite() {
    for (const char* n : {"write", "pwrite", "pwrite64"}) vfs_->xSetSystemCall(vfs_, n, nullptr);
  }
  FailOneWrite(const FailOneWrite&) = delete;
  FailOneWrite& operator=(const FailOneWrite&) = delete;

  bool failed() const { return countdown_.load() < 0; }

 private:
  using Write = ssize_t (*)(int, const void*, size_t);
  using PWrite = ssize_t (*)(int, const void*, size_t, off_t);

  static bool fail_now(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_ino != ino_) return false;
    if (countdown_.fetch_sub(1) != 0) return false;
    errno = ENOSPC;
    return true;
  }
  static ssize_t fake_write(int fd, const void* p, size_t n) { return fail_now(fd) ? -1 : write_(fd, p, n); }
  static ssize_t fake_pwrite(int fd, const void* p, size_t n, off_t o) {
    return fail_now(fd) ? -1 : pwrite_(fd, p, n, o);
  }
  static ssize_t fake_pwrite64(int fd, const void* p, size_t n, off_t o) {
    return fail_now(fd) ? -1 : pwrite64_(fd, p, n, o);
  }

  static inline ino_t ino_ = 0;
  static inline std::atomic<int> countdown_ = 0;
  static inline Write write_ = nullptr;
  static inline PWrite pwrite_ = nullptr;
  static inline PWrite pwrite64_ = nullptr;
  sqlite3_vfs* vfs_ = nullptr;
};

// One write of the database file fails and the ones after it succeed: the transaction still
// fails, whichever operation comes after the failed write (a size hint the pager does not check,
// a read through the mapping, a sync), and the file keeps what was committed before.
TEST_F(WriteBehindTest, AWriteThatFailsOnceStillFailsTheTransaction) {
  for (std::int64_t mmap_bytes : {std::int64_t{0}, std::int64_t{64} << 20}) {
    for (int nth : {0, 3, 20}) {
      SCOPED_TRACE(testing::Message() << "mmap " << mmap_bytes << " write " << nth);
      {  // a fresh file each time
        std::filesystem::remove(path_);
        auto c = open();
        ASSERT_TRUE(c->exec("CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, b BLOB NOT NULL)").ok());
        for (int id = 0; id < 10; ++id) ASSERT_TRUE(insert(*c, id).ok());
      }
      bool failed = false;
      {
        auto c = writing(mmap_bytes);
        FailOneWrite fail(path_, nth);
        for (int id = 10; id < 300 && !failed; ++id) failed = !insert(*c, id).ok();
        if (!failed) failed = !c->exec("COMMIT").ok();
        EXPECT_TRUE(fail.failed());
        if (!sqlite3_get_autocommit(c->raw())) (void)c->exec("ROLLBACK");
        (void)set_write_behind(c->raw(), false);
      }
      EXPECT_TRUE(failed);
      expect_rows(*open(), 10);
    }
  }
}

// Writing behind is refused where a commit would not wait for it: in WAL mode and with
// synchronous off.  The transaction then writes in place and commits as usual.
TEST_F(WriteBehindTest, OnlyACommitThatSyncsTheFileIsWrittenBehind) {
  struct Case {
    const char* journal_mode;
    const char* synchronous;
    int expected;
  };
  for (Case c : {Case{"DELETE", "FULL", SQLITE_OK}, Case{"TRUNCATE", "NORMAL", SQLITE_OK},
                 Case{"PERSIST", "EXTRA", SQLITE_OK}, Case{"DELETE", "OFF", SQLITE_MISUSE},
                 Case{"WAL", "NORMAL", SQLITE_MISUSE}, Case{"WAL", "OFF", SQLITE_MISUSE}}) {
    SCOPED_TRACE(testing::Message() << c.journal_mode << " " << c.synchronous);
    auto w = open();
    ASSERT_TRUE(w->exec(std::string("PRAGMA journal_mode = ") + c.journal_mode).ok());
    ASSERT_TRUE(w->exec(std::string("PRAGMA synchronous = ") + c.synchronous).ok());
    ASSERT_TRUE(w->exec("PRAGMA cache_size = 8").ok());
    ASSERT_TRUE(w->exec("BEGIN").ok());
    EXPECT_EQ(set_write_behind(w->raw(), true), c.expected);
    ASSERT_TRUE(w->exec("DELETE FROM t").ok());
    for (int id = 0; id < 100; ++id) ASSERT_TRUE(insert(*w, id).ok());
    ASSERT_TRUE(w->exec("COMMIT").ok());
    EXPECT_EQ(set_write_behind(w->raw(), false), SQLITE_OK);
    expect_rows(*open(), 100);
    ASSERT_TRUE(w->exec("PRAGMA journal_mode = DELETE").ok());
  }
}

TEST(WriteBehind, AConnectionThroughAnotherVfsDoesNotKnowTheRequest) {
  sqlite3* plain = nullptr;
  ASSERT_EQ(sqlite3_open_v2(":memory:", &plain, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(set_write_behind(plain, true), SQLITE_NOTFOUND);
  sqlite3_close(plain);
}

}  // namespace
}  // namespace vel::db
