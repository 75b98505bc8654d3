// The error log file's non-blocking writer: a bounded line queue and a worker thread that appends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "base/result.hpp"

namespace vel::telemetry {

// The queue holds at most this many lines; beyond it lines are dropped.
inline constexpr std::size_t kErrorLogQueueLines = 128000;

// Thread safety: every member may be called from any thread.  The worker owns the shared state,
// so the writer may be dropped while lines are still being written.
class ErrorLogWriter {
 public:
  // Opens `path` for appending, creating it when missing.  Fails with the path, quoted, and the
  // operating system's error text.
  static Result<std::shared_ptr<ErrorLogWriter>> open(const std::string& path,
                                                      std::size_t capacity = kErrorLogQueueLines);
  ~ErrorLogWriter();
  ErrorLogWriter(const ErrorLogWriter&) = delete;
  ErrorLogWriter& operator=(const ErrorLogWriter&) = delete;

  // Queues one line (a newline is added); false when the queue was full and the line dropped.
  // Never waits for the file.
  bool push(std::string line);
  // Waits until every line queued so far is written, at most `timeout`; true when it is.
  bool flush(std::chrono::milliseconds timeout);
  std::uint64_t dropped() const;
  const std::string& path() const { return path_; }

 private:
  struct State;
  ErrorLogWriter(std::shared_ptr<State> st, std::string path);
  std::shared_ptr<State> st_;
  std::string path_;
};

// The error log file's path: `OBSERVE_ERROR_LOG` when set and valid UTF-8 (the empty text
// included), else "observe-errors.log" in the current directory.
std::string error_log_path();

}  // namespace vel::telemetry
