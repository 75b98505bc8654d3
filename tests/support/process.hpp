// Black-box test harness: runs a built program as a child process with standard input held as a
// pipe, collects standard output and standard error, sends signals, and bounds every wait.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vel::testing {

using namespace std::chrono_literals;

// A fresh directory under the system temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Copies `exe` into `dir` (keeping its name and mode) and returns the copy's path.
std::filesystem::path install_copy(const std::filesystem::path& exe, const std::filesystem::path& dir);

// Writes `text` into `path`, creating parent directories.
void write_file(const std::filesystem::path& path, std::string_view text);
std::string read_file(const std::filesystem::path& path);

class Process {
 public:
  struct Options {
    std::filesystem::path exe;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;  // added to (and overriding) the test's environment
    std::vector<std::string> unset_env;
    std::filesystem::path cwd;                // empty: the test's working directory
    // The child leads a process group of its own, as a job started from a terminal does.
    bool own_process_group = false;
  };

  explicit Process(Options opts);
  ~Process();  // kills a child still running and reaps it
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  // False once standard input is closed or the child has ended (never SIGPIPE).
  bool write_stdin(std::string_view data);
  void close_stdin();
  void signal(int sig);
  // Signals the child's whole process group (needs `own_process_group`), as a terminal's Ctrl+C
  // does with the foreground job.
  void signal_group(int sig);

  // Next complete line of standard output (without "\n"), or nullopt after the time-out or at EOF.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout = 10s);
  // Everything read from standard output / error so far.
  std::string out() const;
  std::string err() const;
  // Waits until standard error contains `needle`; false after the time-out.
  bool wait_err(std::string_view needle, std::chrono::milliseconds timeout = 10s);
  bool wait_out(std::string_view needle, std::chrono::milliseconds timeout = 10s);

  // Exit status (0..255), or 128+signal when killed by a signal; nullopt after the time-out.
  // Once it returns a status, `out()` and `err()` hold everything the child wrote.
  std::optional<int> wait(std::chrono::milliseconds timeout = 15s);
  bool running();
  // The child's peak resident set in KiB (the kernel's ru_maxrss), once `wait` has returned its
  // status; 0 before.  The kernel carries the spawning process's peak across the exec into it, so
  // a test that measures keeps its own memory small.
  long peak_rss_kib() const { return peak_rss_kib_; }

 private:
  void reader(int fd, std::string* buf);
  pid_t pid_ = -1;
  bool own_group_ = false;
  int in_ = -1;
  std::optional<int> status_;
  long peak_rss_kib_ = 0;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::string out_, err_;
  std::size_t out_pos_ = 0;
  int open_streams_ = 2;
  std::thread out_thread_, err_thread_;
};

}  // namespace vel::testing
