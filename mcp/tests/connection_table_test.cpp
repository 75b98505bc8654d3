// Which connection makes room for a new one, which writers are closed for the memory budget, the
// connection table that applies both and keeps the budget, the time by which a body's bytes are
// due, and the connection cap left by a descriptor limit.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "answer_account.hpp"
#include "connection_table.hpp"
#include "mcp/descriptor_budget.hpp"
#include "mcp/http_router.hpp"

namespace vel::mcp {
namespace {

using namespace std::chrono_literals;
const Clock::time_point t0{};

TEST(ShedChoice, TheOldestProgressAClientJustAnsweredLastNeverOneAtWork) {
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
      {"a kept-alive client just answered is kept",
       {{Stage::Idle, now - 1ms}, {Stage::Headers, t0 + 8s}, {Stage::Headers, t0 + 7s}},
       2},
      {"kept for twice the stall time after its answer, unless nothing else can go",
       {{Stage::Idle, now - 1999ms}, {Stage::Answering, now - 10ms}},
       0},
      {"and then it is the oldest",
       {{Stage::Idle, now - 2s}, {Stage::Headers, now - 1s}},
       0},
      {"a kept-alive client just answered goes after one younger in its headers that has stalled",
       {{Stage::Idle, now - 1500ms}, {Stage::Headers, now - kJustNow}},
       1},
      {"requests read within the last 20 ms go last, the oldest first; one answered within them never",
       {{Stage::Headers, now - 1ms}, {Stage::Idle, now - 5ms}, {Stage::Body, now - 19ms}, {Stage::Headers, now}},
       2},
      {"nor when only clients answered within the last 20 ms are left",
       {{Stage::Idle, now - 5ms}, {Stage::Routing, t0}, {Stage::Idle, now}},
       std::nullopt},
      {"a request read just now goes after kept-alive clients just answered, when they are many",
       {{Stage::Headers, now - 1ms}, {Stage::Idle, now - 1500ms}, {Stage::Idle, now - 100ms}},
       1},
      {"and before them, when they are few",
       {{Stage::Headers, now - 1ms}, {Stage::Idle, now - 1500ms}, {Stage::Routing, t0}, {Stage::Routing, t0},
        {Stage::Answering, now}},
       0},
      {"a client just answered goes before requests being read",
       {{Stage::Body, now - 10ms}, {Stage::Idle, now - 1500ms}, {Stage::Headers, now}},
       1},
      {"when only kept-alive clients just answered can go, the one answered longest ago",
       {{Stage::Idle, now - 100ms}, {Stage::Routing, t0}, {Stage::Idle, now - 1500ms}, {Stage::Idle, now - 1ms}},
       2},
      {"but not while such ones are at most a quarter of the open ones",
       {{Stage::Routing, t0}, {Stage::Idle, now - 1500ms}, {Stage::Answering, now}, {Stage::Routing, t0}},
       std::nullopt},
      {"and never one routed or written to a client that reads in its place",
       {{Stage::Routing, t0}, {Stage::Answering, now - 999ms}, {Stage::Idle, now - kJustNow}},
       2},
      {"a body that stopped long ago, whatever it received before",
       {{Stage::Headers, t0 + 2s}, {Stage::Body, t0, 2'000'000}, {Stage::Idle, t0 + 1s}},
       1},
      {"a body that has just received a byte is younger than an idle one",
       {{Stage::Body, now - 10ms}, {Stage::Idle, t0 + 8s}},
       1},
      {"a body that received a byte 20 ms ago goes when it is the oldest",
       {{Stage::Body, now - kJustNow}, {Stage::Headers, now - 10ms}, {Stage::Idle, now - 1s}},
       0},
      {"a body waiting for room is as stalled as one that stopped",
       {{Stage::Body, t0 + 4s}, {Stage::Idle, t0 + 6s}},
       0},
      {"a writer whose socket has taken nothing for the stall time",
       {{Stage::Answering, t0 + 2s, 8'000'000}, {Stage::Idle, t0 + 3s}},
       0},
      {"a writer whose client is reading is kept, older though it is",
       {{Stage::Answering, now - 100ms}, {Stage::Headers, now - 50ms}},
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
// after it.  The budget is 1000 bytes, a small answer at most 20 bytes.  Before a run, the
// makings of kind 1 took 300 bytes, of kind 2 100 bytes and of kind 3 10 bytes; kind 9 has not
// been answered yet.  A shed slot's memory is being freed until its task leaves (Leave).
enum class Op { Reserve, ReserveAlways, Tree, EndBody, Withdraw, Release, Route, Grant, Return, Routed, Sweep, Enter, Leave };
struct Step {
  const char* what;
  Op op;
  int slot;
  std::size_t bytes = 0;   // of Reserve, Tree, Release, Grant, Return, and Routed (its answer)
  std::uint64_t kind = 0;  // of Route and Routed
  std::chrono::milliseconds at{};
  Stage stage = Stage::Body;
  bool returns = true;  // of Reserve, Tree and Grant (granted), Withdraw and Route (let through), Routed (held), Sweep (still wanted)
  std::size_t held = 0;      // the table's total after the step
  std::size_t expected = 0;  // what the makings let through are expected still to take
  std::vector<int> woken = {};  // slots told their room or turn was granted, so far
  std::vector<int> shed = {};   // slots closed, so far
  std::size_t making = 0;       // of Routed: the most its making took
};

void run_steps(const std::vector<Step>& steps) {
  ConnectionTable table({.capacity = 16, .budget = 1000, .stall = 1s, .small = 20});
  std::vector<int> woken, shed;
  std::vector<std::shared_ptr<ConnectionSlot>> open;
  for (int i = 0; i < 6; ++i)
    open.push_back(table.admit([&shed, i] { shed.push_back(i); }, [&woken, i] { woken.push_back(i); }, t0));
  auto teacher = table.admit([] {}, {}, t0);
  for (auto [kind, bytes] : {std::pair{1, 300}, {2, 100}, {3, 10}}) {
    EXPECT_TRUE(table.begin_routing(*teacher, kind, t0));  // the first of its kind
    EXPECT_TRUE(table.routed(*teacher, kind, bytes, 0));
  }
  EXPECT_EQ(table.held(), 0u);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ConnectionSlot& slot = *open[static_cast<std::size_t>(s.slot)];
    const auto at = t0 + s.at;
    if (s.op != Op::Sweep && s.op != Op::Leave && s.op != Op::Grant && s.op != Op::Return) slot.enter(s.stage, at);
    bool got = true;
    switch (s.op) {
      case Op::Reserve: got = table.reserve(slot, s.bytes, false, at); break;
      case Op::ReserveAlways: got = table.reserve(slot, s.bytes, true, at); break;
      case Op::Tree: got = table.reserve_tree(slot, s.bytes, at); break;
      case Op::EndBody: table.end_body(slot); break;
      case Op::Withdraw: got = table.withdraw(slot); break;
      case Op::Release: table.release(slot, s.bytes); break;
      case Op::Route: got = table.begin_routing(slot, s.kind, at); break;
      case Op::Grant: got = table.grant_making(slot, s.bytes); break;
      case Op::Return: table.return_making(slot, s.bytes); break;
      case Op::Routed: got = table.routed(slot, s.kind, s.making, s.bytes); break;
      case Op::Sweep: got = table.sweep(at); break;
      case Op::Enter: break;
      case Op::Leave: table.leave(slot); break;
    }
    EXPECT_EQ(got, s.returns);
    EXPECT_EQ(table.held(), s.held);
    EXPECT_EQ(table.expected(), s.expected);
    EXPECT_EQ(woken, s.woken);
    EXPECT_EQ(shed, s.shed);
  }
  for (auto& s : open) table.leave(*s);
  EXPECT_EQ(table.held(), 0u);
  EXPECT_EQ(table.freeing(), 0u);
  EXPECT_EQ(table.expected(), 0u);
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

// A request's tree, measured before it is read, gets its room as a making's step does: at once
// when it is small or fits, or past the budget beside a light load (and its making goes on past
// it), else in turn with the bodies' rooms, first come first served.
TEST(ConnectionTable, ATreeGetsItsRoomAsAMakingsStepInTurnWithTheBodies) {
  using enum Op;
  run_steps({
      {"a tree as small as a small answer is always given", Tree, 0, 10, 0, 0ms, Stage::Body, true, 10},
      {"beside a light load, a tree goes past the budget", Tree, 1, 1200, 0, 0ms, Stage::Body, true, 1210},
      {"and its making goes on past it", Grant, 1, 100, 0, 0ms, Stage::Body, true, 1310},
      {"another tree waits while one is past the budget", Tree, 2, 100, 0, 0ms, Stage::Body, false, 1310},
      {"a body's step waits behind it, in turn", Reserve, 3, 50, 0, 0ms, Stage::Body, false, 1310},
      {"the request past the budget is answered: the tree and then the body get their room", Routed, 1, 50, 0, 0ms,
       Stage::Routing, true, 210, 0, {2, 3}},
      {"a body's step that fits", Reserve, 4, 700, 0, 0ms, Stage::Body, true, 910, 0, {2, 3}},
      {"beside a heavy load, a tree that does not fit waits", Tree, 5, 300, 0, 0ms, Stage::Body, false, 910, 0, {2, 3}},
      {"and gives up at its deadline", Withdraw, 5, 0, 0, 0ms, Stage::Body, false, 910, 0, {2, 3}},
  });
}

// Memory that trees and makings freed and the allocator has not given back yet is still the
// process's: a tree asks for its room beside it, and gets it once a return has given it back;
// a making's steps do not wait for it.
TEST(ConnectionTable, ATreeAsksForRoomBesideWhatIsOwed) {
  ConnectionTable table({.capacity = 8, .budget = 1000, .stall = 1s, .small = 20});
  std::vector<int> woken;
  auto body = table.admit([] {}, {}, t0);
  auto tree = table.admit([] {}, [&] { woken.push_back(1); }, t0);
  auto maker = table.admit([] {}, {}, t0);
  ASSERT_TRUE(table.reserve(*body, 300, false, t0));
  table.owe(500);
  EXPECT_EQ(table.owed(), 500u);
  EXPECT_FALSE(table.reserve_tree(*tree, 300, t0)) << "300 held and 500 owed leave no room for 300 more";
  EXPECT_TRUE(table.grant_making(*maker, 300));
  EXPECT_TRUE(woken.empty());
  table.repaid(500);
  EXPECT_EQ(table.owed(), 0u);
  EXPECT_EQ(woken, std::vector<int>{1});
  EXPECT_EQ(table.held(), 900u);
  table.repaid(100);  // never below nothing
  EXPECT_EQ(table.owed(), 0u);
  for (auto* s : {&body, &tree, &maker}) table.leave(**s);
  EXPECT_EQ(table.held(), 0u);
}

// Answers take their room while they are made, a step at a time: a step that does not fit is
// refused, unless the others hold little of the budget (that answer is then made and held past the
// budget until it is written).  Requests are let through in turn by what their kinds are
// expected to take: at once while that fits beside what is held and expected, and whatever the
// budget when nothing else is routed through its turn; kinds that make small answers take no
// turn, nor does the first request of a kind never answered (the next ones wait for it).  The
// expectations only order the turns.
TEST(ConnectionTable, AnswersTakeTheirRoomAsTheyAreMadeAndRequestsAreRoutedInTurn) {
  using enum Op;
  run_steps({
      {"kind 2 expects 100: let through", Route, 0, 0, 2, 0ms, Stage::Body, true, 0, 100},
      {"a second beside it", Route, 1, 0, 2, 0ms, Stage::Body, true, 0, 200},
      {"the first making takes 700, which meets what it was expected to take", Grant, 0, 700, 0, 0ms, Stage::Body,
       true, 700, 100},
      {"kind 1's 300 does not fit beside 700 held and 100 expected: it waits", Route, 2, 0, 1, 0ms, Stage::Body,
       false, 700, 100},
      {"one behind it waits its turn, though its 100 would fit", Route, 3, 0, 2, 0ms, Stage::Body, false, 700, 100},
      {"a kind that makes small answers takes no turn", Route, 4, 0, 3, 0ms, Stage::Body, true, 700, 100},
      {"nor does the first of a kind never answered", Route, 5, 0, 9, 0ms, Stage::Body, true, 700, 100},
      {"nor a request whose answer is known to be small", Route, 4, 0, 0, 0ms, Stage::Body, true, 700, 100},
      {"the second making's step does not fit beside the first: refused", Grant, 1, 500, 0, 0ms, Stage::Body, false,
       700, 100},
      {"the refused making ends, its 503 small: kind 1's turn comes, not yet the next one's", Routed, 1, 0, 2, 0ms,
       Stage::Routing, true, 700, 300, {2}, {}, 64},
      {"kind 1's making takes 200 beside the first", Grant, 2, 200, 0, 0ms, Stage::Body, true, 900, 100, {2}},
      {"the first answer, of 400, is held in its making's place; kind 2 now expects 700, which does not fit", Routed,
       0, 400, 2, 0ms, Stage::Routing, true, 600, 100, {2}, {}, 700},
      {"the answer is written: the next of kind 2 goes", Release, 0, 400, 0, 0ms, Stage::Answering, true, 200, 800,
       {2, 3}},
      {"kind 1's answer of 100 is held", Routed, 2, 100, 1, 0ms, Stage::Routing, true, 100, 700, {2, 3}, {}, 200},
      {"and written", Release, 2, 100, 0, 0ms, Stage::Answering, true, 0, 700, {2, 3}},
      {"beside a light load, a making goes past the budget", Grant, 3, 1500, 0, 0ms, Stage::Body, true, 1500, 0,
       {2, 3}},
      {"kind 1 now expects 282: it does not fit beside it, and waits", Route, 0, 0, 1, 0ms, Stage::Body, false, 1500,
       0, {2, 3}},
      {"its time runs out", Withdraw, 0, 0, 0, 0ms, Stage::Body, false, 1500, 0, {2, 3}},
      {"it waits again", Route, 0, 0, 1, 0ms, Stage::Body, false, 1500, 0, {2, 3}},
      {"a read's worth of a body is always given", ReserveAlways, 4, 30, 0, 0ms, Stage::Body, true, 1530, 0, {2, 3}},
      {"the next of kind 9 waits for its first", Route, 4, 0, 9, 0ms, Stage::Body, false, 1530, 0, {2, 3}},
      {"the first of kind 9 may not go past the budget beside the making past it", Grant, 5, 30, 0, 0ms, Stage::Body,
       false, 1530, 0, {2, 3}},
      {"the making past the budget goes on, though the service is no longer idle", Grant, 3, 100, 0, 0ms,
       Stage::Body, true, 1630, 0, {2, 3}},
      {"the answer past the budget is held until written; nothing else is routed through its turn, so kind 1 goes",
       Routed, 3, 1200, 2, 0ms, Stage::Routing, true, 1230, 282, {2, 3, 0}, {}, 1600},
      {"the first of kind 9 ends, refused: its kind is known to be small now, and the next one goes", Routed, 5, 0, 9,
       0ms, Stage::Routing, true, 1230, 282, {2, 3, 0, 4}, {}, 10},
      {"another of kind 1 waits", Route, 1, 0, 1, 0ms, Stage::Body, false, 1230, 282, {2, 3, 0, 4}},
      {"the answer past the budget is being written", Enter, 3, 0, 0, 100ms, Stage::Answering, true, 1230, 282,
       {2, 3, 0, 4}},
      {"its client stops: room is wanted, and the stalled writer goes for it, not the body let through", Sweep, 0, 0,
       0, 2000ms, Stage::Body, false, 30, 282, {2, 3, 0, 4}, {3}},
      {"its task ends, its answer freed: the waiting one's turn comes", Leave, 3, 0, 0, 2000ms, Stage::Body, true, 30,
       564, {2, 3, 0, 4, 1}, {3}},
      {"its wait ran out as it was let through: it is routed all the same", Withdraw, 1, 0, 0, 2000ms, Stage::Body,
       true, 30, 564, {2, 3, 0, 4, 1}, {3}},
      {"and answered", Routed, 1, 10, 1, 2000ms, Stage::Routing, true, 40, 282, {2, 3, 0, 4, 1}, {3}, 100},
      {"a task that ends while it is routed takes what it was expected to take with it", Leave, 0, 0, 0, 2000ms,
       Stage::Body, true, 40, 0, {2, 3, 0, 4, 1}, {3}},
  });
}

// A request let through by its turn is in the Routing stage at once, before its task hears of
// it: a body held for seconds without progress is not closed for the memory wanted meanwhile.
TEST(ConnectionTable, ARequestLetThroughIsNeverClosedForTheBodyItHolds) {
  ConnectionTable table({.capacity = 8, .budget = 1000, .stall = 1s, .small = 20});
  std::vector<int> shed;
  auto slot = [&](int i) { return table.admit([&shed, i] { shed.push_back(i); }, {}, t0); };
  auto teacher = slot(9), maker = slot(0), body = slot(1), waiter = slot(2);
  ASSERT_TRUE(table.begin_routing(*teacher, 1, t0));
  ASSERT_TRUE(table.routed(*teacher, 1, 600, 0));  // kind 1 expects 600
  ASSERT_TRUE(table.begin_routing(*maker, 1, t0));
  ASSERT_TRUE(table.grant_making(*maker, 500));
  body->enter(Stage::Body, t0);
  ASSERT_TRUE(table.reserve(*body, 400, false, t0));  // its whole body, received at t0
  EXPECT_FALSE(table.begin_routing(*body, 1, t0));     // 600 more does not fit: it waits
  EXPECT_EQ(body->stage(), Stage::Body);
  EXPECT_TRUE(table.routed(*maker, 1, 500, 0));  // its turn comes, its task not woken yet
  EXPECT_EQ(body->stage(), Stage::Routing);
  EXPECT_FALSE(table.begin_routing(*waiter, 1, t0 + 5s));  // another waits: room is wanted
  EXPECT_TRUE(table.sweep(t0 + 6s));  // and still wanted: the body, stalled for 6 s, is not a holder to close
  EXPECT_TRUE(shed.empty());
  EXPECT_EQ(table.held(), 400u);
  for (auto* s : {&teacher, &maker, &body, &waiter}) table.leave(**s);
  EXPECT_EQ(table.held(), 0u);
  EXPECT_EQ(table.expected(), 0u);
}

// The account of an answer being made: its first `small` bytes are free; past them it takes whole
// steps from the table, gives back what it frees past a spare step, and a step the table refuses
// throws before anything is counted.
TEST(AnswerAccount, StepsGrantedRefusedAndGivenBack) {
  constexpr std::size_t kSmall = 64 * 1024, kStep = 1 << 20, kBudget = 4 * kStep;
  ConnectionTable table({.capacity = 8, .budget = kBudget, .stall = 1s, .small = kSmall, .step = kStep});
  auto mine = table.admit([] {}, {}, t0), past = table.admit([] {}, {}, t0);
  // Another answer is held, past the budget, so that steps that do not fit are refused.
  ASSERT_TRUE(table.grant_making(*past, kBudget - 2 * kStep));
  ASSERT_TRUE(table.grant_making(*past, 3 * kStep));
  ASSERT_TRUE(table.routed(*past, 0, 0, 2 * kStep));  // held past the budget until written: 2 steps held
  enum class Do { Take, Give };
  struct Row {
    const char* what;
    Do op;
    std::size_t bytes;
    bool refused;          // NoRoom thrown
    std::size_t granted;   // the account's grant after it
    std::size_t held;      // the table's total after it
  };
  const Row rows[] = {
      {"within the free bytes", Do::Take, kSmall, false, 0, 2 * kStep},
      {"one byte past them takes a step", Do::Take, 1, false, kStep, 3 * kStep},
      {"a step's worth more takes one more", Do::Take, kStep, false, 2 * kStep, 4 * kStep},
      {"no room for a third beside the other answer", Do::Take, kStep, true, 2 * kStep, 4 * kStep},
      {"freeing less than two spare steps keeps them", Do::Give, kStep, false, 2 * kStep, 4 * kStep},
      {"freeing the rest gives back all but a spare step", Do::Give, kSmall + 1, false, kStep, 3 * kStep},
      {"what is freed twice is not counted below nothing", Do::Give, 10 * kStep, false, kStep, 3 * kStep},
      {"the spare step takes a step's worth", Do::Take, kSmall + kStep, false, kStep, 3 * kStep},
      {"and one more byte needs a step", Do::Take, 1, false, 2 * kStep, 4 * kStep},
  };
  {
    AnswerAccount account(table, *mine);
    for (const Row& r : rows) {
      SCOPED_TRACE(r.what);
      bool refused = false;
      try {
        if (r.op == Do::Take) account.take(r.bytes);
        else account.give(r.bytes);
      } catch (const rt::NoRoom&) {
        refused = true;
      }
      EXPECT_EQ(refused, r.refused);
      EXPECT_EQ(account.granted(), r.granted);
      EXPECT_EQ(table.held(), r.held);
    }
    EXPECT_TRUE(account.refused());
    EXPECT_EQ(account.peak(), kSmall + 1 + kStep);
  }  // unsettled: its grant goes back
  EXPECT_EQ(table.held(), 2 * kStep);
  {
    AnswerAccount account(table, *mine);
    account.take(kSmall + 10);
    account.settle();  // the table's now, until routed
  }
  EXPECT_EQ(table.held(), 3 * kStep);
  EXPECT_TRUE(table.routed(*mine, 0, kSmall + 10, 100));
  EXPECT_EQ(table.held(), 2 * kStep + 100);
  table.leave(*mine);
  table.leave(*past);
  EXPECT_EQ(table.held(), 0u);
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

// Freed memory goes back once the large makings since it last went back took the limit together;
// small makings never count.  Each row is one making's peak.
TEST(FreedMemoryDebt, IsPaidOnceLargeMakingsReachTheLimitNeverForSmallOnes) {
  struct Making {
    std::size_t peak;
    bool returns;
  };
  const std::vector<std::pair<const char*, std::vector<Making>>> cases = {
      {"small makings only", {{9, false}, {9, false}, {9, false}, {9, false}, {9, false}}},
      {"large ones add up", {{10, false}, {30, false}, {60, true}, {99, false}, {1, false}, {10, true}}},
      {"one past the limit", {{500, true}, {500, true}}},
      {"small ones between", {{50, false}, {9, false}, {9, false}, {50, true}}},
  };
  for (const auto& [name, makings] : cases) {
    FreedMemoryDebt d(10, 100);
    for (std::size_t i = 0; i < makings.size(); ++i)
      EXPECT_EQ(d.made(makings[i].peak), makings[i].returns) << name << ", making " << i;
  }
}

// Makings that end on many threads at once: the debt is paid once per limit they took, no bytes
// lost and none paid twice.
TEST(FreedMemoryDebt, ManyThreadsPayEachLimitOnce) {
  constexpr int kThreads = 8, kEach = 10000;
  FreedMemoryDebt d(1, 1000);
  std::atomic<int> paid{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) paid += d.made(10);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(paid.load(), kThreads * kEach * 10 / 1000);  // 800,000 bytes in makings of 10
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

// What a kind's makings are expected to take: none before the first, then the most lately,
// forgetting a sixteenth with each answer; kinds are kept apart exactly.
TEST(AnswerSizes, TheMostLatelyPerKindKeptApart) {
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
  for (std::uint64_t k : {7ull + 256, 7 + (1ull << 29), 7ull << 56}) sizes.learn(k, 900);  // once shared slots
  EXPECT_LT(*sizes.expected(7), 16u);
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
