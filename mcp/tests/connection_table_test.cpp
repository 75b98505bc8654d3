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

TEST(HoldersToClose, StalledWritersAndBodiesOldestFirstUntilTheExcessIsCovered) {
  struct Case {
    const char* what;
    std::vector<ShedCandidate> open;
    std::size_t wanted;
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
      {"a body whose client stopped sending pays as a stalled writer does; one that keeps coming does not",
       {{Stage::Answering, t0 + 2s, 30}, {Stage::Body, t0 + 1s, 40}, {Stage::Body, now - 10ms, 80}},
       150,
       {1, 0}},
      {"a body that waits for room, or a request for its turn, is never closed for it",
       {{Stage::Body, t0, 80, true}, {Stage::Headers, t0, 30, true}, {Stage::Answering, t0 + 1s, 10}},
       200,
       {2}},
      {"idle, routed and refused connections and writers holding nothing are not holders",
       {{Stage::Idle, t0}, {Stage::Routing, t0, 50}, {Stage::Closing, t0, 50}, {Stage::Answering, t0, 0}},
       130,
       {}},
      {"the stalled holders cannot cover all of it: all of them go",
       {{Stage::Answering, t0, 10}, {Stage::Body, now, 200}, {Stage::Answering, t0 + 1s, 10}},
       220,
       {0, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(holders_to_close(c.open, c.wanted, budget, now, 1s), c.closed) << c.what;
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

// Runs of the memory budget, step by step: each step gives what it must return and the state
// after it.  The budget is 1000 bytes, a small answer at most 20 bytes, a claim three times the
// answer expected.  Before a run, requests of kind 1 were answered 300 bytes, of kind 2 100 bytes
// and of kind 3 10 bytes; kind 9 has not been answered yet.
// A shed slot's memory is being freed until its task leaves (Leave).
enum class Op { Reserve, ReserveAlways, EndBody, Withdraw, Release, Route, Routed, Sweep, Enter, Leave };
struct Step {
  const char* what;
  Op op;
  int slot;
  std::size_t bytes = 0;  // of Reserve, Release and Routed
  std::uint64_t kind = 0;  // of Route and Routed
  std::chrono::milliseconds at{};
  Stage stage = Stage::Body;
  bool returns = true;  // of Reserve (granted), Withdraw and Route (let through), Routed (held), Sweep (still wanted)
  std::size_t held = 0;     // the table's total after the step
  std::size_t claimed = 0;  // its claims
  std::vector<int> woken = {};  // slots told their room or turn was granted, so far
  std::vector<int> shed = {};   // slots closed, so far
};

void run_steps(const std::vector<Step>& steps) {
  ConnectionTable table({.capacity = 16, .budget = 1000, .stall = 1s, .small = 20, .making = 3});
  std::vector<int> woken, shed;
  std::vector<std::shared_ptr<ConnectionSlot>> open;
  for (int i = 0; i < 5; ++i)
    open.push_back(table.admit([&shed, i] { shed.push_back(i); }, [&woken, i] { woken.push_back(i); }, t0));
  auto teacher = table.admit([] {}, {}, t0);
  for (auto [kind, bytes] : {std::pair{1, 300}, {2, 100}, {3, 10}}) {
    EXPECT_TRUE(table.begin_routing(*teacher, kind, t0));  // the first of its kind
    EXPECT_TRUE(table.routed(*teacher, kind, bytes));
    table.release(*teacher, bytes);
  }
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ConnectionSlot& slot = *open[static_cast<std::size_t>(s.slot)];
    const auto at = t0 + s.at;
    if (s.op != Op::Sweep && s.op != Op::Leave) slot.enter(s.stage, at);
    bool got = true;
    switch (s.op) {
      case Op::Reserve: got = table.reserve(slot, s.bytes, false, at); break;
      case Op::ReserveAlways: got = table.reserve(slot, s.bytes, true, at); break;
      case Op::EndBody: table.end_body(slot); break;
      case Op::Withdraw: got = table.withdraw(slot); break;
      case Op::Release: table.release(slot, s.bytes); break;
      case Op::Route: got = table.begin_routing(slot, s.kind, at); break;
      case Op::Routed: got = table.routed(slot, s.kind, s.bytes); break;
      case Op::Sweep: got = table.sweep(at); break;
      case Op::Enter: break;
      case Op::Leave: table.leave(slot); break;
    }
    EXPECT_EQ(got, s.returns);
    EXPECT_EQ(table.held(), s.held);
    EXPECT_EQ(table.claimed(), s.claimed);
    EXPECT_EQ(woken, s.woken);
    EXPECT_EQ(shed, s.shed);
  }
  for (auto& s : open) table.leave(*s);
  EXPECT_EQ(table.held(), 0u);
  EXPECT_EQ(table.freeing(), 0u);
}

// Bodies get room in turn; one at a time grows past the budget, so that bodies which each hold
// part of it finish; while room is wanted, the bodies whose clients stopped pay for it, never
// one that waits.
TEST(ConnectionTable, BodiesGetRoomInTurnAndNeverWaitOnOneAnotherForEver) {
  using enum Op;
  run_steps({
      {"a body's step", Reserve, 0, 400, 0, 0ms, Stage::Body, true, 400},
      {"a second one", Reserve, 1, 400, 0, 0ms, Stage::Body, true, 800},
      {"a third finds no room: it grows past the budget, alone", Reserve, 2, 400, 0, 0ms, Stage::Body, true, 1200},
      {"and it grows on", Reserve, 2, 400, 0, 0ms, Stage::Body, true, 1600},
      {"the first body's next step waits; no one has stalled", Reserve, 0, 100, 0, 0ms, Stage::Body, false, 1600},
      {"the body past the budget grows on, though another waits for it", Reserve, 2, 100, 0, 0ms, Stage::Body, true,
       1700},
      {"the body past the budget is whole: the waiting one may grow past it", EndBody, 2, 0, 0, 0ms, Stage::Body,
       true, 1800, 0, {0}},
      {"a first read's worth is always given", ReserveAlways, 3, 10, 0, 0ms, Stage::Body, true, 1810, 0, {0}},
      {"another waits behind the one past the budget", Reserve, 1, 100, 0, 100ms, Stage::Body, false, 1810, 0, {0}},
      {"and gives up at its deadline", Withdraw, 1, 0, 0, 200ms, Stage::Body, false, 1810, 0, {0}},
      {"body 2's client sends the last bytes", Enter, 2, 0, 0, 1500ms, Stage::Body, true, 1810, 0, {0}},
      {"body 3 waits: bodies 0 and 1, whose clients stopped, go for it, oldest first, and it grows past the budget",
       Reserve, 3, 700, 0, 1600ms, Stage::Body, false, 1610, 0, {0, 3}, {0, 1}},
      {"still past the budget: body 2 has stalled since", Sweep, 0, 0, 0, 3000ms, Stage::Body, false, 710, 0, {0, 3},
       {0, 1, 2}},
      {"within it, body 3 stalls and stays", Sweep, 0, 0, 0, 9000ms, Stage::Body, false, 710, 0, {0, 3}, {0, 1, 2}},
      {"a step that fits beside body 3 waits while what the closed bodies held is being freed", Reserve, 4, 200, 0,
       9000ms, Stage::Body, false, 710, 0, {0, 3}, {0, 1, 2}},
      {"body 0's task has ended", Leave, 0, 0, 0, 9000ms, Stage::Body, true, 710, 0, {0, 3}, {0, 1, 2}},
      {"and body 1's", Leave, 1, 0, 0, 9000ms, Stage::Body, true, 710, 0, {0, 3}, {0, 1, 2}},
      {"and body 2's: the memory is free, and the step granted", Leave, 2, 0, 0, 9000ms, Stage::Body, true, 910, 0,
       {0, 3, 4}, {0, 1, 2}},
  });
}

// Requests are let through in turn: at once while their claims fit, one at a time past the
// budget; a kind that answers small at once, whatever waits; the first requests of a kind never
// answered one at a time, beside the others.  An answer that does not fit is not held, unless
// nothing else of size is.
TEST(ConnectionTable, RequestsAreRoutedInTurnAndAnswersThatDoNotFitAreRefused) {
  using enum Op;
  run_steps({
      {"kind 2 claims 300", Route, 0, 0, 2, 0ms, Stage::Body, true, 0, 300},
      {"a second one beside it", Route, 1, 0, 2, 0ms, Stage::Body, true, 0, 600},
      {"kind 1's claim of 900 does not fit: it waits", Route, 2, 0, 1, 0ms, Stage::Body, false, 0, 600},
      {"one behind it waits its turn, though its claim would fit", Route, 3, 0, 2, 0ms, Stage::Body, false, 0, 600},
      {"a kind that answers small takes no turn", Route, 4, 0, 3, 0ms, Stage::Body, true, 0, 600},
      {"nor does a request whose answer is known to be small", Route, 4, 0, 0, 0ms, Stage::Body, true, 0, 600},
      {"an answer fits; the claim of 900 still does not", Routed, 0, 100, 2, 0ms, Stage::Routing, true, 100, 300},
      {"nothing else is routed: kind 1 goes, past the budget; kind 2 still waits", Routed, 1, 100, 2, 0ms,
       Stage::Routing, true, 200, 900, {2}},
      {"an answer is written", Release, 0, 100, 0, 0ms, Stage::Answering, true, 100, 900, {2}},
      {"kind 1 answers 950: they do not fit beside the 100 held, and are refused", Routed, 2, 950, 1, 0ms,
       Stage::Routing, false, 100, 300, {2, 3}},
      {"the other answer is written", Release, 1, 100, 0, 0ms, Stage::Answering, true, 0, 300, {2, 3}},
      {"a kind never answered is routed at once, as the first of its kind", Route, 2, 0, 9, 0ms, Stage::Body, true,
       0, 300, {2, 3}},
      {"the next of that kind waits for the first", Route, 4, 0, 9, 0ms, Stage::Body, false, 0, 300, {2, 3}},
      {"a small kind does not wait behind it", Route, 1, 0, 3, 0ms, Stage::Body, true, 0, 300, {2, 3}},
      {"kind 2 answers 2000: nothing else of size is held, so they go", Routed, 3, 2000, 2, 0ms, Stage::Routing, true,
       2000, 0, {2, 3}},
      {"kind 2 now claims 6000: nothing else is routed through its turn, it goes", Route, 0, 0, 2, 0ms, Stage::Body,
       true, 2000, 6000, {2, 3}},
      {"the next one waits", Route, 1, 0, 2, 0ms, Stage::Body, false, 2000, 6000, {2, 3}},
      {"the answer of 2000 is being written", Enter, 3, 0, 0, 100ms, Stage::Answering, true, 2000, 6000, {2, 3}},
      {"its client stops: room is wanted, and the stalled writer goes for it", Sweep, 0, 0, 0, 2000ms, Stage::Body,
       true, 0, 6000, {2, 3}, {3}},
      {"and its task ends, its answer freed", Leave, 3, 0, 0, 2000ms, Stage::Body, true, 0, 6000, {2, 3}, {3}},
      {"the waiting one's time runs out", Withdraw, 1, 0, 0, 2000ms, Stage::Body, false, 0, 6000, {2, 3}, {3}},
      {"the first of kind 9 answers 40: no room beside the claim of 6000, refused; the next of kind 9 now claims "
       "120 and takes its turn among the others",
       Routed, 2, 40, 9, 2000ms, Stage::Routing, false, 0, 6000, {2, 3}, {3}},
      {"the claim of 6000 is answered 50; kind 9's turn comes", Routed, 0, 50, 2, 2000ms, Stage::Routing, true, 50,
       120, {2, 3, 4}, {3}},
      {"and it is answered 10", Routed, 4, 10, 9, 2000ms, Stage::Routing, true, 60, 0, {2, 3, 4}, {3}},
      {"kind 1 claims 2850", Route, 1, 0, 1, 2000ms, Stage::Body, true, 60, 2850, {2, 3, 4}, {3}},
      {"another waits", Route, 2, 0, 1, 2000ms, Stage::Body, false, 60, 2850, {2, 3, 4}, {3}},
      {"the first is answered: the other is let through", Routed, 1, 0, 1, 2000ms, Stage::Routing, true, 60, 2850,
       {2, 3, 4, 2}, {3}},
      {"its wait ran out as it was let through: it is routed all the same", Withdraw, 2, 0, 0, 2000ms, Stage::Body,
       true, 60, 2850, {2, 3, 4, 2}, {3}},
      {"and counted until it is answered", Routed, 2, 0, 1, 2000ms, Stage::Routing, true, 60, 0, {2, 3, 4, 2}, {3}},
  });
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

TEST(HttpSettings, BodiesAndAnswersAreDueByWhatHasComeNotByWhatWasDeclared) {
  HttpSettings s;
  s.body_min_rate = 64 * 1024;
  EXPECT_EQ(s.body_due(0), 0s);
  EXPECT_EQ(s.body_due(64 * 1024), 1s);
  EXPECT_EQ(s.body_due(32 * 1024), 500ms);
  EXPECT_EQ(s.body_due(s.request.max_body), 64s);
  EXPECT_EQ(s.body_due(UINT64_MAX), s.body_due(1ull << 40));  // no overflow
  s.answer_min_rate = 1024 * 1024;
  EXPECT_EQ(s.answer_due(0), 0s);
  EXPECT_EQ(s.answer_due(27'500'000), 26'226'043us);  // a large answer read at 1 MiB/s
  EXPECT_EQ(s.answer_due(UINT64_MAX), s.answer_due(1ull << 40));
  s.answer_min_rate = 0;
  EXPECT_EQ(s.answer_due(10), 10s);  // a rate of 0 is taken as 1 byte a second
}

// What a kind's answers are expected to be: none before the first, then the largest lately,
// forgetting a sixteenth with each answer; kinds apart keep apart, unless they share a slot.
TEST(AnswerSizes, TheLargestLatelyPerKind) {
  AnswerSizes sizes;
  EXPECT_EQ(sizes.expected(7), std::nullopt);
  sizes.learn(7, 1600);
  EXPECT_EQ(sizes.expected(7), 1600u);
  EXPECT_EQ(sizes.expected(8), std::nullopt);
  sizes.learn(7, 100);
  EXPECT_EQ(sizes.expected(7), 1500u);
  sizes.learn(7, 5000);
  EXPECT_EQ(sizes.expected(7), 5000u);
  for (int i = 0; i < 100; ++i) sizes.learn(7, 10);
  EXPECT_LT(*sizes.expected(7), 16u);  // down to where a sixteenth is less than a byte
  sizes.learn(7 + AnswerSizes::kSlots, 900);  // the same slot
  EXPECT_EQ(sizes.expected(7), 900u);
  sizes.learn(8, 0);
  EXPECT_EQ(sizes.expected(8), 0u);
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
