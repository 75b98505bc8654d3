// Starting the write-back of a database file's dirty pages while a long transaction goes on, so
// that the flush at its commit has less left to write.  Nothing waits for it and nothing about
// durability changes: the pages are those SQLite has already written to the file (after its
// journal), and its commit flushes the file as always.
//
// The kernel does the submitting in the thread that asks for it (block allocation, building the
// requests), which costs the caller about as much as a tenth of its own writes: it is asked on a
// thread of this object's own, started at the first request, so the writes go on meanwhile.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace vel::service::library_scan {

// Thread safety: `wrote` is called from one thread at a time; the write-back thread is the
// object's own, and the destructor waits for it.
class Writeback {
 public:
  explicit Writeback(std::string path) : path_(std::move(path)) {}
  ~Writeback();
  Writeback(const Writeback&) = delete;
  Writeback& operator=(const Writeback&) = delete;

  // Counts bytes handed to SQLite; once some megabytes have gathered, starts writing back what the
  // file holds so far.
  void wrote(std::size_t bytes);

 private:
  // A descriptor that this process already holds on the file (SQLite's own), found through
  // /proc/self/fd, or -1.  None is opened here: closing a descriptor of a database file would drop
  // every lock that SQLite holds on it in this process.
  int held_descriptor() const;
  // Hands `fd` to the write-back thread (started on first use; without one, writes back here).
  // Requests that come while one is being served are folded into one.
  void request(int fd);
  void run();

  std::string path_;
  int fd_ = -1;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  std::size_t pending_ = 0;

  std::mutex mu_;
  std::condition_variable wake_;
  int requested_fd_ = -1;  // the descriptor to write back next, or -1
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace vel::service::library_scan
