// The traffic log file: created if missing, never reached through a symbolic link, one write per
// line.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace vel::service::mqtt_log {

// Thread safety: owned by one task.
class LogFile {
 public:
  // Opens `path` for writing, creating it (mode 0666 less the umask).  `truncate` empties an
  // existing file; otherwise lines go after what it holds.  A symbolic link at `path` is refused,
  // so a planted link cannot make the logger truncate or fill another file.  The error text is
  // the system's, with its number ("Permission denied (os error 13)").
  static Result<LogFile> open(const std::filesystem::path& path, bool truncate);

  LogFile(LogFile&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  LogFile& operator=(LogFile&& o) noexcept;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile();

  // Hands `line` to the system in one write (continued only if the system takes part of it), so
  // it is in the file before the next event is handled.
  Status write(std::string_view line);

 private:
  explicit LogFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// "<strerror text> (os error N)".
std::string os_error_text(int err);

}  // namespace vel::service::mqtt_log
