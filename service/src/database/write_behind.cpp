#include "database/write_behind.hpp"

#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <new>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace vel::db {
namespace {

// The file control that starts or ends writing behind; its argument is an int, nonzero to start.
constexpr int k_write_behind_op = 0x76656c01;

// The thread is woken once this much waits (or when the connection needs the file), so that one
// wake-up writes many pages; the connection waits while this much more waits unwritten.
constexpr std::size_t k_batch = 256u << 10;
constexpr std::size_t k_max_waiting = 4u << 20;
// Pages that follow each other are joined into one write of at most this much (the default VFS
// takes less than 128 KiB in one call).
constexpr std::size_t k_max_run = 64u << 10;
// Buffers of written runs kept for reuse: enough for what may wait and what is being written.
constexpr std::size_t k_max_spares = 2 * k_max_waiting / k_max_run;

// Consecutive bytes to write at one offset.
struct Run {
  sqlite3_int64 offset;
  std::vector<char> bytes;
};

// The writes taken from one file and the thread that makes them.
class Behind {
 public:
  explicit Behind(sqlite3_file* real) : real_(real), thread_([this] { run(); }) {}
  ~Behind() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    work_.notify_one();
    thread_.join();
  }
  Behind(const Behind&) = delete;
  Behind& operator=(const Behind&) = delete;

  // Takes a copy of one write; fails with the error of an earlier write instead.
  int take(const void* data, int n, sqlite3_int64 offset) {
    std::unique_lock lock(mu_);
    if (error_ != SQLITE_OK) return std::exchange(error_, SQLITE_OK);
    if (waiting_ >= k_max_waiting) {
      connection_waits_ = true;
      changed_.wait(lock, [&] { return waiting_ < k_max_waiting || error_ != SQLITE_OK; });
      connection_waits_ = false;
      if (error_ != SQLITE_OK) return std::exchange(error_, SQLITE_OK);
    }
    const char* p = static_cast<const char*>(data);
    const auto size = static_cast<std::size_t>(n);
    if (!queue_.empty() && queue_.back().offset + static_cast<sqlite3_int64>(queue_.back().bytes.size()) == offset &&
        queue_.back().bytes.size() + size <= k_max_run) {
      // A run that grows is most likely sequential writing: it gets room for a whole run at once.
      std::vector<char>& bytes = queue_.back().bytes;
      if (bytes.capacity() < bytes.size() + size) {
        std::vector<char> room = spare();
        room.assign(bytes.begin(), bytes.end());
        recycle(std::move(bytes));
        bytes = std::move(room);
      }
      bytes.insert(bytes.end(), p, p + size);
    } else {
      queue_.push_back(Run{offset, std::vector<char>(p, p + size)});
    }
    waiting_ += size;
    const bool wake = !writing_ && waiting_ >= k_batch;
    lock.unlock();
    if (wake) work_.notify_one();
    return SQLITE_OK;
  }

  // Waits until every write taken has been made; the error of a failed write, or SQLITE_OK.
  // `report`: the error is forgotten once returned; otherwise it is kept for the next call.
  int drain(bool report = true) {
    std::unique_lock lock(mu_);
    if (!queue_.empty() || writing_) {
      flush_ = true;
      work_.notify_one();
      connection_waits_ = true;
      changed_.wait(lock, [&] { return queue_.empty() && !writing_; });
      connection_waits_ = false;
      flush_ = false;
    }
    return report ? std::exchange(error_, SQLITE_OK) : error_;
  }

 private:
  // A buffer with room for a whole run, reused when one is spare.
  std::vector<char> spare() {
    if (spares_.empty()) {
      std::vector<char> v;
      v.reserve(k_max_run);
      return v;
    }
    std::vector<char> v = std::move(spares_.back());
    spares_.pop_back();
    v.clear();
    return v;
  }
  void recycle(std::vector<char>&& v) {
    if (v.capacity() >= k_max_run && spares_.size() < k_max_spares) spares_.push_back(std::move(v));
  }

  void run() {
    std::unique_lock lock(mu_);
    for (;;) {
      work_.wait(lock, [&] { return stop_ || (!queue_.empty() && (flush_ || waiting_ >= k_batch)); });
      if (queue_.empty()) return;  // stopped: a drain came before, so nothing is left
      std::deque<Run> batch = std::move(queue_);
      queue_.clear();
      waiting_ = 0;
      writing_ = true;
      if (connection_waits_) changed_.notify_one();
      lock.unlock();
      int rc = SQLITE_OK;
      for (const Run& r : batch) {
        rc = real_->pMethods->xWrite(real_, r.bytes.data(), static_cast<int>(r.bytes.size()), r.offset);
        if (rc != SQLITE_OK) break;
      }
      lock.lock();
      for (Run& r : batch) recycle(std::move(r.bytes));
      writing_ = false;
      if (rc != SQLITE_OK) {
        if (error_ == SQLITE_OK) error_ = rc;
        queue_.clear();  // what follows a failed write is not written
        waiting_ = 0;
      }
      if (connection_waits_) changed_.notify_one();
    }
  }

  sqlite3_file* real_;
  std::mutex mu_;
  std::condition_variable work_;     // the thread waits for writes
  std::condition_variable changed_;  // the connection waits for room or for the last write
  std::deque<Run> queue_;
  std::vector<std::vector<char>> spares_;  // buffers of written runs, for the next ones
  std::size_t waiting_ = 0;  // bytes in queue_
  bool writing_ = false;     // the thread is making writes it has taken
  bool flush_ = false;       // the connection waits for every write
  bool connection_waits_ = false;
  bool stop_ = false;
  int error_ = SQLITE_OK;
  std::thread thread_;  // last: started once the rest is ready
};

// The layer's file: its own methods first, the default VFS's file after it.
struct File {
  sqlite3_file base;
  sqlite3_file* real;
  bool main_db;
  Behind* behind;  // null unless writing behind
};

constexpr std::size_t k_real_offset = (sizeof(File) + 15) & ~std::size_t{15};

File* as_file(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
sqlite3_file* real_of(sqlite3_file* f) { return as_file(f)->real; }

// Waits for the writes behind, if any; the error of a failed one, or SQLITE_OK.
int settle(sqlite3_file* f, bool report = true) {
  Behind* b = as_file(f)->behind;
  return b ? b->drain(report) : SQLITE_OK;
}

int stop_behind(File* f) {
  if (!f->behind) return SQLITE_OK;
  int rc = f->behind->drain();
  delete std::exchange(f->behind, nullptr);
  return rc;
}

int x_close(sqlite3_file* f) {
  int behind = stop_behind(as_file(f));
  int rc = real_of(f)->pMethods->xClose(real_of(f));
  return behind != SQLITE_OK ? behind : rc;
}

int x_write(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
  if (Behind* b = as_file(f)->behind) return b->take(p, n, off);
  return real_of(f)->pMethods->xWrite(real_of(f), p, n, off);
}

int x_file_control(sqlite3_file* f, int op, void* arg) {
  File* file = as_file(f);
  if (op == k_write_behind_op) {
    if (*static_cast<int*>(arg) == 0) return stop_behind(file);
    if (!file->main_db) return SQLITE_NOTFOUND;
    if (file->behind) return SQLITE_OK;
    try {
      file->behind = new Behind(file->real);
    } catch (const std::exception&) {
      return SQLITE_NOMEM;
    }
    return SQLITE_OK;
  }
  // SQLite ignores what some file controls return (a size hint, say), so the error of a failed
  // write is returned but also kept for the next operation that reports.  A batch of atomic
  // writes is not committed over it; one that is rolled back is always let go.
  if (int rc = settle(f, false); rc != SQLITE_OK && op != SQLITE_FCNTL_ROLLBACK_ATOMIC_WRITE) return rc;
  return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
}

// What a method does with the error of a failed write once the writes behind are made.
enum class Failed {
  report,         // returned instead of calling the real method
  keep,           // kept for the next method that reports: SQLite ignores what this one returns
  report_anyway,  // returned, but the real method is called all the same: a lock must be let go
};

// Every other method: the writes behind are made first, then the real file's method runs.
template <auto Method, Failed OnError = Failed::report>
struct Settled;
template <typename R, typename... A, R (*sqlite3_io_methods::*Method)(sqlite3_file*, A...), Failed OnError>
struct Settled<Method, OnError> {
  static R call(sqlite3_file* f, A... a) {
    if constexpr (OnError == Failed::report) {
      if (int rc = settle(f); rc != SQLITE_OK) return rc;
    } else if constexpr (OnError == Failed::report_anyway) {
      const int behind = settle(f);
      const R rc = (real_of(f)->pMethods->*Method)(real_of(f), a...);
      return behind != SQLITE_OK ? behind : rc;
    } else {
      (void)settle(f, false);
    }
    return (real_of(f)->pMethods->*Method)(real_of(f), a...);
  }
};

// The layer's methods in each version: a version offers only what the real file's methods offer.
constexpr sqlite3_io_methods methods_of_version(int version) {
  using M = sqlite3_io_methods;
  return {version,
          x_close,
          Settled<&M::xRead>::call,
          x_write,
          Settled<&M::xTruncate>::call,
          Settled<&M::xSync>::call,
          Settled<&M::xFileSize>::call,
          Settled<&M::xLock>::call,
          Settled<&M::xUnlock, Failed::report_anyway>::call,
          Settled<&M::xCheckReservedLock>::call,
          x_file_control,
          Settled<&M::xSectorSize, Failed::keep>::call,
          Settled<&M::xDeviceCharacteristics, Failed::keep>::call,
          version >= 2 ? Settled<&M::xShmMap>::call : nullptr,
          version >= 2 ? Settled<&M::xShmLock>::call : nullptr,
          version >= 2 ? Settled<&M::xShmBarrier, Failed::keep>::call : nullptr,
          version >= 2 ? Settled<&M::xShmUnmap, Failed::report_anyway>::call : nullptr,
          version >= 3 ? Settled<&M::xFetch>::call : nullptr,
          version >= 3 ? Settled<&M::xUnfetch, Failed::keep>::call : nullptr};
}
constexpr sqlite3_io_methods k_methods[3] = {methods_of_version(1), methods_of_version(2), methods_of_version(3)};

sqlite3_vfs* base_vfs(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int x_open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  File* file = as_file(f);
  file->base.pMethods = nullptr;
  file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + k_real_offset);
  file->main_db = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  file->behind = nullptr;
  sqlite3_vfs* base = base_vfs(vfs);
  int rc = base->xOpen(base, name, file->real, flags, out_flags);
  if (file->real->pMethods) {
    const int version = file->real->pMethods->iVersion;
    file->base.pMethods = &k_methods[(version < 1 ? 1 : version > 3 ? 3 : version) - 1];
  }
  return rc;
}

// Everything but opening a file is the default VFS's own.
int x_delete(sqlite3_vfs* v, const char* n, int sync) { return base_vfs(v)->xDelete(base_vfs(v), n, sync); }
int x_access(sqlite3_vfs* v, const char* n, int flags, int* out) {
  return base_vfs(v)->xAccess(base_vfs(v), n, flags, out);
}
int x_full_pathname(sqlite3_vfs* v, const char* n, int size, char* out) {
  return base_vfs(v)->xFullPathname(base_vfs(v), n, size, out);
}
void* x_dl_open(sqlite3_vfs* v, const char* n) { return base_vfs(v)->xDlOpen(base_vfs(v), n); }
void x_dl_error(sqlite3_vfs* v, int n, char* out) { base_vfs(v)->xDlError(base_vfs(v), n, out); }
void (*x_dl_sym(sqlite3_vfs* v, void* h, const char* s))(void) { return base_vfs(v)->xDlSym(base_vfs(v), h, s); }
void x_dl_close(sqlite3_vfs* v, void* h) { base_vfs(v)->xDlClose(base_vfs(v), h); }
int x_randomness(sqlite3_vfs* v, int n, char* out) { return base_vfs(v)->xRandomness(base_vfs(v), n, out); }
int x_sleep(sqlite3_vfs* v, int us) { return base_vfs(v)->xSleep(base_vfs(v), us); }
int x_current_time(sqlite3_vfs* v, double* out) { return base_vfs(v)->xCurrentTime(base_vfs(v), out); }
int x_get_last_error(sqlite3_vfs* v, int n, char* out) { return base_vfs(v)->xGetLastError(base_vfs(v), n, out); }
int x_current_time_int64(sqlite3_vfs* v, sqlite3_int64* out) {
  return base_vfs(v)->xCurrentTimeInt64(base_vfs(v), out);
}
int x_set_system_call(sqlite3_vfs* v, const char* n, sqlite3_syscall_ptr p) {
  return base_vfs(v)->xSetSystemCall(base_vfs(v), n, p);
}
sqlite3_syscall_ptr x_get_system_call(sqlite3_vfs* v, const char* n) {
  return base_vfs(v)->xGetSystemCall(base_vfs(v), n);
}
const char* x_next_system_call(sqlite3_vfs* v, const char* n) {
  return base_vfs(v)->xNextSystemCall(base_vfs(v), n);
}

}  // namespace

const char* write_behind_vfs() {
  static const char* const name = [] {
    static sqlite3_vfs vfs{};
    sqlite3_initialize();
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    vfs.iVersion = base->iVersion < 3 ? base->iVersion : 3;
    vfs.szOsFile = static_cast<int>(k_real_offset) + base->szOsFile;
    vfs.mxPathname = base->mxPathname;
    vfs.zName = "vel-write-behind";
    vfs.pAppData = base;
    vfs.xOpen = x_open;
    vfs.xDelete = x_delete;
    vfs.xAccess = x_access;
    vfs.xFullPathname = x_full_pathname;
    vfs.xDlOpen = base->xDlOpen ? x_dl_open : nullptr;
    vfs.xDlError = base->xDlError ? x_dl_error : nullptr;
    vfs.xDlSym = base->xDlSym ? x_dl_sym : nullptr;
    vfs.xDlClose = base->xDlClose ? x_dl_close : nullptr;
    vfs.xRandomness = x_randomness;
    vfs.xSleep = x_sleep;
    vfs.xCurrentTime = x_current_time;
    vfs.xGetLastError = x_get_last_error;
    if (vfs.iVersion >= 2) vfs.xCurrentTimeInt64 = base->xCurrentTimeInt64 ? x_current_time_int64 : nullptr;
    if (vfs.iVersion >= 3) {
      vfs.xSetSystemCall = base->xSetSystemCall ? x_set_system_call : nullptr;
      vfs.xGetSystemCall = base->xGetSystemCall ? x_get_system_call : nullptr;
      vfs.xNextSystemCall = base->xNextSystemCall ? x_next_system_call : nullptr;
    }
    sqlite3_vfs_register(&vfs, 0);
    return vfs.zName;
  }();
  return name;
}

namespace {

// The one value a pragma reads on the main database, as text ("" when it cannot be read).
std::string pragma_value(sqlite3* db, const char* sql) {
  std::string out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    if (const unsigned char* t = sqlite3_column_text(st, 0)) out = reinterpret_cast<const char*>(t);
  sqlite3_finalize(st);
  return out;
}

}  // namespace

int set_write_behind(sqlite3* db, bool on) {
  // Only a commit that syncs the main file waits for the writes behind before SQLite lets go of
  // what it could roll back from: with a rollback journal and synchronous at least NORMAL.  In WAL
  // mode a checkpoint may mark frames as copied into the file before they are written, and with
  // synchronous off the journal goes while pages still wait in this process.
  if (on) {
    const std::string sync = pragma_value(db, "PRAGMA main.synchronous");
    if (sync.empty() || sync == "0" || pragma_value(db, "PRAGMA main.journal_mode") == "wal") return SQLITE_MISUSE;
  }
  int arg = on ? 1 : 0;
  return sqlite3_file_control(db, "main", k_write_behind_op, &arg);
}

}  // namespace vel::db
