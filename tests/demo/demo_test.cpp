// The demo script of ./run.sh stops its service however it is stopped itself: Ctrl+C after the
// reader of its output has gone (`./run.sh | tee log`), or the script killed outright.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "process.hpp"

namespace vel::testing {
namespace {

// True once `pid` has ended (no such process, or a zombie waiting for its parent).
bool gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto close = line.rfind(')');
  return close == std::string::npos || line.substr(close + 2, 1) == "Z";
}

bool wait_gone(pid_t pid, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!gone(pid)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

bool port_open(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// The number after `prefix` in `text`, or -1.
long number_after(const std::string& text, const std::string& prefix) {
  auto p = text.find(prefix);
  if (p == std::string::npos) return -1;
  return std::strtol(text.c_str() + p + prefix.size(), nullptr, 10);
}

struct Demo {
  TempDir dir;
  Process::Options options(std::vector<std::string> bash_args, bool own_group) const {
    return {.exe = "/bin/bash",
            .args = std::move(bash_args),
            .env = {{"VEL_DEMO_BUILD", VEL_BUILD_DIR}, {"VEL_DEMO_DIR", (dir / "demo").string()}},
            .cwd = VEL_SOURCE_DIR,
            .own_process_group = own_group};
  }
};

constexpr auto kServing = "Ctrl+C stops it";

TEST(Demo, CtrlCStopsTheServiceAfterTheOutputReaderHasGone) {
  Demo demo;
  // The reader passes lines on and ends once the demo is serving, as `tee` does when the same
  // Ctrl+C reaches it first.
  Process p(demo.options({"-c", "scripts/demo.sh | { while IFS= read -r l; do printf '%s\\n' \"$l\"; "
                                "case $l in *'Ctrl+C stops it'*) echo \"reader $BASHPID\" >&2; exit 0;; esac; done; }"},
                         true));
  ASSERT_TRUE(p.wait_out(kServing, 120s)) << p.out() << p.err();
  const long service = number_after(p.out(), "== starting velmaris (pid ");
  const long port = number_after(p.out(), "MCP URL: http://127.0.0.1:");
  ASSERT_GT(service, 0) << p.out();
  ASSERT_GT(port, 0) << p.out();
  ASSERT_TRUE(p.wait_err("reader ", 10s));
  const long reader = number_after(p.err(), "reader ");
  ASSERT_TRUE(wait_gone(static_cast<pid_t>(reader), 10s));
  ASSERT_TRUE(port_open(static_cast<int>(port)));

  p.signal_group(SIGINT);
  ASSERT_TRUE(p.wait(30s).has_value()) << "the demo script did not end";
  EXPECT_TRUE(wait_gone(static_cast<pid_t>(service), 10s)) << "velmaris is still running";
  EXPECT_FALSE(port_open(static_cast<int>(port)));
}

TEST(Demo, AKilledScriptTakesItsServiceWithIt) {
  Demo demo;
  Process p(demo.options({"scripts/demo.sh"}, false));
  ASSERT_TRUE(p.wait_out(kServing, 120s)) << p.out() << p.err();
  const long service = number_after(p.out(), "== starting velmaris (pid ");
  const long port = number_after(p.out(), "MCP URL: http://127.0.0.1:");
  ASSERT_GT(service, 0) << p.out();
  ASSERT_GT(port, 0) << p.out();

  // No trap runs: the service notices only that its standard input has no writer any more.
  p.signal(SIGKILL);
  ASSERT_TRUE(p.wait(10s).has_value());
  EXPECT_TRUE(wait_gone(static_cast<pid_t>(service), 15s)) << "velmaris is still running";
  EXPECT_FALSE(port_open(static_cast<int>(port)));
}

}  // namespace
}  // namespace vel::testing
