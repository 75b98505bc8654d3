#include "database/sqlite.hpp"

#include "base/heap.hpp"

#include <fmt/format.h>

#include <malloc.h>

#include <cstdlib>

#include <mutex>

#include "base/log_facade.hpp"
#include "database/write_behind.hpp"

namespace vel::db {

Error last_error(sqlite3* db) {
  const char* msg = db ? sqlite3_errmsg(db) : "out of memory";
  return Error(msg ? msg : "unknown database error");
}

// ---- Statement ----

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    if (stmt_) sqlite3_finalize(stmt_);
    db_ = o.db_;
    stmt_ = o.stmt_;
    o.stmt_ = nullptr;
  }
  return *this;
}

Result<bool> Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return last_error(db_);
}

Status Statement::run() {
  for (;;) {
    auto r = step();
    if (!r) return std::move(r).error();
    if (!*r) return {};
  }
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::string_view Statement::column_name(int i) const {
  const char* n = sqlite3_column_name(stmt_, i);
  return n ? std::string_view(n) : std::string_view();
}

std::string_view Statement::column_text(int i) const {
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  int n = sqlite3_column_bytes(stmt_, i);
  return p ? std::string_view(p, static_cast<std::size_t>(n)) : std::string_view();
}

std::span<const std::uint8_t> Statement::column_blob(int i) const {
  auto p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, i));
  int n = sqlite3_column_bytes(stmt_, i);
  return p ? std::span<const std::uint8_t>(p, static_cast<std::size_t>(n)) : std::span<const std::uint8_t>();
}

// ---- SQLite's error log ----

namespace {

// Notices are informational, warnings are warnings; every other code reports a failed operation.
log::Level sqlite_log_level(int code) {
  switch (code & 0xff) {
    case SQLITE_NOTICE: return log::Level::Info;
    case SQLITE_WARNING: return log::Level::Warn;
    default: return log::Level::Error;
  }
}

// SQLite calls this from whatever thread hit the condition, possibly holding its own mutexes: it
// must not call SQLite and must be quick, so it only hands a record to the facade.
void sqlite_error_log(void*, int code, const char* message) {
  const log::Level level = sqlite_log_level(code);
  if (!log::facade::enabled(level, kSqliteLogTarget)) return;
  log::facade::log(level, kSqliteLogTarget, fmt::format("({}) {}", code, message ? message : ""));
}

// SQLite's blocks, from malloc as ever, are in what the heap holds (its page caches, a sorter's
// rows), and in no task's own figure.
std::int64_t block_of(void* p) { return static_cast<std::int64_t>(::malloc_usable_size(p) + sizeof(std::size_t)); }
void* sqlite_malloc(int n) {
  void* p = std::malloc(static_cast<std::size_t>(n));
  if (p) rt::count_outside(block_of(p));
  return p;
}
void sqlite_free(void* p) {
  if (!p) return;
  rt::count_outside(-block_of(p));
  std::free(p);
}
void* sqlite_realloc(void* p, int n) {
  const std::int64_t was = p ? block_of(p) : 0;
  void* q = std::realloc(p, static_cast<std::size_t>(n));
  if (q) rt::count_outside(block_of(q) - was);
  return q;
}
int sqlite_size(void* p) { return p ? static_cast<int>(::malloc_usable_size(p)) : 0; }
int sqlite_roundup(int n) { return (n + 7) & ~7; }
int sqlite_mem_init(void*) { return SQLITE_OK; }
void sqlite_mem_end(void*) {}

}  // namespace

void install_sqlite_error_log() {
  static std::once_flag once;
  // Possible only before SQLite initialises itself, which the first open does.
  std::call_once(once, [] {
    sqlite3_config(SQLITE_CONFIG_LOG, &sqlite_error_log, nullptr);
    static const sqlite3_mem_methods counted{&sqlite_malloc, &sqlite_free,     &sqlite_realloc, &sqlite_size,
                                             &sqlite_roundup, &sqlite_mem_init, &sqlite_mem_end,  nullptr};
    sqlite3_config(SQLITE_CONFIG_MALLOC, &counted);
    // Its own statistics took one process-wide mutex at every allocation, and nothing reads them.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  });
}

// ---- Connection ----

Result<std::unique_ptr<Connection>> Connection::open(const std::string& path, const OpenOptions& opts) {
  install_sqlite_error_log();
  // SQLite would read a name beginning with "file:" as a URI and ":memory:" as an in-memory
  // database; a relative path gets "./" in front so that it always names a file.
  std::string name = path;
  if (!name.empty() && name.front() != '/') name = "./" + name;
  int flags = (opts.read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  if (opts.create && !opts.read_only) flags |= SQLITE_OPEN_CREATE;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &db, flags, write_behind_vfs());
  if (rc != SQLITE_OK) {
    Error e = db ? last_error(db) : Error(sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    return e;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, opts.busy_timeout_ms);
  std::unique_ptr<Connection> conn(new Connection(db));
  if (opts.mmap_bytes > 0) {
    if (auto st = conn->exec("PRAGMA mmap_size=" + std::to_string(opts.mmap_bytes)); !st) return std::move(st).error();
  }
  return conn;
}

Connection::~Connection() {
  cache_.clear();  // statements are finalised before the connection closes
  sqlite3_close_v2(db_);
}

Status Connection::exec(const std::string& sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    Error e(err ? err : sqlite3_errstr(rc));
    sqlite3_free(err);
    return e;
  }
  return {};
}

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &st, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(st);
    return last_error(db_);
  }
  return Statement(db_, st);
}

Result<Connection::CachedLease> Connection::cached(const std::string& sql) {
  auto it = cache_.find(sql);
  if (it != cache_.end()) return CachedLease(it->second.get());
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                              &st, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(st);
    return last_error(db_);
  }
  auto [pos, _] = cache_.emplace(sql, std::make_unique<Statement>(db_, st));
  return CachedLease(pos->second.get());
}

// ---- Pool ----

Result<std::shared_ptr<Pool>> Pool::open(std::string path, OpenOptions opts, std::size_t max_idle) {
  auto first = Connection::open(path, opts);
  if (!first) return std::move(first).error();
  // A file that is not a database opens without complaint; reading its schema is what fails.
  if (auto st = (*first)->exec("SELECT count(*) FROM sqlite_master"); !st) return std::move(st).error();
  std::shared_ptr<Pool> pool(new Pool(std::move(path), opts, max_idle));
  // Later connections are never created: the file exists now.
  pool->opts_.create = false;
  pool->idle_.push_back(std::move(*first));
  return pool;
}

Pool::~Pool() = default;

Result<Pool::Lease> Pool::acquire() {
  {
    std::lock_guard lk(mu_);
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return Lease(this, std::move(c));
    }
  }
  auto c = Connection::open(path_, opts_);
  if (!c) return std::move(c).error();
  return Lease(this, std::move(*c));
}

void Pool::give_back(std::unique_ptr<Connection> c) {
  std::lock_guard lk(mu_);
  if (idle_.size() < max_idle_) idle_.push_back(std::move(c));
  // else: the connection closes here, outside any SQL
}

Pool::Lease::~Lease() {
  if (conn_ && pool_) pool_->give_back(std::move(conn_));
}

std::string Pool::debug() const { return fmt::format("Pool {{ path: {:?} }}", path_); }

}  // namespace vel::db
