/*
 * Appends log lines to a file from a detached worker thread, so that the threads that log do not
 * wait for the disk. `push` adds to a bounded queue; the worker takes the whole queue at once and
 * writes it with the mutex released. `flush` compares the two running counts, `queued` and
 * `written`, to learn when its lines have been handled. Destroying the writer only asks the worker
 * to stop, so a caller that needs the lines on file before the process exits must flush first.
 */
#include "lib/error_log_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "base/platform.hpp"
#include "base/text.hpp"

namespace vel::telemetry {

struct ErrorLogWriter::State {
  int fd = -1;
  std::size_t capacity = 0;
  std::mutex mu;
  std::condition_variable cv;
  std::deque<std::string> queue;
  std::uint64_t queued = 0;   // lines accepted so far
  std::uint64_t written = 0;  // lines handed to the file so far
  std::uint64_t dropped = 0;
  bool stop = false;

  // Runs when the writer and the worker have both let go of the state, so the descriptor stays
  // open during the last write.
  ~State() {
    if (fd >= 0) ::close(fd);
  }
};

std::string error_log_path() {
  return platform::env_var("OBSERVE_ERROR_LOG").value_or("observe-errors.log");
}

Result<std::shared_ptr<ErrorLogWriter>> ErrorLogWriter::open(const std::string& path,
                                                             std::size_t capacity) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return Error(text::debug_quoted(path) + ": " + std::strerror(errno));
  auto st = std::make_shared<State>();
  st->fd = fd;
  st->capacity = capacity;
  std::thread([st] {
    std::unique_lock lk(st->mu);
    for (;;) {
      st->cv.wait(lk, [&] { return st->stop || !st->queue.empty(); });
      // Stop alone does not end the loop: lines still queued get another round first.
      if (st->queue.empty()) return;  // stopped and drained
      std::vector<std::string> lines(std::make_move_iterator(st->queue.begin()),
                                     std::make_move_iterator(st->queue.end()));
      st->queue.clear();
      // Released before the write, so `push` can go on filling the emptied queue meanwhile.
      lk.unlock();
      std::string buf;
      for (auto& l : lines) buf += l;
      std::size_t off = 0;
      while (off < buf.size()) {
        ssize_t n = ::write(st->fd, buf.data() + off, buf.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a failed write loses the lines; nothing reports it
        off += static_cast<std::size_t>(n);
      }
      lk.lock();
      // Counts the whole batch even after a failed write; otherwise a flush would wait for lines
      // that are gone.
      st->written += lines.size();
      st->cv.notify_all();
    }
  }).detach();
  return std::shared_ptr<ErrorLogWriter>(new ErrorLogWriter(std::move(st), path));
}

ErrorLogWriter::ErrorLogWriter(std::shared_ptr<State> st, std::string path)
    : st_(std::move(st)), path_(std::move(path)) {}

ErrorLogWriter::~ErrorLogWriter() {
  std::lock_guard lk(st_->mu);
  st_->stop = true;
  st_->cv.notify_all();
}

bool ErrorLogWriter::push(std::string line) {
  line += '\n';
  std::lock_guard lk(st_->mu);
  // Lines the worker has already taken no longer count towards the capacity. A dropped line is
  // left out of `queued`, so no flush waits for it.
  if (st_->queue.size() >= st_->capacity) {
    ++st_->dropped;
    return false;
  }
  st_->queue.push_back(std::move(line));
  ++st_->queued;
  // The worker and flushing threads share this condition variable; waking just one could pick a
  // flusher and leave the worker asleep.
  st_->cv.notify_all();
  return true;
}

bool ErrorLogWriter::flush(std::chrono::milliseconds timeout) {
  std::unique_lock lk(st_->mu);
  // Fixed at entry: with 5 queued and 3 written it waits for 5, and later pushes do not prolong
  // it.
  std::uint64_t target = st_->queued;
  return st_->cv.wait_for(lk, timeout, [&] { return st_->written >= target; });
}

std::uint64_t ErrorLogWriter::dropped() const {
  std::lock_guard lk(st_->mu);
  return st_->dropped;
}

}  // namespace vel::telemetry
