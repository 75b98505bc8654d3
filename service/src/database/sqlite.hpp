// A thin RAII layer over the SQLite C API: connections, statements and a connection pool.
//
// Outside text reaches SQL only through `Statement::bind`; the SQL text itself is always built by
// this program from fixed table and column names.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.hpp"

namespace vel::db {

// How a connection is opened.
struct OpenOptions {
  bool create = false;     // SQLITE_OPEN_CREATE: only the developer tool and test fixtures set it
  bool read_only = false;  // SQLITE_OPEN_READONLY instead of READWRITE
  int busy_timeout_ms = 5000;
  // Bytes of the file that reads may take from a memory mapping (PRAGMA mmap_size) instead of a
  // read call each; 0 keeps plain reads.  Writes still go through the file.
  std::int64_t mmap_bytes = 0;
};

// The general error value made from the connection's last error: its text is SQLite's message.
Error last_error(sqlite3* db);

// The target of SQLite's own error log.
inline constexpr std::string_view kSqliteLogTarget = "sqlite3";
// Routes SQLite's error log (SQLITE_CONFIG_LOG) to the plain logging facade: each report becomes a
// record "(code) message" under `kSqliteLogTarget`, at INFO for notices, WARN for warnings and
// ERROR for the rest.  Runs once per process, before SQLite is first used (`Connection::open`
// calls it); later calls do nothing.
void install_sqlite_error_log();

class Connection;

// A prepared statement.  Indices of `bind` start at 1, those of the column readers at 0.
// Thread safety: none; a statement belongs to the connection that made it, used by one thread.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  ~Statement();
  Statement(Statement&& o) noexcept : db_(o.db_), stmt_(o.stmt_) { o.stmt_ = nullptr; }
  Statement& operator=(Statement&& o) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void bind_null(int i) { sqlite3_bind_null(stmt_, i); }
  void bind_int(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
  void bind_double(int i, double v) { sqlite3_bind_double(stmt_, i, v); }
  // The text is copied by SQLite (SQLITE_TRANSIENT): the caller's buffer may go at once.
  // (A null data pointer would bind NULL, so empty values get a non-null one.)
  void bind_text(int i, std::string_view v) {
    sqlite3_bind_text64(stmt_, i, v.data() ? v.data() : "", v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  void bind_blob(int i, std::span<const std::uint8_t> v) {
    if (v.empty())
      sqlite3_bind_zeroblob(stmt_, i, 0);
    else
      sqlite3_bind_blob64(stmt_, i, v.data(), v.size(), SQLITE_TRANSIENT);
  }
  // The bytes are not copied (SQLITE_STATIC): they must stay unchanged until the statement is
  // reset or the parameter bound again (a cached statement's lease does both when it ends).
  void bind_blob_borrowed(int i, std::span<const std::uint8_t> v) {
    if (v.empty())
      sqlite3_bind_zeroblob(stmt_, i, 0);
    else
      sqlite3_bind_blob64(stmt_, i, v.data(), v.size(), SQLITE_STATIC);
  }

  // Runs one step: true when a row is ready, false when the statement is done, or the error.
  Result<bool> step();
  // Steps until done, ignoring rows.
  Status run();
  // Resets the statement and clears its bindings for the next use.
  void reset();

  int column_count() const { return sqlite3_column_count(stmt_); }
  std::string_view column_name(int i) const;
  int column_type(int i) const { return sqlite3_column_type(stmt_, i); }
  std::int64_t column_int(int i) const { return sqlite3_column_int64(stmt_, i); }
  double column_double(int i) const { return sqlite3_column_double(stmt_, i); }
  std::string_view column_text(int i) const;
  std::span<const std::uint8_t> column_blob(int i) const;

  sqlite3_stmt* raw() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

// One SQLite connection.  Keeps a cache of prepared statements keyed by their SQL text, so a
// statement that an operation runs again is not prepared again.
// Thread safety: none; one thread at a time (the pool hands a connection to one user at a time).
class Connection {
 public:
  // Opens `path` (never a URI).  Without `create` a missing file is an error, not a new database.
  static Result<std::unique_ptr<Connection>> open(const std::string& path, const OpenOptions& opts);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs SQL text that this program wrote, without parameters (DDL, PRAGMA).
  Status exec(const std::string& sql);
  // Prepares a fresh statement that the caller owns.
  Result<Statement> prepare(std::string_view sql);

  // A cached statement, reset and unbound when the lease ends.
  class CachedLease {
   public:
    CachedLease(Statement* s) : s_(s) {}  // NOLINT
    ~CachedLease() { if (s_) s_->reset(); }
    CachedLease(CachedLease&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
    CachedLease(const CachedLease&) = delete;
    CachedLease& operator=(const CachedLease&) = delete;
    CachedLease& operator=(CachedLease&&) = delete;
    Statement& operator*() const { return *s_; }
    Statement* operator->() const { return s_; }

   private:
    Statement* s_;
  };
  // Returns the cached statement for `sql`, preparing it on first use.  A statement that fails to
  // prepare (a missing table, say) is not cached, so a later call tries again.
  Result<CachedLease> cached(const std::string& sql);

  std::int64_t last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }
  int changes() const { return sqlite3_changes(db_); }
  sqlite3* raw() const { return db_; }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_;
  std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

// A pool of connections to one database file.  `acquire` hands out an idle connection or opens a
// new one; the lease gives it back when it ends.  At most `max_idle` connections are kept open.
// The first connection is opened and probed by `open`, so a missing file or a file that is not a
// database fails there and not at the first query.
// Thread safety: all members may be called from any thread; the mutex guards only the idle list
// and is never held while SQL runs.
class Pool : public std::enable_shared_from_this<Pool> {
 public:
  static Result<std::shared_ptr<Pool>> open(std::string path, OpenOptions opts = {},
                                           std::size_t max_idle = 16);
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  class Lease {
   public:
    Lease(Pool* pool, std::unique_ptr<Connection> c) : pool_(pool), conn_(std::move(c)) {}
    ~Lease();
    Lease(Lease&&) noexcept = default;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease& operator=(Lease&&) = delete;
    Connection& operator*() const { return *conn_; }
    Connection* operator->() const { return conn_.get(); }

   private:
    Pool* pool_;
    std::unique_ptr<Connection> conn_;
  };
  // A connection for the caller's exclusive use until the lease ends.  The pool must outlive it.
  Result<Lease> acquire();

  const std::string& path() const { return path_; }
  // "Pool { path: \"...\" }": the debug form shown in spans.
  std::string debug() const;

 private:
  Pool(std::string path, OpenOptions opts, std::size_t max_idle)
      : path_(std::move(path)), opts_(opts), max_idle_(max_idle) {}
  void give_back(std::unique_ptr<Connection> c);

  std::string path_;
  OpenOptions opts_;
  std::size_t max_idle_;
  std::mutex mu_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace vel::db
