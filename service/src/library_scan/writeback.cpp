#include "library_scan/writeback.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <system_error>
#include <utility>

namespace vel::service::library_scan {
namespace {

constexpr std::size_t k_step = 2u << 20;

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

bool same_file(int fd, dev_t dev, ino_t ino) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == dev && st.st_ino == ino;
}

}  // namespace

int Writeback::held_descriptor() const {
  std::unique_ptr<DIR, DirCloser> dir(::opendir("/proc/self/fd"));
  if (!dir) return -1;
  const int own = ::dirfd(dir.get());
  while (dirent* e = ::readdir(dir.get())) {
    char* end = nullptr;
    long fd = std::strtol(e->d_name, &end, 10);
    if (end == e->d_name || *end != '\0' || fd == own) continue;
    if (same_file(static_cast<int>(fd), dev_, ino_)) return static_cast<int>(fd);
  }
  return -1;
}

void Writeback::wrote(std::size_t bytes) {
  pending_ += bytes;
  if (pending_ < k_step) return;
  pending_ = 0;
  // The file as named now; a descriptor found before is checked again, as its number may since
  // have been closed and reused.
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  if (fd_ < 0 || !same_file(fd_, dev_, ino_)) fd_ = held_descriptor();
  if (fd_ >= 0) request(fd_);
}

// The descriptor is SQLite's and stays open while its connection writes; should it have been
// closed and its number reused by the time the thread gets to it, the call only starts writing
// back another file's pages, which changes nothing in any file.
void Writeback::request(int fd) {
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
      return;
    }
  }
  {
    std::lock_guard lock(mu_);
    requested_fd_ = fd;
  }
  wake_.notify_one();
}

void Writeback::run() {
  std::unique_lock lock(mu_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || requested_fd_ >= 0; });
    if (stop_) return;
    const int fd = std::exchange(requested_fd_, -1);
    lock.unlock();
    (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    lock.lock();
  }
}

Writeback::~Writeback() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

}  // namespace vel::service::library_scan
