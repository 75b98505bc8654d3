#include "process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace vel::testing {

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (int i = 0; i < 100; ++i) {
    auto p = base / ("velmaris-test-" + std::to_string(rd()));
    std::error_code ec;
    if (std::filesystem::create_directory(p, ec)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path install_copy(const std::filesystem::path& exe, const std::filesystem::path& dir) {
  auto dst = dir / exe.filename();
  std::filesystem::copy_file(exe, dst, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(dst, std::filesystem::perms::owner_all);
  return dst;
}

void write_file(const std::filesystem::path& path, std::string_view text) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

Process::Process(Options opts) {
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
    throw std::runtime_error("pipe failed");

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  if (!opts.cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, opts.cwd.c_str());

  // The child starts with default signal dispositions and an empty mask.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (opts.own_process_group) {
    posix_spawnattr_setpgroup(&attr, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attr, flags);
  own_group_ = opts.own_process_group;

  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string kv(*e);
    auto eq = kv.find('=');
    if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& u : opts.unset_env) env.erase(u);
  for (const auto& [k, v] : opts.env) env[k] = v;
  std::vector<std::string> env_strs;
  for (const auto& [k, v] : env) env_strs.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : env_strs) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> argv_strs{opts.exe.string()};
  argv_strs.insert(argv_strs.end(), opts.args.begin(), opts.args.end());
  std::vector<char*> argv;
  for (auto& s : argv_strs) argv.push_back(s.data());
  argv.push_back(nullptr);

  int rc = posix_spawn(&pid_, opts.exe.c_str(), &fa, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (rc != 0) {
    ::close(in[1]);
    ::close(out[0]);
    ::close(err[0]);
    throw std::runtime_error(std::string("posix_spawn failed: ") + std::strerror(rc));
  }
  in_ = in[1];
  out_thread_ = std::thread([this, fd = out[0]] { reader(fd, &out_); });
  err_thread_ = std::thread([this, fd = err[0]] { reader(fd, &err_); });
}

Process::~Process() {
  // What the child started in its group goes with it.
  if (own_group_ && pid_ > 0) ::kill(-pid_, SIGKILL);
  if (running()) {
    ::kill(pid_, SIGKILL);
    wait(10s);
  }
  close_stdin();
  if (out_thread_.joinable()) out_thread_.join();
  if (err_thread_.joinable()) err_thread_.join();
}

void Process::reader(int fd, std::string* buf) {
  char chunk[8192];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::lock_guard lk(mu_);
    buf->append(chunk, static_cast<std::size_t>(n));
    cv_.notify_all();
  }
  ::close(fd);
  std::lock_guard lk(mu_);
  --open_streams_;
  cv_.notify_all();
}

bool Process::write_stdin(std::string_view data) {
  if (in_ < 0) return false;
  // A child that has ended has closed the pipe: the write fails with EPIPE, and the SIGPIPE it
  // raises must not end the test.  SIGPIPE stays blocked in this thread during the write, and one
  // the write raised is taken off the pending set before the old mask comes back.
  sigset_t pipe_only, old_mask, pending;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &old_mask);
  sigpending(&pending);
  const bool pending_before = sigismember(&pending, SIGPIPE) == 1;
  const char* p = data.data();
  std::size_t left = data.size();
  bool ok = true;
  while (left) {
    ssize_t n = ::write(in_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0 && errno == EPIPE && !pending_before) {
        const timespec now{};
        while (sigtimedwait(&pipe_only, nullptr, &now) < 0 && errno == EINTR) {
        }
      }
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  return ok;
}

void Process::close_stdin() {
  if (in_ >= 0) {
    ::close(in_);
    in_ = -1;
  }
}

void Process::signal(int sig) {
  if (pid_ > 0 && !status_) ::kill(pid_, sig);
}

void Process::signal_group(int sig) {
  if (own_group_ && pid_ > 0) ::kill(-pid_, sig);
}

std::optional<std::string> Process::read_line(std::chrono::milliseconds timeout) {
  std::unique_lock lk(mu_);
  std::size_t nl = std::string::npos;
  bool got = cv_.wait_for(lk, timeout, [&] {
    nl = out_.find('\n', out_pos_);
    return nl != std::string::npos || open_streams_ == 0;
  });
  if (!got || nl == std::string::npos) return std::nullopt;
  std::string line = out_.substr(out_pos_, nl - out_pos_);
  out_pos_ = nl + 1;
  return line;
}

std::string Process::out() const {
  std::lock_guard lk(mu_);
  return out_;
}

std::string Process::err() const {
  std::lock_guard lk(mu_);
  return err_;
}

bool Process::wait_err(std::string_view needle, std::chrono::milliseconds timeout) {
  std::unique_lock lk(mu_);
  return cv_.wait_for(lk, timeout, [&] { return err_.find(needle) != std::string::npos; });
}

bool Process::wait_out(std::string_view needle, std::chrono::milliseconds timeout) {
  std::unique_lock lk(mu_);
  return cv_.wait_for(lk, timeout, [&] { return out_.find(needle) != std::string::npos; });
}

std::optional<int> Process::wait(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int st = 0;
    struct rusage usage {};
    pid_t r = ::wait4(pid_, &st, WNOHANG, &usage);
    if (r == pid_) {
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      peak_rss_kib_ = usage.ru_maxrss;
      // The child is gone, but its last output may still sit in the pipes: let the readers reach
      // end of file (bounded, in case a grandchild still holds a pipe open).
      std::unique_lock lk(mu_);
      cv_.wait_for(lk, 5s, [&] { return open_streams_ == 0; });
      return status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
}

bool Process::running() {
  if (status_ || pid_ <= 0) return false;
  return !wait(0ms).has_value();
}

}  // namespace vel::testing
