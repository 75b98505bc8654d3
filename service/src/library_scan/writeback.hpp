// Starting the write-back of a database file's dirty pages while a long transaction goes on, so
// that the flush at its commit has less left to write.  Nothing waits for it and nothing about
// durability changes: the pages are those SQLite has already written to the file (after its
// journal), and its commit flushes the file as always.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace vel::service::library_scan {

// Thread safety: none; the scan's task uses it alone.
class Writeback {
 public:
  explicit Writeback(std::string path) : path_(std::move(path)) {}

  // Counts bytes handed to SQLite; once some megabytes have gathered, starts writing back what the
  // file holds so far.
  void wrote(std::size_t bytes);

 private:
  // A descriptor that this process already holds on the file (SQLite's own), found through
  // /proc/self/fd, or -1.  None is opened here: closing a descriptor of a database file would drop
  // every lock that SQLite holds on it in this process.
  int held_descriptor() const;

  std::string path_;
  int fd_ = -1;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  std::size_t pending_ = 0;
};

}  // namespace vel::service::library_scan
