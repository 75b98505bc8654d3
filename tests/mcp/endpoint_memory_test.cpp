// The built service's MCP endpoint under floods that take memory, as a child process on loopback:
// bodies that arrive fast and then stop, clients that ask for megabytes and never read them, or
// read them slowly, and bodies that trickle in.  Meanwhile a client that keeps its connection, as
// pooling clients do, visits once a second; the service's memory is taken before the flood, at its
// peak and 15 s after the flood has ended.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <string_view>
#include <thread>
#include <vector>

#include "endpoint_floods.hpp"
#include "endpoint_support.hpp"

namespace vel::testing {
namespace {

// Connections that each declare a 4,000,000-byte body, send 2,000,000 bytes of it as fast as the
// socket takes them, then nothing; each one the service closes is opened again at once.
class BurstFlood {
 public:
  BurstFlood(std::uint16_t port, std::size_t count)
      : wire_("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
              "\r\nContent-Type: application/json\r\nContent-Length: 4000000\r\n\r\n" + std::string(2'000'000, ' ')),
        port_(port),
        fds_(count, pollfd{-1, 0, 0}),
        sent_(count, 0) {
    for (std::size_t i = 0; i < count; ++i) open_one(i);
    thread_ = std::thread([this] { run(); });
  }
  ~BurstFlood() {
    stop_ = true;
    thread_.join();
    for (auto& p : fds_)
      if (p.fd >= 0) ::close(p.fd);
  }
  std::size_t closed_by_service() const { return closed_.load(); }

 private:
  void open_one(std::size_t i) {
    const int fd = connect_nonblocking(port_);  // on failure, tried again on the next round
    fds_[i] = pollfd{fd, POLLOUT, 0};
    sent_[i] = 0;
  }
  void run() {
    char scratch[4096];
    while (!stop_) {
      for (std::size_t i = 0; i < fds_.size(); ++i)
        if (fds_[i].fd < 0) open_one(i);
      if (::poll(fds_.data(), fds_.size(), 50) <= 0) continue;
      for (std::size_t i = 0; i < fds_.size(); ++i) {
        pollfd& p = fds_[i];
        bool gone = (p.revents & (POLLERR | POLLHUP)) != 0;
        if (!gone && (p.revents & POLLOUT)) {
          ssize_t n = ::send(p.fd, wire_.data() + sent_[i], wire_.size() - sent_[i], MSG_NOSIGNAL);
          if (n > 0) sent_[i] += static_cast<std::size_t>(n);
          gone = n < 0 && errno != EAGAIN;
          if (sent_[i] == wire_.size()) p.events = POLLIN;  // all of the burst: now nothing more
        } else if (!gone && (p.revents & POLLIN)) {
          gone = ::recv(p.fd, scratch, sizeof scratch, 0) <= 0;  // an answer (503), then the close
        }
        p.revents = 0;
        if (!gone) continue;
        ::close(p.fd);
        p.fd = -1;
        ++closed_;
      }
    }
  }

  const std::string wire_;
  std::uint16_t port_;
  std::vector<pollfd> fds_;
  std::vector<std::size_t> sent_;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> closed_{0};
  std::thread thread_;
};

// MCP clients with a 4 KiB receive buffer that each open a session, call `search_pous` for
// `limit` POUs and never read the answer.  One that is not served is tried again 100 ms later;
// each keeps its connection until the flood ends.
class NonReaders {
 public:
  NonReaders(std::uint16_t port, std::size_t count, std::size_t limit) : port_(port) {
    call_ = R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"search_pous","arguments":{"limit":)" +
            std::to_string(limit) + "}}}";
    thread_ = std::thread([this, count] { run(count); });
  }
  ~NonReaders() {
    stop_ = true;
    thread_.join();
  }
  std::size_t calling() const { return calling_.load(); }

 private:
  bool call(Connection& c) {
    const int small = 4096;
    if (!c.ok() || ::setsockopt(c.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small) != 0) return false;
    if (!c.send(post(port_, initialize_message(1)))) return false;
    Reply r = c.reply();
    auto sid = r.header("Mcp-Session-Id");
    if (r.status != 200 || !sid) return false;
    const std::string session = "Mcp-Session-Id: " + *sid + "\r\nMCP-Protocol-Version: 2025-11-25\r\n";
    if (!c.send(post(port_, kInitialized, session)) || c.reply().status != 202) return false;
    return c.send(post(port_, call_, session));
  }
  void run(std::size_t count) {
    std::list<Connection> kept;
    while (!stop_ && kept.size() < count) {
      kept.emplace_back(port_, std::chrono::seconds(3));
      if (call(kept.back())) {
        ++calling_;
      } else {
        kept.pop_back();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  std::uint16_t port_;
  std::string call_;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> calling_{0};
  std::thread thread_;
};

// Connections that each send the head of a POST declaring a 4,000,000-byte body, then one byte of
// the body every 0.9 s; each one the service closes is opened again at once.
class TrickledBodies {
 public:
  TrickledBodies(std::uint16_t port, std::size_t count)
      : head_(post_head(port, 4'000'000)), port_(port), fds_(count, pollfd{-1, 0, 0}), made_(count, false),
        told_(count, false) {
    thread_ = std::thread([this] { run(); });
  }
  ~TrickledBodies() {
    stop_ = true;
    thread_.join();
    for (auto& p : fds_)
      if (p.fd >= 0) ::close(p.fd);
  }
  FloodTally tally() const { return {0, busy_.load(), other_.load(), closed_.load()}; }

 private:
  void open_one(std::size_t i) {
    fds_[i] = pollfd{connect_nonblocking(port_), POLLOUT, 0};  // -1: tried again next round
    made_[i] = told_[i] = false;
  }
  void run() {
    char scratch[4096];
    auto next_byte = Clock::now() + std::chrono::milliseconds(900);
    while (!stop_) {
      for (std::size_t i = 0; i < fds_.size(); ++i)
        if (fds_[i].fd < 0) open_one(i);
      const bool trickle = Clock::now() >= next_byte;
      if (trickle) next_byte += std::chrono::milliseconds(900);
      ::poll(fds_.data(), fds_.size(), 20);
      for (std::size_t i = 0; i < fds_.size(); ++i) {
        pollfd& p = fds_[i];
        if (p.fd < 0) continue;
        bool gone = (p.revents & (POLLERR | POLLHUP)) != 0;
        if (!gone && !made_[i] && (p.revents & POLLOUT)) {  // made: the head goes in one piece
          gone = ::send(p.fd, head_.data(), head_.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(head_.size());
          made_[i] = !gone;
          p.events = POLLIN;
        } else if (!gone && (p.revents & POLLIN)) {  // an answer (its status counted), then the close
          const ssize_t n = ::recv(p.fd, scratch, sizeof scratch, 0);
          if (n >= 12 && !told_[i]) {
            told_[i] = true;
            ++(std::string_view(scratch, 12) == "HTTP/1.1 503" ? busy_ : other_);
          }
          gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
        }
        if (!gone && made_[i] && trickle) gone = ::send(p.fd, "a", 1, MSG_NOSIGNAL) != 1;
        p.revents = 0;
        if (!gone) continue;
        ::close(p.fd);
        p.fd = -1;
        if (made_[i]) ++closed_;
      }
    }
  }

  const std::string head_;
  std::uint16_t port_;
  std::vector<pollfd> fds_;
  std::vector<bool> made_, told_;  // the head sent; the answer's status counted
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> busy_{0}, other_{0}, closed_{0};
  std::thread thread_;
};

struct MemoryCase {
  const char* name;
  std::optional<unsigned> service_nofile;  // a descriptor limit that lowers the cap
  std::size_t pous;                        // POUs added to the demo catalogue
  std::size_t non_readers;                 // 0: a burst flood of 1,100 connections
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class EndpointMemory : public ::testing::TestWithParam<MemoryCase> {};

Memory memory_now(pid_t pid) { return memory_of(pid).value_or(Memory{}); }

// A flood for 20 s, the kept client's visit once a second meanwhile and a few after: at least
// 95% of the visits during the flood and all after it are served; the service's peak resident
// memory stays within its budget plus 150 MB, the answers being made included, and 15 s after the
// flood its own memory is no more than 64 MB above what it was before (the catalogue's pages, mapped by every database connection
// that read it, are the file's, not the service's).
TEST_P(EndpointMemory, FloodsAreServedThroughWithinTheBudgetAndTheMemoryGoesBack) {
  const MemoryCase& c = GetParam();
  if (!raise_own_limit(4096)) GTEST_SKIP() << "this process cannot open the flood's descriptors";
  Service svc(c.service_nofile, c.pous);
  ASSERT_NE(svc.port, 0) << svc.proc->err();
  KeptClient probe(svc.port);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(probe.visit()) << "visit " << i << " before the flood";
  const Memory before = memory_now(svc.pid());
  int during = 0, ok_during = 0;
  std::size_t closed = 0, calling = 0;
  std::optional<Memory> at_end;
  {
    std::optional<BurstFlood> burst;
    std::optional<NonReaders> readers;
    if (c.non_readers) {
      readers.emplace(svc.port, c.non_readers, c.pous);
    } else {
      burst.emplace(svc.port, 1100);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const Visits visits = visit_each_second(Clock::now(), std::chrono::seconds(20), [&] { return probe.visit(); });
    during = visits.made;
    ok_during = visits.served;
    at_end = memory_of(svc.pid());
    if (burst) closed = burst->closed_by_service();
    if (readers) calling = readers->calling();
  }
  ASSERT_TRUE(at_end);
  std::printf("%d of %d visits served during the flood (%d connections); %zu burst connections closed, %zu "
              "non-readers called\n",
              ok_during, during, probe.connections(), closed, calling);
  EXPECT_GE(ok_during * 100, during * 95)
      << ok_during << " of " << during << " visits served; the last failed at " << probe.failure();
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(probe.visit()) << "visit " << i << " after the flood: " << probe.failure();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::this_thread::sleep_for(std::chrono::seconds(14));
  const Memory after = memory_now(svc.pid());
  std::printf("resident: %zu MiB before, %zu MiB at the peak, %zu MiB 15 s after; of it the service's own: %zu "
              "MiB before, %zu MiB after\n",
              before.rss / kMiB, at_end->peak / kMiB, after.rss / kMiB, before.own / kMiB, after.own / kMiB);
  EXPECT_LE(at_end->peak, kBudget + 150 * 1000 * 1000);
  EXPECT_GT(after.own, 0u);
  EXPECT_LE(after.own, before.own + 64 * 1000 * 1000);
  EXPECT_TRUE(probe.visit()) << "at the end: " << probe.failure();
  EXPECT_TRUE(svc.proc->running()) << svc.proc->err();
}

// The non-readers' answers: 7.4 MB for 27,000 POUs (more than the kernel buffers of a
// connection take), 11 MB for 40,000.
INSTANTIATE_TEST_SUITE_P(Floods, EndpointMemory,
                         ::testing::Values(MemoryCase{"BurstsThatStop", std::nullopt, 0, 0},
                                           MemoryCase{"NonReadersAtACapOf100", 548u, 27000, 110},
                                           MemoryCase{"NonReadersOfLargeAnswers", std::nullopt, 40000, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

// The get_pou call with spaces in its object, to `size` bytes.
std::string padded_get_pou(std::size_t size) {
  std::string call = kGetPou;
  if (size > call.size()) call.insert(call.size() - 1, size - call.size(), ' ');
  return call;
}

struct OwnMemoryCase {
  const char* name;
  std::size_t pous;               // POUs added to the demo catalogue, all asked for by the readers
  std::size_t clients;            // flood connections
  std::optional<Pace> pace;       // readers that take their answers so; none: trickled bodies
  int receive_buffer;             // of each reader's socket
  int fresh_probers;              // clients visiting on fresh connections beside the kept one
  std::size_t probe_call = 0;     // the kept client's call padded to this size (0: as it is)
};

void PrintTo(const OwnMemoryCase& c, std::ostream* os) { *os << c.name; }

class EndpointOwnMemory : public ::testing::TestWithParam<OwnMemoryCase> {};

// A flood for 20 s that the service must not simply hold in memory: the kept client's visit once
// a second meanwhile (and the fresh probers' visits) and a few after: at least 95% of the visits
// during the flood and all after it are served, and the service's own memory, sampled from before
// the flood to the end, peaks within its budget plus 150 MB.
TEST_P(EndpointOwnMemory, FloodsAreServedThroughWithTheServicesOwnMemoryWithinTheBudget) {
  const OwnMemoryCase& c = GetParam();
  if (!raise_own_limit(4096)) GTEST_SKIP() << "this process cannot open the flood's descriptors";
  Service svc(std::nullopt, c.pous);
  ASSERT_NE(svc.port, 0) << svc.proc->err();
  KeptClient probe(svc.port, c.probe_call ? padded_get_pou(c.probe_call) : kGetPou);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(probe.visit()) << "visit " << i << " before the flood";
  if (c.fresh_probers) {
    ASSERT_TRUE(sdk_visit(svc.port)) << "a fresh visit before the flood";
  }
  const Memory before = memory_now(svc.pid());
  OwnMemoryPeak own(svc.pid());
  int during = 0, ok_during = 0, fresh = 0, ok_fresh = 0;
  FloodTally tally;
  double taken_per_reader = 0;  // bytes a second
  {
    std::optional<PacedReaders> readers;
    std::optional<TrickledBodies> bodies;
    const auto start = Clock::now();
    if (c.pace) {
      readers.emplace(svc.port, c.clients, c.pous, *c.pace, c.receive_buffer);
    } else {
      bodies.emplace(svc.port, c.clients);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::optional<FreshProbers> probers;
    if (c.fresh_probers) probers.emplace(svc.port, c.fresh_probers);
    const Visits visits = visit_each_second(Clock::now(), std::chrono::seconds(20), [&] { return probe.visit(); });
    during = visits.made;
    ok_during = visits.served;
    if (probers) {
      probers->stop();
      fresh = probers->visits();
      ok_fresh = probers->served();
    }
    tally = readers ? readers->tally() : bodies->tally();
    if (readers)
      taken_per_reader = static_cast<double>(readers->taken()) / static_cast<double>(c.clients) /
                         std::chrono::duration<double>(Clock::now() - start).count();
  }
  std::printf("%d of %d visits served during the flood (%d connections); %d of %d fresh visits served\n", ok_during,
              during, probe.connections(), ok_fresh, fresh);
  std::printf("flood: %zu calls answered 200, %zu answers 503, %zu other refusals, %zu connections closed by the "
              "service; each reader took %.2f bytes/s\n",
              tally.served, tally.busy, tally.other, tally.closed, taken_per_reader);
  EXPECT_GE(ok_during * 100, during * 95)
      << ok_during << " of " << during << " visits served; the last failed at " << probe.failure();
  EXPECT_GE(ok_fresh * 100, fresh * 95) << ok_fresh << " of " << fresh << " fresh visits served";
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(probe.visit()) << "visit " << i << " after the flood: " << probe.failure();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::this_thread::sleep_for(std::chrono::seconds(14));
  const Memory after = memory_now(svc.pid());
  const std::size_t peak = own.peak();
  std::printf("the service's own memory: %zu MiB before, %zu MiB at the peak, %zu MiB 15 s after\n",
              before.own / kMiB, peak / kMiB, after.own / kMiB);
  EXPECT_GT(peak, 0u);
  EXPECT_LE(peak, kBudget + 150 * 1000 * 1000) << peak / kMiB << " MiB";
  EXPECT_TRUE(probe.visit()) << "at the end: " << probe.failure();
  EXPECT_TRUE(svc.proc->running()) << svc.proc->err();
}

// Readers of 27.5 MB answers (100,000 POUs) at 1.5 MB/s each: 40 of them ask for 1.1 GB at once.
// Readers that take a byte every 0.9 s of 7.4 MB answers (27,000 POUs): each looks alive, and 500
// of them, below the cap, ask for 3.7 GB.  Bodies of 4 MB that trickle in, while the kept client's
// call is 64 KiB, a body past the read buffer that must be given room.
INSTANTIATE_TEST_SUITE_P(
    Floods, EndpointOwnMemory,
    ::testing::Values(
        OwnMemoryCase{"ReadersOfLargeAnswersAt1500KBps", 100000, 40,
                      Pace{15000, std::chrono::milliseconds(10)}, 128 * 1024, 4},
        OwnMemoryCase{"SlowReadersOfAByteIn900ms", 27000, 500, Pace{1, std::chrono::milliseconds(900)}, 4096, 0},
        OwnMemoryCase{"TrickledBodiesUnderA64KiBCall", 0, 100, std::nullopt, 0, 0, 65536}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vel::testing
