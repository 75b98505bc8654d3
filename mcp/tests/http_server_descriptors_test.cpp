// The HTTP server when its process runs out of descriptors: a stalled connection is shed so that
// a fresh client is served, instead of every new client waiting until a stalled one gives up.
#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "mcp/http_router.hpp"
#include "mcp/http_server.hpp"
#include "echo_handler.hpp"

namespace vel::mcp {
namespace {

using namespace std::chrono_literals;
using tcp = boost::asio::ip::tcp;

// The descriptor limit under which this process can open `room` more descriptors: new ones take
// the lowest free numbers, and the limit bounds the number.
rlim_t limit_leaving(int room) {
  std::vector<bool> open;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.') continue;
      auto fd = static_cast<std::size_t>(std::atoi(e->d_name));
      if (fd >= open.size()) open.resize(fd + 1);
      open[fd] = true;
    }
    ::closedir(d);
  }
  rlim_t n = 0;
  for (; room > 0; ++n)
    if (n >= open.size() || !open[n]) --room;
  return n + 1;  // the directory's own descriptor is free again
}

// A blocking connection to the loopback `port`; -1 when it fails.
int dial(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  timeval tv{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return fd;
}

// Sends `request` on a new connection and reads the first bytes of the answer into `out`.
bool ask(std::uint16_t port, const char* request, char (&out)[64]) {
  int fd = dial(port);
  if (fd < 0) return false;
  std::memset(out, 0, sizeof out);
  bool ok = ::send(fd, request, std::strlen(request), MSG_NOSIGNAL) > 0 && ::recv(fd, out, sizeof out - 1, 0) > 0;
  ::close(fd);
  return ok;
}

TEST(HttpServerDescriptors, RunningOutShedsAStalledConnectionForAFreshClient) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer build checks dynamic types too (-fsanitize=undefined), and that check tests the
  // memory it reads through a pipe of its own: with no descriptor left, every check fails as an
  // "invalid vptr" inside Asio.  The path is the same in both builds; the main build runs it.
  GTEST_SKIP() << "the sanitizers' dynamic type check needs descriptors that this test takes away";
#endif
  rt::Runtime runtime{2};
  runtime.start();
  tcp::acceptor acceptor{runtime.context()};
  acceptor.open(tcp::v4());
  acceptor.bind(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
  acceptor.listen();
  const std::uint16_t port = acceptor.local_endpoint().port();
  auto router = std::make_shared<HttpRouter>(std::make_shared<const testing::EchoHandler>(), HttpSettings{}, port);
  auto server = rt::spawn(runtime.executor(), [](tcp::acceptor& a, std::shared_ptr<HttpRouter> r) -> rt::Task<void> {
    (void)co_await serve_http(a, std::move(r));
  }(acceptor, router));

  // Everything the child needs is made before the fork: it only makes system calls.
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  const std::string full = "GET /mcp HTTP/1.1\r\n" + host + "\r\n";
  const std::string partial = "POST /mcp HTTP/1.1\r\n" + host;
  char answer[64];
  // A few answered requests first, so that the runtime has opened what it opens on first use.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(ask(port, full.c_str(), answer));

  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit low = old;
  low.rlim_cur = limit_leaving(20);  // room for 20 connections
  if (low.rlim_cur >= old.rlim_cur) GTEST_SKIP() << "the descriptor limit is already low";
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // The clients, in a process of their own with the limit as it was: 60 stalled connections,
    // more than the server can take, then a fresh one that must be answered.
    ::setrlimit(RLIMIT_NOFILE, &old);
    for (int i = 0; i < 60; ++i) {
      int fd = dial(port);
      if (fd < 0 || ::send(fd, partial.data(), partial.size(), MSG_NOSIGNAL) <= 0) ::_exit(2);
    }
    ::usleep(300 * 1000);
    char got[64];
    ::_exit(ask(port, full.c_str(), got) && std::strncmp(got, "HTTP/1.1 405", 12) == 0 ? 0 : 1);
  }
  int status = -1;
  for (int i = 0; i < 150 && child > 0; ++i) {
    if (::waitpid(child, &status, WNOHANG) == child) break;
    std::this_thread::sleep_for(100ms);
  }
  if (child > 0 && !WIFEXITED(status)) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  ::setrlimit(RLIMIT_NOFILE, &old);
  ASSERT_GT(child, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  server.cancel();
  EXPECT_TRUE(server.wait_for(5s));
}

}  // namespace
}  // namespace vel::mcp
