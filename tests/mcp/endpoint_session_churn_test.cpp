// The built service's MCP endpoint under a churn of sessions: one client that sends `initialize`
// on a fresh connection, reads the answer and closes, again and again, as fast as it can, makes
// thousands of sessions a second, each of them never used.  Clients that opened their session
// before and call a tool on it once a second, and clients that visit on fresh connections as SDK
// clients do, are served all the same.  A churn whose sessions each make one request as well
// (`notifications/initialized`) still leaves the fresh clients served.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "endpoint_floods.hpp"
#include "endpoint_support.hpp"

namespace vel::testing {
namespace {

// How long the flood lasts, in seconds.
constexpr int kFloodSeconds = 20;

// One client that opens sessions as fast as it can: a fresh connection, `initialize`, its answer
// read whole (with `use`, then `notifications/initialized` on the session and its answer), the
// connection closed; then the next.  Each connection's waits are bounded by 2 s.
class SessionChurn {
 public:
  SessionChurn(std::uint16_t port, bool use) : port_(port), use_(use), thread_([this] { run(); }) {}
  ~SessionChurn() { stop(); }
  SessionChurn(const SessionChurn&) = delete;
  SessionChurn& operator=(const SessionChurn&) = delete;

  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::size_t opened() const { return opened_.load(); }   // answered 200 with a session id
  std::size_t refused() const { return refused_.load(); }  // answered 503
  std::size_t failed() const { return failed_.load(); }    // not connected, no whole answer, or another one

 private:
  void run() {
    const std::string request = post(port_, initialize_message(1));
    while (!stop_) {
      Connection c(port_);
      if (!c.ok() || !c.send(request)) {
        ++failed_;
        continue;
      }
      const Reply r = c.reply();
      const auto sid = r.header("Mcp-Session-Id");
      if (r.status == 200 && sid) {
        ++opened_;
        const std::string session = "Mcp-Session-Id: " + *sid + "\r\nMCP-Protocol-Version: 2025-11-25\r\n";
        if (use_ && (!c.send(post(port_, kInitialized, session)) || c.reply().status != 202)) ++failed_;
      } else if (r.status == 503) {
        ++refused_;
      } else {
        ++failed_;
      }
    }
  }

  std::uint16_t port_;
  bool use_;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> opened_{0}, refused_{0}, failed_{0};
  std::thread thread_;
};

// A client that opens its session once (`initialize` and `notifications/initialized` on a fresh
// connection) and then calls `get_pou` on it, each call on a fresh connection.
class KeptSession {
 public:
  explicit KeptSession(std::uint16_t port) : port_(port) {}
  // True when the session was opened.
  bool open() {
    Connection c(port_, std::chrono::seconds(3));
    if (!c.ok() || !c.send(post(port_, initialize_message(1)))) return false;
    const Reply r = c.reply();
    const auto sid = r.header("Mcp-Session-Id");
    if (r.status != 200 || !sid) return false;
    session_ = "Mcp-Session-Id: " + *sid + "\r\nMCP-Protocol-Version: 2025-11-25\r\n";
    return c.send(post(port_, kInitialized, session_)) && c.reply().status == 202;
  }
  // True when the call was answered with the POU; else its status is noted (0: no whole answer).
  bool call() {
    Connection c(port_, std::chrono::seconds(3));
    const Reply r = c.ok() && c.send(post(port_, kGetPou, session_)) ? c.reply() : Reply{};
    if (r.status == 200 && r.body.find("TON") != std::string::npos) return true;
    last_failure_ = r.status;
    return false;
  }
  int last_failure() const { return last_failure_; }

 private:
  std::uint16_t port_;
  std::string session_;
  int last_failure_ = -1;  // -1: none yet
};

// What a churn beside kept sessions and fresh visits came to.
struct ChurnFigures {
  int calls = 0, served = 0;               // on the kept sessions, during the churn
  int probe_visits = 0, probes_served = 0;  // fresh visits
  std::size_t opened = 0, refused = 0, failed = 0;
  double per_second = 0;  // sessions opened
  int served_after = 0;   // kept sessions that serve a call after the churn
};

// For `seconds`, the churn (its sessions used or not) beside four clients with a session each,
// opened before it, that call a tool on it with a pause of 1 s between calls, each a quarter
// second after the one before, and two clients that visit once a second on fresh connections.
ChurnFigures churn_beside_clients(const Service& svc, bool use, int seconds) {
  constexpr std::size_t kKept = 4;
  ChurnFigures f;
  std::vector<KeptSession> kept;
  for (std::size_t i = 0; i < kKept; ++i) {
    kept.emplace_back(svc.port);
    EXPECT_TRUE(kept.back().open()) << "session " << i;
    EXPECT_TRUE(kept.back().call()) << "session " << i << " before the churn";
  }
  std::vector<Visits> visits(kKept);
  {
    SessionChurn churn(svc.port, use);
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the table is full of the churn's sessions
    const std::size_t opened_before = churn.opened();
    FreshProbers probers(svc.port, 2);
    const auto began = Clock::now();
    std::vector<std::thread> callers;
    for (std::size_t i = 0; i < kKept; ++i)
      callers.emplace_back([&, i] {
        const auto from = began + std::chrono::milliseconds(250 * i);
        visits[i] = visit_each_second(from, std::chrono::seconds(seconds), [&] { return kept[i].call(); });
      });
    for (auto& t : callers) t.join();
    probers.stop();
    f.probe_visits = probers.visits();
    f.probes_served = probers.served();
    f.opened = churn.opened() - opened_before;
    f.per_second = static_cast<double>(f.opened) / std::chrono::duration<double>(Clock::now() - began).count();
    churn.stop();
    f.refused = churn.refused();
    f.failed = churn.failed();
  }
  for (const Visits& v : visits) f.calls += v.made, f.served += v.served;
  std::printf("%d of %d calls on kept sessions served; %d of %d fresh visits served; churn%s: %.0f sessions opened a "
              "second, %zu refused with 503, %zu failed\n",
              f.served, f.calls, f.probes_served, f.probe_visits, use ? " of used sessions" : "", f.per_second,
              f.refused, f.failed);
  for (std::size_t i = 0; i < kKept; ++i) {
    if (visits[i].served < visits[i].made)
      std::printf("kept session %zu: %d of %d served, the last failure answered %d\n", i, visits[i].served,
                  visits[i].made, kept[i].last_failure());
    f.served_after += kept[i].call();
  }
  EXPECT_GE(f.calls, static_cast<int>(kKept) * seconds / 2);  // the callers ran throughout
  EXPECT_GT(f.probe_visits, seconds);                         // both probers ran throughout
  EXPECT_GE(f.probes_served * 100, f.probe_visits * 95) << f.probes_served << " of " << f.probe_visits
                                                          << " fresh visits served";
  EXPECT_EQ(f.refused, 0u);  // no session was serving a request long
  EXPECT_TRUE(sdk_visit(svc.port));
  EXPECT_TRUE(svc.proc->running()) << svc.proc->err();
  return f;
}

// The churn of unused sessions for 20 s: at least 95% of the calls of the kept sessions, and of
// the fresh visits, are served during it, and the kept sessions still serve after it.  The churn
// opens more than ten times the table's 1,024 sessions, so that each unused one is dropped for a
// newer one many times over (with the least recently used session dropped instead, none of the
// kept sessions, idle for 1 s, lived to its next call).
TEST(EndpointSessionChurn, LeavesSessionsInUseAndFreshClientsServed) {
  Service svc;
  ASSERT_NE(svc.port, 0) << svc.proc->err();
  const ChurnFigures f = churn_beside_clients(svc, false, kFloodSeconds);
  EXPECT_GE(f.served * 100, f.calls * 95) << f.served << " of " << f.calls << " calls on kept sessions served";
  EXPECT_EQ(f.served_after, 4);
  EXPECT_GT(f.opened, std::size_t{10} * 1024);
}

// A churn of sessions that each make a request, for 10 s: those fill the table, and the kept
// sessions compete with them by recency (what they got is printed; at more than 1,024 sessions a
// second, a session idle for 1 s is dropped); fresh visits are still served: each one's new
// session is not dropped by the churn's next one before its next request.
TEST(EndpointSessionChurn, LeavesFreshClientsServedBesideAChurnOfUsedSessions) {
  Service svc;
  ASSERT_NE(svc.port, 0) << svc.proc->err();
  const ChurnFigures f = churn_beside_clients(svc, true, kFloodSeconds / 2);
  EXPECT_GT(f.opened, std::size_t{1024});  // the table filled with used sessions
}

}  // namespace
}  // namespace vel::testing
