// The built service's MCP endpoint under a flood of connections that each ask one thing, read the
// answer and stay silent, kept alive, past the connection cap, each one the service closes opened
// again at once: a client that keeps its connection and checks it before reuse, as a pooling
// client does, and clients that visit on fresh connections, as SDK clients do, are served all
// the same.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "endpoint_floods.hpp"
#include "endpoint_support.hpp"

namespace vel::testing {
namespace {

// How long the flood lasts, in seconds.
constexpr int kFloodSeconds = 20;

// Connections that each send one `ping` without a session (answered 400, the connection kept
// alive), read its answer and send nothing more; each one the service closes is opened again at
// once.  One thread polls them all, every wait bounded.
class IdleReconnectFlood {
 public:
  IdleReconnectFlood(std::uint16_t port, std::size_t count)
      : request_(post(port, R"({"jsonrpc":"2.0","id":1,"method":"ping"})")), port_(port) {
    fds_.resize(count, pollfd{-1, 0, 0});
    made_.resize(count, false);
    kept_.resize(count, false);
    for (std::size_t i = 0; i < count; ++i) open_one(i);
    thread_ = std::thread([this] { run(); });
  }
  ~IdleReconnectFlood() {
    stop_ = true;
    thread_.join();
    for (auto& p : fds_)
      if (p.fd >= 0) ::close(p.fd);
  }
  IdleReconnectFlood(const IdleReconnectFlood&) = delete;
  IdleReconnectFlood& operator=(const IdleReconnectFlood&) = delete;

  std::size_t made() const { return made_count_.load(); }        // connections made, their request sent
  std::size_t answered() const { return answered_.load(); }      // their `ping` answered 400
  std::size_t refused() const { return refused_.load(); }        // answered 503 (too many connections)
  std::size_t closed() const { return closed_.load(); }          // closed by the service after their 400
  std::size_t other() const { return other_.load(); }            // answered anything else

 private:
  void open_one(std::size_t i) {
    fds_[i] = pollfd{connect_nonblocking(port_), POLLOUT, 0};  // on failure, tried again on the next round
    made_[i] = false;
    kept_[i] = false;
  }
  void run() {
    char scratch[4096];
    while (!stop_) {
      for (std::size_t i = 0; i < fds_.size(); ++i)
        if (fds_[i].fd < 0) open_one(i);
      if (::poll(fds_.data(), fds_.size(), 50) <= 0) continue;
      for (std::size_t i = 0; i < fds_.size(); ++i) {
        pollfd& p = fds_[i];
        if (p.fd < 0 || p.revents == 0) continue;
        bool gone = false;
        if (!made_[i]) {
          gone = (p.revents & (POLLERR | POLLHUP)) != 0 ||
                 ::send(p.fd, request_.data(), request_.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request_.size());
          if (!gone) {
            made_[i] = true;
            ++made_count_;
            p.events = POLLIN;
          }
        } else {
          const ssize_t n = ::recv(p.fd, scratch, sizeof scratch, 0);  // its answer, then only the close
          const std::string_view got(scratch, n > 0 ? static_cast<std::size_t>(n) : 0);
          if (got.starts_with("HTTP/1.1 400")) {
            ++answered_;
            kept_[i] = true;
          } else if (got.starts_with("HTTP/1.1 503"))
            ++refused_;
          else if (got.starts_with("HTTP/"))
            ++other_;
          gone = n <= 0;
          if (gone && kept_[i]) ++closed_;
        }
        p.revents = 0;
        if (!gone) continue;
        ::close(p.fd);
        p.fd = -1;
      }
    }
  }

  const std::string request_;
  std::uint16_t port_;
  std::vector<pollfd> fds_;
  std::vector<bool> made_;  // its request sent
  std::vector<bool> kept_;  // its request answered 400, the connection kept
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> made_count_{0}, answered_{0}, refused_{0}, closed_{0}, other_{0};
  std::thread thread_;
};

// 1,100 such connections, past the service's cap of 1,024, for 20 s: the table is full of
// connections answered within the last 2 s.  A client that keeps its connection, checking it
// before each visit, visits once a second, and two clients visit once a second on fresh
// connections: at least 95% of the visits of each during the flood, and all after it, are served.
TEST(EndpointIdleReconnectFlood, LeavesKeptAndFreshClientsServed) {
  constexpr std::size_t kFlood = 1100;
  if (!raise_own_limit(4096)) GTEST_SKIP() << "this process cannot open the flood's descriptors";
  Service svc;
  ASSERT_NE(svc.port, 0) << svc.proc->err();
  KeptClient kept(svc.port);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(kept.visit()) << "visit " << i << " before the flood";
  int during = 0, ok_during = 0;
  const int kept_before = kept.connections();
  int probe_visits = 0, probes_served = 0;
  std::size_t made = 0, answered = 0, refused = 0, closed = 0, other = 0;
  double seconds = 0;
  {
    IdleReconnectFlood flood(svc.port, kFlood);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    FreshProbers probers(svc.port, 2);
    const auto began = Clock::now();
    const std::size_t made_before = flood.made();
    const Visits visits = visit_each_second(began, std::chrono::seconds(kFloodSeconds), [&] { return kept.visit(); });
    during = visits.made;
    ok_during = visits.served;
    probers.stop();
    probe_visits = probers.visits();
    probes_served = probers.served();
    seconds = std::chrono::duration<double>(Clock::now() - began).count();
    made = flood.made() - made_before;
    answered = flood.answered();
    refused = flood.refused();
    closed = flood.closed();
    other = flood.other();
  }
  std::printf("%d of %d kept visits served (%d connections made for them); %d of %d fresh visits served; flood: "
              "%.0f connections made a second, %zu pings answered, %zu refused with 503, %zu other answers, %zu "
              "closed by the service\n",
              ok_during, during, kept.connections() - kept_before, probes_served, probe_visits,
              static_cast<double>(made) / seconds, answered, refused, other, closed);
  EXPECT_GE(ok_during * 100, during * 95) << ok_during << " of " << during << " kept visits served";
  EXPECT_GE(probes_served * 100, probe_visits * 95) << probes_served << " of " << probe_visits << " fresh visits served";
  EXPECT_GT(probe_visits, kFloodSeconds);  // both probers ran throughout
  EXPECT_GT(answered, kFlood);             // the flood was answered, and the table filled
  EXPECT_GT(closed, 0u);
  EXPECT_EQ(other, 0u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(kept.visit()) << "kept visit " << i << " after the flood";
    EXPECT_TRUE(sdk_visit(svc.port)) << "fresh visit " << i << " after the flood";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(svc.proc->running()) << svc.proc->err();
}

}  // namespace
}  // namespace vel::testing
