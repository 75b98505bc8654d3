// The MCP session table: which session makes room for a new one at the cap, expiry, and the
// table shared by threads that use their sessions beside threads that only open new ones.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mcp/session_table.hpp"
#include "echo_handler.hpp"

namespace vel::mcp {
namespace {

using testing::EchoHandler;
using namespace std::chrono_literals;

HandlerPtr handler() { return std::make_shared<const EchoHandler>(); }

TEST(SessionTable, CapEvictsTheLeastRecentlyUsedIdleSessionAndExpiresIdleOnes) {
  SessionTable t(handler(), 2, std::chrono::minutes(10));
  auto t0 = Clock::now();
  auto a = t.create(t0);
  auto b = t.create(t0 + std::chrono::seconds(1));
  EXPECT_EQ(a->handler, b->handler);  // one registry shared, not copied per session
  auto busy = t.acquire(a->id, t0 + std::chrono::seconds(2));  // a is serving a request
  ASSERT_TRUE(busy);
  auto c = t.create(t0 + std::chrono::seconds(3));  // evicts b, not the busy a
  ASSERT_TRUE(c);
  EXPECT_FALSE(t.acquire(b->id, t0 + std::chrono::seconds(4)));
  auto busy_c = t.acquire(c->id, t0 + std::chrono::seconds(4));
  EXPECT_FALSE(t.create(t0 + std::chrono::seconds(5)));  // every session busy: refused
  t.release(busy, t0 + std::chrono::seconds(5));
  t.release(busy_c, t0 + std::chrono::seconds(5));
  EXPECT_FALSE(t.acquire(a->id, t0 + std::chrono::minutes(11)));  // idle too long
  EXPECT_EQ(t.size(), 1u);
}

// A table driven by a script of steps, one second apart, each a word:
//   +a  create session a (a refused create is noted)   ua  a request of a, begun and ended
//   [a  a request of a begun                           ]a  the last request of a begun, ended
//   -a  remove a                                       >N  N minutes pass (in place of a second)
// and what is live at the end: each session that `acquire` still finds.
class Script {
 public:
  Script(std::size_t cap, Clock::duration expiry) : table_(handler(), cap, expiry) {}

  // The sessions live after `steps`, in name order, then "!" and the refused creates.
  std::string run(const std::string& steps) {
    std::istringstream in(steps);
    std::string refused;
    for (std::string w; in >> w;) {
      const char name = w.size() > 1 ? w[1] : '?';
      if (w[0] == '>') {
        now_ += std::chrono::minutes(std::stoi(w.substr(1)));
        continue;
      }
      now_ += 1s;
      switch (w[0]) {
        case '+':
          if (auto s = table_.create(now_))
            ids_[name] = s->id;
          else
            refused += name;
          break;
        case 'u':
          if (auto s = table_.acquire(ids_[name], now_)) table_.release(s, now_);
          break;
        case '[':
          if (auto s = table_.acquire(ids_[name], now_)) held_[name].push_back(s);
          break;
        case ']':
          if (!held_[name].empty()) {
            table_.release(held_[name].back(), now_);
            held_[name].pop_back();
          }
          break;
        case '-':
          table_.remove(ids_[name]);
          break;
        default:
          ADD_FAILURE() << "no step " << w;
      }
    }
    now_ += 1s;
    std::string live;
    for (const auto& [name, id] : ids_)
      if (auto s = table_.acquire(id, now_)) {
        live += name;
        table_.release(s, now_);
      }
    EXPECT_EQ(table_.size(), live.size());  // nothing kept that cannot be found
    return refused.empty() ? live : live + "!" + refused;
  }

 private:
  SessionTable table_;
  Clock::time_point now_ = Clock::now();
  std::map<char, std::string> ids_;
  std::map<char, std::vector<std::shared_ptr<Session>>> held_;
};

// Which session makes room at the cap: unused sessions first, oldest first, then used ones, least
// recently used first; but used ones first while unused ones hold fewer than a quarter of the
// table (2 of 8 places; none below 8); never a busy one; expired ones before all.  The first group
// is where this differs from dropping the least recently used idle session, used or not; the
// second, where the quarter left to new sessions makes it agree.
TEST(SessionTable, MakesRoomWithUnusedSessionsBeforeUsedOnes) {
  struct Case {
    const char* what;
    std::size_t cap;
    const char* steps;
    const char* live;
  };
  const std::vector<Case> cases = {
      {"a used session outlives newer unused ones", 3, "+a ua +b +c +d +e", "ade"},
      {"a churn of unused sessions drops only its own kind", 4, "+a +b ua ub +c +d +e +f +g +h +i", "abhi"},
      {"a session used once, long ago, outlives any number of unused ones", 2, "+a ua +b +c +d +e +f +g", "ag"},
      {"a session busy through the churn, then idle, outlives it", 2, "+a [a +b +c ]a +d +e", "ae"},
      {"a new session, unused, goes before a used one idle for longer", 2, "+a +b ua ub +c +d", "bd"},
      {"with a quarter of a table unused or more, an unused session goes", 8,
       "+a +b +c +d +e ua ub uc ud ue +f +g +h +i +j", "abcdehij"},

      {"with less than a quarter unused, the least recently used goes", 8,
       "+a +b +c +d +e +f +g ua ub uc ud ue uf ug +h +i", "bcdefghi"},
      {"a new session outlives a flood of sessions that each make a request", 8,
       "+a +b +c +d +e +f +g ua ub uc ud ue uf ug +h +i ui +j uj +k uk", "defghijk"},
      {"with every used session busy, an unused one goes all the same", 8,
       "+a +b +c +d +e +f +g [a [b [c [d [e [f [g +h +i", "abcdefgi"},

      {"unused sessions go oldest first", 2, "+a +b +c", "bc"},
      {"with every session used, the least recently used goes", 3, "+a +b +c ua ub uc ua ub +d", "abd"},
      {"the unused session goes, not the busy one", 2, "+a [a +b +c", "ac"},
      {"a busy session never goes: with every one busy, no room", 2, "+a [a +b [b +c ]a ]b", "ab!c"},
      {"a session with one of its two requests ended is still busy", 1, "+a [a [a ]a +b", "a!b"},
      {"a session whose requests have all ended can go", 1, "+a [a [a ]a ]a +b", "b"},
      {"removing a session makes room without dropping one", 2, "+a ua +b -a +c", "bc"},
      {"a session removed while it serves is gone once it ends", 2, "+a [a -a ]a +b +c", "bc"},
      {"an expired used session goes before an unused one", 2, "+a ua >25 +b >6 +c", "bc"},
      {"expired sessions, used or not, are dropped, not found", 3, "+a ua +b >31", ""},
      {"a busy session does not expire", 2, "+a [a >31 +b +c ]a", "ac"},
  };
  for (const Case& c : cases) {
    Script s(c.cap, std::chrono::minutes(30));
    EXPECT_EQ(s.run(c.steps), c.live) << c.what << ": " << c.steps;
  }
}

// Sessions that go on being used stay live, every request of theirs served, while other threads
// open unused sessions as fast as they can, ten times the table's size each; the table never
// holds more than its cap, and no create is refused (there is always an unused session to drop).
TEST(SessionTable, SessionsInUseOutliveAChurnOfUnusedOnesAcrossThreads) {
  constexpr std::size_t kCap = 64, kKept = 4, kChurners = 4, kCreates = 10 * kCap, kRequests = 2000;
  SessionTable t(handler(), kCap, std::chrono::minutes(30));
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < kKept; ++i) {
    auto s = t.create();
    t.release(t.acquire(s->id));
    kept.push_back(s->id);
  }
  std::atomic<std::size_t> refused{0}, lost{0}, over_cap{0};
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < kChurners; ++i)
    threads.emplace_back([&] {
      for (std::size_t n = 0; n < kCreates; ++n) {
        if (!t.create()) ++refused;
        if (t.size() > kCap) ++over_cap;
      }
    });
  for (const std::string& id : kept)
    threads.emplace_back([&t, &lost, id] {
      for (std::size_t n = 0; n < kRequests; ++n) {
        auto s = t.acquire(id);
        if (!s) {
          ++lost;
          return;
        }
        t.release(s);
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(lost.load(), 0u);
  EXPECT_EQ(refused.load(), 0u);
  EXPECT_EQ(over_cap.load(), 0u);
  EXPECT_EQ(t.size(), kCap);
}

}  // namespace
}  // namespace vel::mcp
