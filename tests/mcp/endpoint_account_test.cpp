// The built service's MCP endpoint under floods that test how it accounts for what its requests
// will cost, as a child process on loopback: large answers asked for by a kind of request that
// has so far answered small, requests of megabytes whose method no one knows, small requests of
// the same kind as large ones, an answer larger than the whole memory budget asked for again and
// again, and connections that pipeline thousands of requests and read nothing.  Meanwhile
// clients visit on fresh connections and a client that keeps its connection visits once a
// second; what they are served, how long a visit takes and the service's memory at its peak are
// printed and checked.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "endpoint_floods.hpp"
#include "endpoint_support.hpp"

namespace vel::testing {
namespace {

// POUs added to the demo catalogue so that `search_pous` of all of them answers about 24.7 MB,
// and a limit past all of them.
constexpr std::size_t kLargePous = 90000;
constexpr std::size_t kAll = 10'000'000;

double mib(std::size_t bytes) { return static_cast<double>(bytes) / static_cast<double>(kMiB); }
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The slot a kind of request would fall in, were kinds folded into a table of 256 slots from the
// FNV-1a hash of their method and of the tool they call (each part ended by a 0xff byte), so
// that kinds sharing a slot shared what is expected of them.  The service keys its kinds exactly,
// from what it knows; the unknown methods below are named to fall in the slots of the probes'
// own kinds all the same, the names that would steer such a table the most.  Parts are added in
// order; a part may be added in pieces, then ended.
class KindSlot {
 public:
  KindSlot& piece(std::string_view text) {
    for (unsigned char c : text) h_ = (h_ ^ c) * 1099511628211ull;
    return *this;
  }
  KindSlot& end() {
    h_ = (h_ ^ 0xffu) * 1099511628211ull;
    return *this;
  }
  KindSlot& part(std::string_view text) { return piece(text).end(); }
  std::size_t slot() const {
    const std::uint64_t k = h_ ? h_ : 1;
    return static_cast<std::size_t>((k ^ (k >> 29) ^ (k >> 47)) % 256);
  }

 private:
  std::uint64_t h_ = 14695981039346656037ull;
};

// A client that, once a second, opens a session on a fresh connection and sends a request whose
// method is a name no one knows, another each time, the whole body about `size` bytes: a name
// whose kind falls in each of `slots` in turn (any, when there are none).  Its answer, which
// names the method, is as large.  It reads each answer and counts their statuses (0: none came,
// -1: the session was not opened).  A visit under way when it is stopped is finished.
class UnknownMethods {
 public:
  UnknownMethods(std::uint16_t port, std::size_t size, std::vector<std::size_t> slots) {
    thread_ = std::thread([this, port, size, slots = std::move(slots)] {
      const std::string start = R"({"jsonrpc":"2.0","id":3,"method":")";
      const std::string name = "unknown_method_" + std::string(size - std::min(size, start.size() + 40), 'x');
      KindSlot named;
      named.piece(name);
      std::uint64_t suffix = 0;
      for (auto next = Clock::now(); !stop_ && sent_ < 1000; next += std::chrono::seconds(1)) {
        while (!stop_ && Clock::now() < next) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (stop_) break;
        std::string tail;
        for (int tries = 0; tries < 100000; ++tries) {
          tail = "_" + std::to_string(++suffix);
          if (slots.empty() || KindSlot(named).piece(tail).end().slot() == slots[sent_ % slots.size()]) break;
        }
        ++sent_;
        const int status = visit(port, start + name + tail + "\"}");
        std::lock_guard lk(mu_);
        ++statuses_[status];
      }
    });
  }
  ~UnknownMethods() { stop(); }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::string statuses() const {
    std::lock_guard lk(mu_);
    std::string out;
    for (const auto& [status, n] : statuses_) out += " " + std::to_string(n) + " x " + std::to_string(status);
    return out;
  }

 private:
  static int visit(std::uint16_t port, const std::string& body) {
    Connection c(port, std::chrono::seconds(10));
    if (!c.ok() || !c.send(post(port, initialize_message(1)))) return -1;
    Reply r = c.reply();
    auto sid = r.header("Mcp-Session-Id");
    if (r.status != 200 || !sid) return -1;
    const std::string session = "Mcp-Session-Id: " + *sid + "\r\nMCP-Protocol-Version: 2025-11-25\r\n";
    if (!c.send(post(port, kInitialized, session)) || c.reply().status != 202) return -1;
    if (!c.send(post(port, body, session))) return 0;
    return c.reply(/*keep_body=*/false).status;
  }

  std::atomic<bool> stop_{false};
  int sent_ = 0;  // on its thread only
  mutable std::mutex mu_;
  std::map<int, int> statuses_;
  std::thread thread_;
};

// A flood of slow readers of large answers, with what else comes beside it.
struct LargeAnswerCase {
  const char* name;
  std::size_t readers;  // slow readers of `search_pous` of the whole catalogue (about 24.7 MB)
  std::size_t small_searches_first = 0;  // `search_pous` of one POU, one after another, before the flood
  bool unknown_methods = false;          // a client asking, once a second, a 4 MB method no one knows
  bool probes_search = false;            // the probes' call is `search_pous` of one POU (else get_pou)
  std::chrono::milliseconds head_pause{0};  // the probes' pause between each POST's head and its body
};

void PrintTo(const LargeAnswerCase& c, std::ostream* os) { *os << c.name; }

class EndpointLargeAnswers : public ::testing::TestWithParam<LargeAnswerCase> {};

// Readers that take 100 KB/s of answers of 24.7 MB (an answer is held for minutes, above the rate
// at which a writer is closed), beside four clients visiting on fresh connections and the kept
// client, once a second each for 20 s: at least 95% of either's visits are served, the fresh
// visits' median is under 1 s, the service's own memory peaks within its budget plus 150 MB, and
// every 503 to a request with an id names that id.
TEST_P(EndpointLargeAnswers, AreHeldWithinTheBudgetWhileOthersAreServedPromptly) {
  const LargeAnswerCase& c = GetParam();
  if (!raise_own_limit(4096)) GTEST_SKIP() << "this process cannot open the flood's descriptors";
  const auto began = Clock::now();
  Service svc(std::nullopt, kLargePous);
  ASSERT_NE(svc.port, 0) << svc.proc->err();
  VisitOptions how;
  if (c.probes_search) how = VisitOptions{search_pous_call(1), "\"result\""};
  how.head_pause = c.head_pause;
  KeptClient kept(svc.port, how.call);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(kept.visit()) << "visit " << i << " before the flood";
  BusyIds before_ids;
  ASSERT_TRUE(probe_visit(svc.port, how, before_ids)) << "a fresh visit before the flood";
  if (c.small_searches_first) {
    Connection s(svc.port, std::chrono::seconds(5));
    ASSERT_TRUE(s.send(post(svc.port, initialize_message(1))));
    auto sid = s.reply().header("Mcp-Session-Id");
    ASSERT_TRUE(sid);
    const std::string session = "Mcp-Session-Id: " + *sid + "\r\nMCP-Protocol-Version: 2025-11-25\r\n";
    ASSERT_TRUE(s.send(post(svc.port, kInitialized, session)));
    ASSERT_EQ(s.reply().status, 202);
    for (std::size_t i = 0; i < c.small_searches_first; ++i) {
      ASSERT_TRUE(s.send(post(svc.port, search_pous_call(1, 10 + i), session)));
      ASSERT_EQ(s.reply().status, 200) << "small search " << i;
    }
  }
  const Memory before = memory_of(svc.pid()).value_or(Memory{});
  OwnMemoryPeak own(svc.pid());
  int during = 0, ok_during = 0, fresh = 0, ok_fresh = 0;
  std::optional<Clock::duration> median;
  FloodTally tally;
  BusyIds ids;
  std::size_t answer = 0;
  std::string unknown;
  {
    PacedReaders readers(svc.port, c.readers, kAll, Pace{1000, std::chrono::milliseconds(10)}, 64 * 1024);
    std::optional<UnknownMethods> odd;
    if (c.unknown_methods)  // names that share the slots of the probes' kinds
      odd.emplace(svc.port, 4'000'000,
                  std::vector<std::size_t>{KindSlot().part("initialize").slot(),
                                           KindSlot().part("tools/call").part(c.probes_search ? "search_pous" : "get_pou").slot()});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    FreshProbers probers(svc.port, 4, how);
    const Visits visits = visit_each_second(Clock::now(), std::chrono::seconds(20), [&] { return kept.visit(); });
    during = visits.made;
    ok_during = visits.served;
    probers.stop();
    fresh = probers.visits();
    ok_fresh = probers.served();
    median = probers.median();
    ids = probers.busy_ids();
    if (odd) {
      odd->stop();
      unknown = odd->statuses();
    }
    tally = readers.tally();
    ids.add(readers.busy_ids());
    answer = readers.answer_size();
  }
  const std::size_t peak = own.peak();
  std::printf("%d of %d kept visits served (%d connections); %d of %d fresh visits served, median %s\n", ok_during,
              during, kept.connections(), ok_fresh, fresh,
              median ? (std::to_string(ms(*median)) + " ms").c_str() : "not served");
  std::printf("readers: %zu answers of %.1f MB taken whole, %zu answers 503, %zu other refusals, %zu connections "
              "closed by the service; %zu 503s to requests with an id, %zu without it%s\n",
              tally.served, static_cast<double>(answer) / 1e6, tally.busy, tally.other, tally.closed, ids.with_id,
              ids.wrong, unknown.empty() ? "" : ("; unknown methods answered:" + unknown).c_str());
  std::printf("the service's own memory: %.0f MiB before, %.0f MiB at the peak; %.0f s in all\n", mib(before.own),
              mib(peak), std::chrono::duration<double>(Clock::now() - began).count());
  EXPECT_GE(ok_during * 100, during * 95) << ok_during << " of " << during << " kept visits served";
  EXPECT_GE(ok_fresh * 100, fresh * 95) << ok_fresh << " of " << fresh << " fresh visits served";
  EXPECT_TRUE(median) << "not even half the fresh visits were served";
  if (median) {
    EXPECT_LT(*median, std::chrono::seconds(1)) << ms(*median) << " ms";
  }
  EXPECT_GT(peak, 0u);
  EXPECT_LE(peak, kBudget + 150 * 1000 * 1000) << mib(peak) << " MiB";
  EXPECT_EQ(ids.wrong, 0u) << ids.wrong << " of " << ids.with_id << " 503s without their request's id, as "
                           << ids.first_wrong;
  EXPECT_TRUE(kept.visit()) << "after the flood";
  EXPECT_TRUE(svc.proc->running()) << svc.proc->err();
}

// Forty readers that come after 100 searches of one POU, which make the search look small; sixty
// beside a client whose requests of 4 MB name methods no one knows, named so that their kinds
// share the slots of the probes' `initialize` and `get_pou` (first with the probes sending as SDK
// clients do, then with each head of their POSTs 30 ms before its body); forty beside probes
// whose call is itself a search, of one POU.
INSTANTIATE_TEST_SUITE_P(
    Floods, EndpointLargeAnswers,
    ::testing::Values(LargeAnswerCase{"AfterSmallAnswersOfTheirKind", 40, 100},
                      LargeAnswerCase{"BesideUnknownMethodsOf4MB", 60, 0, true},
                      LargeAnswerCase{"BesideUnknownMethodsOf4MBProbedHeadFirst", 60, 0, true, false,
                                      std::chrono::milliseconds(30)},
                      LargeAnswerCase{"BesideSearchesOfOnePou", 40, 0, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// An answer larger than the whole budget (all of 1,060,000 POUs, about 297 MB), asked for again
// and again by a client that reads at full speed and comes back as each 503 tells it, beside four
// clients reading answers of 1 MB at full speed in a loop, for 20 s: the service's own memory
// peaks within its budget plus the making of one such answer (twice its size) plus 150 MB; the large answer is served at some time, and so are the small readers; and once they
// are gone, the large answer is served at once.
TEST(EndpointAnswerPastTheBudget, IsServedInTurnWithinTheBudgetAndOneMaking) {
  constexpr std::size_t kPous = 1'060'000;
  const auto began = Clock::now();
  Service svc(std::nullopt, kPous);
  ASSERT_NE(svc.port, 0) << svc.proc->err();
  const double started = std::chrono::duration<double>(Clock::now() - began).count();
  auto open = [&](Connection& c) -> std::optional<std::string> {
    if (!c.ok() || !c.send(post(svc.port, initialize_message(1)))) return std::nullopt;
    auto sid = c.reply().header("Mcp-Session-Id");
    if (!sid) return std::nullopt;
    std::string session = "Mcp-Session-Id: " + *sid + "\r\nMCP-Protocol-Version: 2025-11-25\r\n";
    if (!c.send(post(svc.port, kInitialized, session)) || c.reply().status != 202) return std::nullopt;
    return session;
  };
  int asked = 0, served = 0, busy = 0, other = 0;
  std::size_t answer = 0;
  Clock::duration waited{};  // in the 503s' Retry-After
  FloodTally small;
  std::optional<Memory> at_end;
  std::size_t own_peak = 0;
  {
    OwnMemoryPeak own(svc.pid());
    PacedReaders readers(svc.port, 4, 3600, Pace{65536, std::chrono::milliseconds(1)}, 0);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::unique_ptr<Connection> conn;
    std::string session;
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end && asked < 1000) {
      if (!conn || conn->closed_by_peer()) {
        conn = std::make_unique<Connection>(svc.port, std::chrono::seconds(35));
        auto s = open(*conn);
        if (!s) {
          ++other;
          conn.reset();
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          continue;
        }
        session = *s;
      }
      ++asked;
      Reply r;
      if (conn->send(post(svc.port, search_pous_call(kAll), session))) r = conn->reply(/*keep_body=*/false);
      if (r.status == 200) {
        ++served;
        answer = std::max(answer, r.length);
      } else if (r.status == 503) {
        ++busy;
        const auto after = std::chrono::seconds(std::clamp(std::atoi(r.header("Retry-After").value_or("1").c_str()), 0, 5));
        waited += after;
        std::this_thread::sleep_for(after);
      } else {
        ++other;
        conn.reset();
      }
    }
    at_end = memory_of(svc.pid());
    own_peak = own.peak();
    small = readers.tally();
  }
  ASSERT_TRUE(at_end);
  // On a service that holds nothing else, the answer is made and written to a client that reads it.
  Connection last(svc.port, std::chrono::seconds(35));
  auto session = open(last);
  ASSERT_TRUE(session);
  ASSERT_TRUE(last.send(post(svc.port, search_pous_call(kAll), *session)));
  const Reply alone = last.reply(/*keep_body=*/false);
  EXPECT_EQ(alone.status, 200) << "the large answer asked alone";
  if (alone.status == 200) answer = std::max(answer, alone.length);
  std::printf("the large answer, %.1f MB: %d times asked during the flood, %d served, %d answered 503 (%.0f s "
              "waited as told), %d other failures\n",
              static_cast<double>(answer) / 1e6, asked, served, busy, std::chrono::duration<double>(waited).count(),
              other);
  std::printf("the small readers: %zu answers taken whole, %zu answers 503, %zu other refusals, %zu connections "
              "closed by the service\n",
              small.served, small.busy, small.other, small.closed);
  std::printf("resident at the peak: %.0f MiB, of it the service's own %.0f MiB; the catalogue and the service took "
              "%.0f s to start, %.0f s in all\n",
              mib(at_end->peak), mib(own_peak), started, std::chrono::duration<double>(Clock::now() - began).count());
  ASSERT_GT(answer, kBudget) << "the large answer was never served";
  EXPECT_GT(served, 0) << "the large answer, asked " << asked << " times as the 503s told, was never served";
  // The service's own memory: the catalogue's pages, which each database connection that reads the
  // whole table maps again, count in the resident figure as often as they are mapped.
  EXPECT_LE(own_peak, kBudget + 2 * answer + 150 * 1000 * 1000) << mib(own_peak) << " MiB";
  EXPECT_GT(small.served, 0u);
  EXPECT_TRUE(svc.proc->running()) << svc.proc->err();
}

// Connections that each pipeline `requests` GETs of /mcp (each answered 405) as fast as their
// sockets take them and read nothing; each one the service closes is opened again at once.
class PipelinedNonReaders {
 public:
  PipelinedNonReaders(std::uint16_t port, std::size_t count, std::size_t requests)
      : port_(port), fds_(count, pollfd{-1, 0, 0}), sent_(count, 0), made_(count, false) {
    const std::string get = "GET /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    wire_.reserve(get.size() * requests);
    for (std::size_t i = 0; i < requests; ++i) wire_ += get;
    thread_ = std::thread([this] { run(); });
  }
  ~PipelinedNonReaders() {
    stop_ = true;
    thread_.join();
    for (auto& p : fds_)
      if (p.fd >= 0) ::close(p.fd);
  }
  std::size_t made() const { return made_count_.load(); }
  std::size_t closed_by_service() const { return closed_.load(); }
  std::size_t not_made() const { return failed_.load(); }
  std::size_t whole() const { return whole_.load(); }  // connections that sent all their requests

 private:
  void open_one(std::size_t i) {
    fds_[i] = pollfd{connect_nonblocking(port_), POLLOUT, 0};  // -1: tried again next round
    sent_[i] = 0;
    made_[i] = false;
  }
  void run() {
    while (!stop_) {
      for (std::size_t i = 0; i < fds_.size(); ++i)
        if (fds_[i].fd < 0) open_one(i);
      if (::poll(fds_.data(), fds_.size(), 20) <= 0) continue;
      for (std::size_t i = 0; i < fds_.size(); ++i) {
        pollfd& p = fds_[i];
        if (p.fd < 0 || !p.revents) continue;
        bool gone = (p.revents & (POLLERR | POLLHUP | POLLRDHUP)) != 0;
        if (!gone && (p.revents & POLLOUT)) {
          if (!made_[i]) {
            made_[i] = true;
            ++made_count_;
          }
          const ssize_t n = ::send(p.fd, wire_.data() + sent_[i], wire_.size() - sent_[i], MSG_NOSIGNAL);
          if (n > 0) sent_[i] += static_cast<std::size_t>(n);
          gone = n < 0 && errno != EAGAIN && errno != EINTR;
          if (sent_[i] == wire_.size()) {
            p.events = POLLRDHUP;  // all sent: now only the service's close is waited for
            ++whole_;
          }
        }
        p.revents = 0;
        if (!gone) continue;
        ++(made_[i] ? closed_ : failed_);
        ::close(p.fd);
        p.fd = -1;
      }
    }
  }

  std::string wire_;
  std::uint16_t port_;
  std::vector<pollfd> fds_;
  std::vector<std::size_t> sent_;
  std::vector<bool> made_;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> made_count_{0}, closed_{0}, failed_{0}, whole_{0};
  std::thread thread_;
};

// 1,100 connections, past the service's cap of 1,024, that each pipeline 3,000 GETs and read none
// of the answers, for 20 s: the kept client, which checks its connection before each visit as a
// pooling client does, has at least 95% of its visits, once a second, served, and all after.
TEST(EndpointPipelinedNonReaders, LeaveAClientThatKeepsItsConnectionServed) {
  if (!raise_own_limit(4096)) GTEST_SKIP() << "this process cannot open the flood's descriptors";
  const auto began = Clock::now();
  Service svc;
  ASSERT_NE(svc.port, 0) << svc.proc->err();
  KeptClient kept(svc.port);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(kept.visit()) << "visit " << i << " before the flood";
  int during = 0, ok_during = 0, kept_before = kept.connections();
  std::size_t made = 0, closed = 0, not_made = 0, whole = 0;
  {
    PipelinedNonReaders flood(svc.port, 1100, 3000);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const Visits visits = visit_each_second(Clock::now(), std::chrono::seconds(20), [&] { return kept.visit(); });
    during = visits.made;
    ok_during = visits.served;
    made = flood.made();
    closed = flood.closed_by_service();
    not_made = flood.not_made();
    whole = flood.whole();
  }
  std::printf("%d of %d kept visits served (%d connections made for them); flood: %zu connections made, %zu of them "
              "sent all their requests, %zu closed by the service, %zu not made; %.0f s in all\n",
              ok_during, during, kept.connections() - kept_before, made, whole, closed, not_made,
              std::chrono::duration<double>(Clock::now() - began).count());
  EXPECT_GE(ok_during * 100, during * 95) << ok_during << " of " << during << " visits served";
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(kept.visit()) << "visit " << i << " after the flood";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(svc.proc->running()) << svc.proc->err();
}

}  // namespace
}  // namespace vel::testing
