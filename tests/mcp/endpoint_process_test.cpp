// The built service's MCP endpoint under stalled clients, as a child process on loopback: floods
// of connections that each hold an unfinished request (its headers, or a body trickling in), while
// a fresh client connects once a second as an SDK client does; and requests that ask for a
// go-ahead before their body (`Expect: 100-continue`), sent with curl and with a raw socket.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "endpoint_support.hpp"

namespace vel::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How each flood connection stalls.
enum class Stall {
  Headers,  // a request line and Host, then nothing
  Body,     // whole headers declaring a 4,000,000-byte body, then one byte of it a second
};

// Connections to `port` that each stall as `stall` says; with `reopen`, each one the service
// closes is opened again at once.
class Flood {
 public:
  Flood(std::uint16_t port, std::size_t count, Stall stall, bool reopen)
      : head_("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" +
              (stall == Stall::Body ? "Content-Type: application/json\r\nContent-Length: 4000000\r\n\r\n" : "")),
        port_(port),
        stall_(stall),
        reopen_(reopen) {
    fds_.resize(count, pollfd{-1, 0, 0});
    for (std::size_t i = 0; i < count; ++i) open_one(i);
    thread_ = std::thread([this] { run(); });
  }
  ~Flood() {
    stop_ = true;
    thread_.join();
    for (auto& p : fds_)
      if (p.fd >= 0) ::close(p.fd);
  }
  // Connections the service closed after they were made, and its 408 answers among them.
  std::size_t closed_by_service() const { return closed_.load(); }
  std::size_t timed_out() const { return timed_out_.load(); }

 private:
  void open_one(std::size_t slot) {
    const int fd = connect_nonblocking(port_);  // on failure, tried again on the next round
    fds_[slot] = pollfd{fd, POLLOUT, 0};
  }
  void run() {
    char scratch[4096];
    auto next_byte = Clock::now() + std::chrono::seconds(1);
    while (!stop_) {
      if (reopen_)
        for (std::size_t i = 0; i < fds_.size(); ++i)
          if (fds_[i].fd < 0) open_one(i);
      const bool trickle = stall_ == Stall::Body && Clock::now() >= next_byte;
      if (trickle) next_byte += std::chrono::seconds(1);
      const int ready = ::poll(fds_.data(), fds_.size(), 50);
      for (auto& p : fds_) {
        if (p.fd < 0 || (ready <= 0 && !trickle)) continue;
        bool made = p.events == POLLIN;  // the connection was made and its head sent
        bool gone = (p.revents & (POLLERR | POLLHUP)) != 0;
        if (!gone && !made && (p.revents & POLLOUT)) {
          gone = ::send(p.fd, head_.data(), head_.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(head_.size());
          made = !gone;
          p.events = POLLIN;
        } else if (!gone && (p.revents & POLLIN)) {
          ssize_t n = ::recv(p.fd, scratch, sizeof scratch, 0);  // an answer (408), then the close
          if (n >= 12 && std::string_view(scratch, 12) == "HTTP/1.1 408") ++timed_out_;
          gone = n <= 0;
        } else if (!gone && made && trickle) {
          gone = ::send(p.fd, "a", 1, MSG_NOSIGNAL) != 1;
        }
        p.revents = 0;
        if (!gone) continue;
        ::close(p.fd);
        p.fd = -1;
        if (made) ++closed_;
      }
    }
  }

  const std::string head_;
  std::uint16_t port_;
  Stall stall_;
  bool reopen_;
  std::vector<pollfd> fds_;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> closed_{0}, timed_out_{0};
  std::thread thread_;
};

struct FloodCase {
  const char* name;
  Stall stall;
  bool reopen;
  std::optional<unsigned> service_nofile;
};

void PrintTo(const FloodCase& c, std::ostream* os) { *os << c.name; }

class EndpointFlood : public ::testing::TestWithParam<FloodCase> {};

// 1,100 stalled connections for 30 s, a fresh SDK client's visit once a second meanwhile and a
// few after: at least 95% of the visits during the flood and all after it are served.
TEST_P(EndpointFlood, AFreshClientIsServedThroughStalledConnections) {
  const FloodCase& c = GetParam();
  constexpr std::size_t kFlood = 1100;
  if (!raise_own_limit(4096)) GTEST_SKIP() << "this process cannot open the flood's descriptors";
  Service svc(c.service_nofile);
  ASSERT_NE(svc.port, 0) << svc.proc->err();
  if (c.service_nofile) {  // prlimit has exec'd the service in its place, under the limit
    const std::string proc = "/proc/" + std::to_string(svc.pid());
    EXPECT_EQ(read_file(proc + "/comm"), "velmaris\n");
    EXPECT_NE(read_file(proc + "/limits").find("Max open files            " + std::to_string(*c.service_nofile)),
              std::string::npos)
        << read_file(proc + "/limits");
  }
  int during = 0, ok_during = 0;
  std::size_t closed = 0, timed_out = 0;
  {
    Flood flood(svc.port, kFlood, c.stall, c.reopen);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const Visits visits = visit_each_second(Clock::now(), std::chrono::seconds(29), [&] { return sdk_visit(svc.port); });
    during = visits.made;
    ok_during = visits.served;
    closed = flood.closed_by_service();
    timed_out = flood.timed_out();
  }
  std::printf("%d of %d visits served during the flood; %zu flood connections closed by the service, %zu with 408\n",
              ok_during, during, closed, timed_out);
  EXPECT_GE(ok_during * 100, during * 95) << ok_during << " of " << during << " visits served";
  EXPECT_GT(closed, 0u);
  if (!c.reopen) {  // none is left open past the headers' time limit, and the client is told why
    EXPECT_EQ(closed, kFlood);
    EXPECT_GT(timed_out, 0u);
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(sdk_visit(svc.port)) << "visit " << i << " after the flood";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(svc.proc->running()) << svc.proc->err();
}

INSTANTIATE_TEST_SUITE_P(Stalls, EndpointFlood,
                         ::testing::Values(FloodCase{"Held", Stall::Headers, false, std::nullopt},
                                           FloodCase{"Reopened", Stall::Headers, true, std::nullopt},
                                           FloodCase{"SlowBodiesReopened", Stall::Body, true, std::nullopt},
                                           FloodCase{"ReopenedUnder1024Descriptors", Stall::Headers, true, 1024u}),
                         [](const auto& info) { return std::string(info.param.name); });

using EndpointExpect = ServiceSuite;

// A 2 MB request sent with curl, which asks for a go-ahead for bodies over 1 MB: with the
// go-ahead's wait set far beyond the call's own bound, only a prompt 100 lets it through.
TEST_F(EndpointExpect, CurlGetsTheGoAheadAndTheAnswer) {
  ASSERT_NE(svc->port, 0);
  ASSERT_TRUE(sdk_visit(svc->port));
  const std::string url = "http://127.0.0.1:" + std::to_string(svc->port) + "/mcp";
  // A session for the big request.
  const fs::path init_body = svc->dir / "init.json", big_body = svc->dir / "big.json", head = svc->dir / "head.txt",
                 out = svc->dir / "out.txt", trace = svc->dir / "trace.txt";
  write_file(init_body, initialize_message(1));
  const std::string common = "curl -sS --max-time 20 --expect100-timeout 60 -H 'Content-Type: application/json' "
                             "-H 'Accept: application/json, text/event-stream' ";
  std::string cmd = common + "-D '" + head.string() + "' -o /dev/null --data-binary @'" + init_body.string() + "' " + url;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string h = read_file(head);
  auto at = h.find("mcp-session-id: ");
  if (at == std::string::npos) at = h.find("Mcp-Session-Id: ");
  ASSERT_NE(at, std::string::npos) << h;
  const std::string sid = h.substr(at + 16, 32);

  write_file(big_body, R"({"jsonrpc":"2.0","id":7,"method":"ping","params":{"pad":")" + std::string(2 << 20, 'a') + "\"}}");
  cmd = common + "-v -H 'Mcp-Session-Id: " + sid + "' -o '" + out.string() + "' --data-binary @'" + big_body.string() +
        "' " + url + " 2>'" + trace.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << read_file(trace);
  const std::string t = read_file(trace);
  EXPECT_NE(t.find("> Expect: 100-continue"), std::string::npos) << t;
  EXPECT_NE(t.find("< HTTP/1.1 100 Continue"), std::string::npos) << t;
  EXPECT_NE(t.find("< HTTP/1.1 200"), std::string::npos) << t;
  EXPECT_EQ(read_file(out), R"({"id":7,"jsonrpc":"2.0","result":{}})");
}

// A request that will be refused whatever its body holds gets its final status instead of the
// go-ahead, before it sends any of its body; one that will not gets "100 Continue".
TEST_F(EndpointExpect, RefusalsComeBeforeTheBody) {
  ASSERT_NE(svc->port, 0);
  struct Case {
    const char* what;
    std::string head;
    std::string first_line;
  };
  const std::string expect = "Expect: 100-continue\r\n";
  const std::vector<Case> cases = {
      {"over the body limit", post_head(svc->port, 5 << 20, expect), "HTTP/1.1 413 Payload Too Large"},
      {"another path", post_head(svc->port, 100, expect, "/other"), "HTTP/1.1 404 Not Found"},
      {"not JSON", post_head(svc->port, 100, expect, "/mcp", "text/plain"), "HTTP/1.1 415 Unsupported Media Type"},
      {"a foreign origin", post_head(svc->port, 100, expect + "Origin: http://evil.example\r\n"), "HTTP/1.1 403 Forbidden"},
      {"acceptable", post_head(svc->port, 100, expect), "HTTP/1.1 100 Continue"},
  };
  for (const auto& c : cases) {
    Connection conn(svc->port, std::chrono::seconds(10));
    ASSERT_TRUE(conn.ok());
    ASSERT_TRUE(conn.send(c.head)) << c.what;
    std::string got;
    char buf[4096];
    ssize_t n;
    while (got.find("\r\n") == std::string::npos && (n = ::recv(conn.fd(), buf, sizeof buf, 0)) > 0)
      got.append(buf, static_cast<std::size_t>(n));
    EXPECT_TRUE(got.starts_with(c.first_line + "\r\n")) << c.what << ": " << got;
  }
}

}  // namespace
}  // namespace vel::testing
