// Which connection makes room for a new one, which writers are closed for the memory budget, the
// connection table that applies both and keeps the budget, the time by which a body's bytes are
// due, and the connection cap left by a descriptor limit.
#include <gtest/gtest.h>

#include "connection_table.hpp"
#include "mcp/descriptor_budget.hpp"
#include "mcp/http_router.hpp"

namespace vel::mcp {
namespace {

using namespace std::chrono_literals;
const Clock::time_point t0{};

TEST(ShedChoice, TheOldestProgressWhateverItsStageNeverOneRoutedNorAWriterWhoseClientReads) {
  struct Case {
    const char* what;
    std::vector<ShedCandidate> open;
    std::optional<std::size_t> victim;
  };
  const auto now = t0 + 10s;
  const auto stall = 1s;
  const std::vector<Case> cases = {
      {"nothing open", {}, std::nullopt},
      {"the oldest in its headers before a younger idle one",
       {{Stage::Headers, t0}, {Stage::Idle, t0 + 5s}, {Stage::Routing, t0}},
       0},
      {"the longest idle", {{Stage::Idle, t0 + 3s}, {Stage::Idle, t0 + 1s}, {Stage::Idle, t0 + 2s}}, 1},
      {"a kept-alive client just answered is the youngest",
       {{Stage::Idle, now - 1ms}, {Stage::Headers, t0 + 8s}, {Stage::Headers, t0 + 7s}},
       2},
      {"a body that stopped long ago, whatever it received before",
       {{Stage::Headers, t0 + 2s}, {Stage::Body, t0, 2'000'000}, {Stage::Idle, t0 + 1s}},
       1},
      {"a body that has just received a byte is younger than an idle one",
       {{Stage::Body, now - 10ms}, {Stage::Idle, t0 + 8s}},
       1},
      {"a body that has just received a byte still goes when it is the oldest",
       {{Stage::Body, now - 10ms}, {Stage::Headers, now}},
       0},
      {"a body waiting for room is as stalled as one that stopped",
       {{Stage::Body, t0 + 4s}, {Stage::Idle, t0 + 6s}},
       0},
      {"a writer whose socket has taken nothing for the stall time",
       {{Stage::Answering, t0 + 2s, 8'000'000}, {Stage::Idle, t0 + 3s}},
       0},
      {"a writer whose client is reading is kept, older though it is",
       {{Stage::Answering, now - 100ms}, {Stage::Idle, now}},
       1},
      {"a refused connection letting its client's bytes go", {{Stage::Closing, t0 + 1s}, {Stage::Idle, t0 + 2s}}, 0},
      {"a writer whose socket took its last byte exactly the stall time ago is stalled",
       {{Stage::Answering, now - stall}},
       0},
      {"every one routed or written to a client that reads",
       {{Stage::Routing, t0}, {Stage::Answering, now - 999ms}, {Stage::Answering, now}},
       std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(shed_choice(c.open, now, stall), c.victim) << c.what;
}

TEST(WritersToClose, StalledWritersOldestFirstUntilTheExcessIsCovered) {
  struct Case {
    const char* what;
    std::vector<ShedCandidate> open;
    std::size_t total;
    std::vector<std::size_t> closed;
  };
  const auto now = t0 + 10s;
  const std::size_t budget = 100;
  const std::vector<Case> cases = {
      {"within the budget nothing is closed", {{Stage::Answering, t0, 60}, {Stage::Answering, t0, 40}}, 100, {}},
      {"the oldest stalled writer covers the excess",
       {{Stage::Answering, t0 + 2s, 60}, {Stage::Answering, t0 + 1s, 60}},
       120,
       {1}},
      {"oldest first until enough is freed",
       {{Stage::Answering, t0 + 3s, 30}, {Stage::Answering, t0 + 1s, 10}, {Stage::Answering, t0 + 2s, 30},
        {Stage::Answering, t0 + 4s, 30}},
       150,
       {1, 2, 0}},
      {"a writer whose client reads is never closed, even past the budget",
       {{Stage::Answering, now - 10ms, 500}, {Stage::Answering, t0, 20}},
       520,
       {1}},
      {"a single answer larger than the whole budget, read", {{Stage::Answering, now, 1000}}, 1000, {}},
      {"stalled bodies, idle and routed connections are not writers",
       {{Stage::Body, t0, 80}, {Stage::Idle, t0}, {Stage::Routing, t0, 50}, {Stage::Answering, t0, 0}},
       130,
       {}},
      {"the stalled writers cannot cover all of it: all of them go",
       {{Stage::Answering, t0, 10}, {Stage::Body, now, 200}, {Stage::Answering, t0 + 1s, 10}},
       220,
       {0, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(writers_to_close(c.open, c.total, budget, now, 1s), c.closed) << c.what;
}

TEST(ConnectionTable, AFullTableShedsToAdmitAndRefusesWhenAllAreAtWork) {
  ConnectionTable table({.capacity = 2, .budget = 1000, .stall = 1s});
  std::vector<int> shed;
  auto a = table.admit([&] { shed.push_back(1); }, {}, t0);
  auto b = table.admit([&] { shed.push_back(2); }, {}, t0 + 1s);
  ASSERT_TRUE(a && b);
  a->enter(Stage::Routing, t0 + 2s);
  // Full: the new connection takes b's place (b stalled in its headers, a is being routed).
  auto c = table.admit([&] { shed.push_back(3); }, {}, t0 + 3s);
  ASSERT_TRUE(c);
  EXPECT_EQ(shed, std::vector<int>{2});
  EXPECT_EQ(table.size(), 2u);
  table.leave(*b);  // the shed connection's own end changes nothing
  EXPECT_EQ(table.size(), 2u);

  c->enter(Stage::Answering, t0 + 4800ms);  // its socket has just taken a byte of its answer
  EXPECT_FALSE(table.admit([&] { shed.push_back(4); }, {}, t0 + 5s));  // nothing to shed: refused
  EXPECT_FALSE(table.shed_one(t0 + 5s));
  EXPECT_TRUE(table.shed_one(t0 + 6s));  // out of descriptors: the writer has stalled since
  EXPECT_EQ(shed, (std::vector<int>{2, 3}));
  EXPECT_EQ(table.size(), 1u);
  table.leave(*a);
  EXPECT_EQ(table.size(), 0u);
}

// One run of the memory budget, step by step: reservations granted, kept waiting and granted in
// turn; answers counted whatever the total, at the stalled writers' expense; what leaves given
// back.  Each step gives what it must return and the state after it.
TEST(ConnectionTable, TheBudgetCountsBodiesAndAnswersTogether) {
  enum class Op { Reserve, ReserveAlways, Withdraw, Charge, Release, Sweep, Leave, Enter };
  struct Step {
    const char* what;
    Op op;
    int slot;
    std::size_t bytes = 0;
    std::chrono::milliseconds at{};
    Stage stage = Stage::Body;
    bool returns = true;             // of reserve (granted), charge and sweep (still over)
    std::size_t held;                // the table's total after the step
    std::vector<int> woken = {};     // slots told their reservation was granted, so far
    std::vector<int> shed = {};      // slots closed, so far
  };
  const std::vector<Step> steps = {
      {"a body's room within the budget", Op::Reserve, 0, 600, 0ms, Stage::Body, true, 600},
      {"a second body finds no room and waits", Op::Reserve, 1, 500, 0ms, Stage::Body, false, 600},
      {"a third one waits behind it, though it would fit", Op::Reserve, 2, 300, 0ms, Stage::Body, false, 600},
      {"a first read's worth is always given", Op::ReserveAlways, 3, 50, 0ms, Stage::Body, true, 650},
      {"the first body is routed: its room is given back, the waiting ones get theirs in turn",
       Op::Release, 0, 600, 0ms, Stage::Body, true, 850, {1, 2}},
      {"its answer is counted past the budget; no writer has stalled", Op::Charge, 0, 400, 100ms, Stage::Answering,
       true, 1250, {1, 2}},
      {"the answer's client reads", Op::Enter, 0, 0, 900ms, Stage::Answering, true, 1250, {1, 2}},
      {"still reading: nothing to close yet", Op::Sweep, 0, 0, 1500ms, Stage::Answering, true, 1250, {1, 2}},
      {"a second answer, from a client that never reads; the sweep runs already", Op::Charge, 3, 100, 1600ms,
       Stage::Answering, false, 1350, {1, 2}},
      {"a reservation waits while the total is past the budget", Op::Reserve, 2, 100, 1600ms, Stage::Body, false,
       1350, {1, 2}},
      {"it gives up at its deadline", Op::Withdraw, 2, 0, 1700ms, Stage::Body, true, 1350, {1, 2}},
      {"both writers stalled: the oldest goes, and that is enough", Op::Sweep, 0, 0, 3000ms, Stage::Answering, false,
       950, {1, 2}, {0}},
      {"the closed writer's own end changes nothing", Op::Leave, 0, 0, 3000ms, Stage::Answering, true, 950, {1, 2},
       {0}},
      {"a body leaves with what it held", Op::Leave, 1, 0, 3000ms, Stage::Body, true, 450, {1, 2}, {0}},
      {"room again", Op::Reserve, 2, 100, 3000ms, Stage::Body, true, 550, {1, 2}, {0}},
  };
  ConnectionTable table({.capacity = 8, .budget = 1000, .stall = 1s});
  std::vector<int> woken, shed;
  std::vector<std::shared_ptr<ConnectionSlot>> slots;
  for (int i = 0; i < 4; ++i)
    slots.push_back(table.admit([&shed, i] { shed.push_back(i); }, [&woken, i] { woken.push_back(i); }, t0));
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ConnectionSlot& slot = *slots[static_cast<std::size_t>(s.slot)];
    const auto at = t0 + s.at;
    if (s.op != Op::Leave && s.op != Op::Sweep) slot.enter(s.stage, at);
    bool got = true;
    switch (s.op) {
      case Op::Reserve: got = table.reserve(slot, s.bytes); break;
      case Op::ReserveAlways: got = table.reserve(slot, s.bytes, true); break;
      case Op::Withdraw: table.withdraw(slot); break;
      case Op::Charge: got = table.charge(slot, s.bytes, at); break;
      case Op::Release: table.release(slot, s.bytes); break;
      case Op::Sweep: got = table.sweep(at); break;
      case Op::Leave: table.leave(slot); break;
      case Op::Enter: break;
    }
    EXPECT_EQ(got, s.returns);
    EXPECT_EQ(table.held(), s.held);
    EXPECT_EQ(woken, s.woken);
    EXPECT_EQ(shed, s.shed);
  }
  EXPECT_EQ(table.take_peak(), 1350u);
  for (auto& s : slots) table.leave(*s);
  EXPECT_EQ(table.held(), 0u);
  EXPECT_EQ(table.take_peak(), 550u);  // the most since the last take
  EXPECT_EQ(table.take_peak(), 0u);
}

// A reservation larger than the whole budget is granted once nothing else is held (and a body
// alone may grow past it), and the sweep that a charge past the budget starts is asked for once
// while it runs.
TEST(ConnectionTable, WhatIsLargerThanTheBudgetStillGoes) {
  ConnectionTable table({.capacity = 4, .budget = 100, .stall = 1s});
  std::vector<int> woken;
  auto a = table.admit([] {}, [&] { woken.push_back(0); }, t0);
  auto b = table.admit([] {}, [&] { woken.push_back(1); }, t0);
  EXPECT_TRUE(table.reserve(*a, 500));  // nothing else held
  EXPECT_FALSE(table.reserve(*b, 500));
  table.release(*a, 500);
  EXPECT_EQ(woken, std::vector<int>{1});
  EXPECT_TRUE(table.reserve(*b, 300));  // alone, it grows on
  EXPECT_EQ(table.held(), 800u);
  a->enter(Stage::Answering, t0);
  EXPECT_TRUE(table.charge(*a, 50, t0));   // past the budget: a sweep is to start
  EXPECT_FALSE(table.charge(*a, 50, t0));  // it runs already
  EXPECT_TRUE(table.sweep(t0 + 500ms));    // a's client is not stalled yet
  b->enter(Stage::Routing, t0);
  EXPECT_TRUE(table.sweep(t0 + 2s));  // a goes, b is routed: still past the budget
  EXPECT_EQ(table.held(), 800u);
  table.release(*b, 800);
  EXPECT_FALSE(table.sweep(t0 + 2s));
  EXPECT_TRUE(table.charge(*b, 200, t0 + 2s));  // a new sweep is to start
}

// Requests are routed only while the answers being written leave the total within the budget:
// bodies past it by their first reads do not stop answers; an answer does, until it is written
// or its stalled writer is closed.  Beside requests being routed, one more is routed only while
// the budget has room, for each, to make an answer as large as the recent largest and hold it
// (twice its size).
TEST(ConnectionTable, RequestsAreRoutedWhileAnswersLeaveRoom) {
  ConnectionTable table({.capacity = 4, .budget = 100, .stall = 1s});
  auto a = table.admit([] {}, {}, t0);
  auto b = table.admit([] {}, {}, t0);
  EXPECT_TRUE(table.reserve(*a, 90));
  EXPECT_TRUE(table.reserve(*b, 50, true));  // past the budget by a first read
  ASSERT_TRUE(table.begin_routing()) << "bodies alone";
  EXPECT_FALSE(table.begin_routing()) << "beside one routed, before any answer is known";
  a->enter(Stage::Routing, t0);
  table.release(*a, 90);
  table.routed(80);
  a->enter(Stage::Answering, t0);
  EXPECT_TRUE(table.charge(*a, 80, t0));
  EXPECT_FALSE(table.begin_routing()) << "an answer keeps the total at 130";
  table.release(*b, 50);
  ASSERT_TRUE(table.begin_routing()) << "80 held";
  EXPECT_FALSE(table.begin_routing()) << "no room to make two more answers of 80";
  table.routed(10);  // the recent largest forgets a sixteenth: 75
  b->enter(Stage::Answering, t0 + 500ms);
  table.charge(*b, 10, t0 + 500ms);
  ASSERT_TRUE(table.begin_routing()) << "90 held, within the budget";
  EXPECT_FALSE(table.begin_routing()) << "90 + 2 * 2 * 75 > 100";
  EXPECT_FALSE(table.sweep(t0 + 2s));  // within the budget: no writer is closed
  table.release(*a, 80);
  table.routed(4);  // 71
  ASSERT_TRUE(table.begin_routing()) << "10 held, none routed";
  EXPECT_FALSE(table.begin_routing()) << "10 + 2 * 2 * 71 > 100";
  table.routed(4);  // 67
  for (int i = 0; i < 23; ++i) {  // small answers: 63, 60, ... 39, ... 22
    ASSERT_TRUE(table.begin_routing());
    table.routed(1);
  }
  ASSERT_TRUE(table.begin_routing());
  EXPECT_TRUE(table.begin_routing()) << "10 + 2 * 2 * 22 <= 100";
}

// Memory goes back once a whole period stays under a quarter of the most held since it last
// went back, and only after that most reached the mark; each row is one period's peak.
TEST(MemoryReturn, AfterAFloodHasEndedNeverUnderASteadyOrSmallLoad) {
  struct Period {
    std::size_t peak;
    bool returns;
  };
  const std::vector<std::pair<const char*, std::vector<Period>>> cases = {
      {"a flood, then quiet", {{10, false}, {400, false}, {300, false}, {150, false}, {0, true}, {0, false}}},
      {"falling at a quarter", {{400, false}, {100, true}, {100, false}}},
      {"a steady load", {{300, false}, {300, false}, {280, false}, {300, false}}},
      {"never at the mark", {{99, false}, {0, false}, {99, false}, {0, false}}},
      {"a second flood", {{100, false}, {0, true}, {50, false}, {120, false}, {20, true}}},
  };
  for (const auto& [name, periods] : cases) {
    MemoryReturn r(100);
    for (std::size_t i = 0; i < periods.size(); ++i)
      EXPECT_EQ(r.after_period(periods[i].peak), periods[i].returns) << name << ", period " << i;
  }
}

TEST(HttpSettings, ABodyIsDueByWhatHasArrivedNotByWhatWasDeclared) {
  HttpSettings s;
  s.body_min_rate = 64 * 1024;
  EXPECT_EQ(s.body_due(0), 0s);
  EXPECT_EQ(s.body_due(64 * 1024), 1s);
  EXPECT_EQ(s.body_due(32 * 1024), 500ms);
  EXPECT_EQ(s.body_due(s.request.max_body), 64s);
  EXPECT_EQ(s.body_due(UINT64_MAX), s.body_due(1ull << 40));  // no overflow
}

TEST(DescriptorBudget, TheCapIsWhatTheServiceLeaves) {
  const DescriptorNeeds needs;
  EXPECT_EQ(connection_cap(1 << 20, 1024), 1024u);
  EXPECT_EQ(connection_cap(1024, 1024), 1024 - needs.total());
  EXPECT_EQ(connection_cap(needs.total(), 1024), 16u);  // a tiny limit still serves a few
  EXPECT_EQ(connection_cap(0, 1024), 16u);
  EXPECT_GE(raise_descriptor_limit(), 1024u);
  EXPECT_EQ(raise_descriptor_limit(), descriptor_limit());
}

}  // namespace
}  // namespace vel::mcp
