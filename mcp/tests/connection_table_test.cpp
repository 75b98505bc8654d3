// Which connection makes room for a new one, which holders are closed for memory, the connection
// table that admits claims against what the heap holds and what is promised (its one line of
// rooms and turns, its one claim past the budget), when freed memory goes back, the account of an
// answer's making, the times by which a body's and an answer's bytes are due, and the connection
// cap left by a descriptor limit.
//
// The table's tests give it a heap figure they set by hand (`Rig::heap`), so that every figure is
// exact; the answer account's tests allocate for real, since the account reads the heap's own
// count.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "answer_account.hpp"
#include "connection_table.hpp"
#include "mcp/descriptor_budget.hpp"
#include "mcp/http_router.hpp"

namespace vel::mcp {
namespace {

using namespace std::chrono_literals;
// Grants stamp the real time (`Clock::now()`) as the progress of the connection granted, so the
// tables' times are counted from a real one.
const Clock::time_point t0 = Clock::now();

TEST(ShedChoice, TheOldestProgressAmongThoseThatWaitForTheirClientNeverAWholeRequestTheServerHolds) {
  struct Case {
    const char* what;
    std::vector<ShedCandidate> open;
    std::optional<std::size_t> victim;
  };
  const auto now = t0 + 10s;
  const auto stall = 1s;
  const std::vector<Case> cases = {
      {"nothing open", {}, std::nullopt},
      {"the oldest of those that wait for their client, whatever their stage",
       {{Stage::Headers, t0 + 2s}, {Stage::Idle, t0 + 3s}, {Stage::Body, t0 + 1s}, {Stage::Closing, t0 + 4s}},
       2},
      {"a kept-alive client answered just now goes when it is the oldest",
       {{Stage::Idle, now - 1ms}, {Stage::Headers, now}},
       0},
      {"and a request that received a byte just now", {{Stage::Headers, now}, {Stage::Routing, t0}}, 0},
      {"one being routed never, however old", {{Stage::Routing, t0}, {Stage::Idle, now - 1ms}}, 1},
      {"nor one whose whole request waits for its turn, however old",
       {{Stage::Body, t0, 400, true, true}, {Stage::Headers, t0, 0, true, true}, {Stage::Idle, now}},
       2},
      {"nor one whose request is whole, its tree waiting for room or being read",
       {{Stage::Whole, t0, 400, true}, {Stage::Whole, t0, 60'000'000}, {Stage::Idle, now}},
       2},
      {"a body that waits for room is still reading its request: it goes when it is the oldest",
       {{Stage::Idle, t0 + 1s}, {Stage::Body, t0, 400, true}, {Stage::Headers, t0 + 2s}},
       1},
      {"a writer whose socket took a byte within the stall time is kept, older though it is",
       {{Stage::Answering, now - 999ms}, {Stage::Headers, now - 10ms}},
       1},
      {"a writer that has stalled goes when it is the oldest",
       {{Stage::Answering, t0 + 2s, 8'000'000}, {Stage::Idle, t0 + 3s}},
       0},
      {"and after an older client", {{Stage::Answering, t0 + 5s}, {Stage::Idle, t0 + 4s}}, 1},
      {"a writer whose socket took its last byte exactly the stall time ago has stalled",
       {{Stage::Answering, now - stall}},
       0},
      {"a body that stopped long ago, whatever it received before",
       {{Stage::Headers, t0 + 2s}, {Stage::Body, t0, 2'000'000}, {Stage::Idle, t0 + 1s}},
       1},
      {"of two as old, the first listed", {{Stage::Idle, t0 + 1s}, {Stage::Headers, t0 + 1s}}, 0},
      {"every one routed, waiting for its turn or written to a client that reads",
       {{Stage::Routing, t0}, {Stage::Body, t0, 0, true, true}, {Stage::Answering, now - 999ms}},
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
      {"nor is a whole request whose tree the server reads, however long it takes",
       {{Stage::Whole, t0, 60}, {Stage::Answering, t0 + 1s, 10}},
       130,
       {1}},
      {"the stalled holders cannot cover all of it: all of them go",
       {{Stage::Answering, t0, 10}, {Stage::Body, now, 200}, {Stage::Answering, t0 + 1s, 10}},
       220,
       {0, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(holders_to_close(c.open, c.wanted, budget, now, 1s), c.closed) << c.what;
}

// The light load of rule 1, beside which a claim other than a body's may go past the budget: an
// eighth of the tables' budget of 1000 bytes.
constexpr std::size_t kLight = 1000 / 8;

ConnectionTable::Limits test_limits() {
  return {.capacity = 16, .budget = 1000, .stall = 1s, .small = 20, .step = 100};
}

// A table whose heap holds what the test says (`heap`, what it held when the table was made
// `at_start`), beside a resident memory the test says too (0: the allocator keeps nothing it
// freed), and connections numbered from 0 whose closes and wakes are noted in order.
struct Rig {
  explicit Rig(ConnectionTable::Limits limits = test_limits(), int count = 14, std::size_t at_start = 0)
      : heap(at_start), table([&] {
          limits.heap = [this] { return heap; };
          limits.resident = [this] { return resident; };
          return std::move(limits);
        }()) {
    for (int i = 0; i < count; ++i)
      slots.push_back(table.admit([this, i] { shed.push_back(i); }, [this, i] { woken.push_back(i); }, t0));
    EXPECT_EQ(table.size(), slots.size()) << "a rig's connections all have places";
  }
  ConnectionSlot& operator[](int i) { return *slots[static_cast<std::size_t>(i)]; }

  // Teaches the table that the makings of `kind` take `bytes` (a first of its kind, refused).
  void teach(std::uint64_t kind, std::size_t bytes) {
    auto teacher = table.admit([] {}, {}, t0);
    ASSERT_TRUE(teacher && table.begin_routing(*teacher, kind, t0));
    ASSERT_TRUE(table.routed(*teacher, kind, bytes, 0));
    table.leave(*teacher);
  }

  std::size_t heap = 0, resident = 0;
  ConnectionTable table;
  std::vector<int> woken, shed;
  std::vector<std::shared_ptr<ConnectionSlot>> slots;
};

// Runs of the table, step by step: each step tells what it returns and the table's promises and
// claims after it, and which connections it woke and closed.  The budget is 1000 bytes (a light
// load at most 125), a small tree or answer at most 20 bytes, a making's step 100 bytes.
enum class Op {
  Heap,      // the heap holds `bytes` now
  Claim,     // room for `bytes` of `part`, at `at`
  Always,    // the same, always granted
  Begun,     // `part` is in the heap now
  Hold,      // `bytes` more of `part`, in the heap already
  Release,   // `part` is freed
  EndBody,   // the body is whole
  Withdraw,  // the wait for room or a turn has run out
  Route,     // routing a request of `kind`, at `at`
  Grow,      // the making holds `bytes`
  Routed,    // routed, its making having taken `making`, its answer `bytes`
  Enter,     // the connection made progress at `at` and is in `stage`
  Sweep,     // the holders stalled by `at` are closed while room is wanted
  Leave,     // the connection's task has ended
  Look,      // nothing: only the checks
};

struct Step {
  const char* what;
  Op op;
  int slot = 0;
  Part part = Part::Body;
  std::size_t bytes = 0;
  std::uint64_t kind = 0;
  std::size_t making = 0;
  std::chrono::milliseconds at{};
  Stage stage = Stage::Body;
  bool returns = true;  // of Claim, Always, Withdraw, Route, Grow, Routed and Sweep
  std::size_t promised = 0;
  std::size_t held = 0;
  std::vector<int> woken = {};         // told by this step that their wait was granted
  std::vector<int> shed = {};          // closed by this step
  std::optional<Stage> then = std::nullopt;  // the connection's stage after the step
};

std::vector<int> since(const std::vector<int>& all, std::size_t from) { return {all.begin() + from, all.end()}; }

void run(Rig& rig, const std::vector<Step>& steps) {
  ConnectionTable& table = rig.table;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ConnectionSlot& slot = rig[s.slot];
    const auto at = t0 + s.at;
    const std::size_t woken = rig.woken.size(), shed = rig.shed.size();
    bool got = true;
    switch (s.op) {
      case Op::Heap: rig.heap = s.bytes; break;
      case Op::Claim: got = table.claim(slot, s.part, s.bytes, false, at); break;
      case Op::Always: got = table.claim(slot, s.part, s.bytes, true, at); break;
      case Op::Begun: table.begun(slot, s.part); break;
      case Op::Hold: table.hold(slot, s.part, s.bytes); break;
      case Op::Release: table.release(slot, s.part); break;
      case Op::EndBody: table.end_body(slot); break;
      case Op::Withdraw: got = table.withdraw(slot); break;
      case Op::Route: got = table.begin_routing(slot, s.kind, at); break;
      case Op::Grow: got = table.grow_making(slot, s.bytes); break;
      case Op::Routed: got = table.routed(slot, s.kind, s.making, s.bytes); break;
      case Op::Enter: slot.enter(s.stage, at); break;
      case Op::Sweep: got = table.sweep(at); break;
      case Op::Leave: table.leave(slot); break;
      case Op::Look: break;
    }
    EXPECT_EQ(got, s.returns);
    EXPECT_EQ(table.promised(), s.promised);
    EXPECT_EQ(table.figure(), rig.heap + table.promised());
    EXPECT_EQ(table.held(), s.held);
    EXPECT_EQ(since(rig.woken, woken), s.woken);
    EXPECT_EQ(since(rig.shed, shed), s.shed);
    if (s.then) {
      EXPECT_EQ(slot.stage(), *s.then);
    }
  }
  for (auto& slot : rig.slots) table.leave(*slot);
  EXPECT_EQ(table.held(), 0u);
  EXPECT_EQ(table.promised(), 0u);
  EXPECT_EQ(table.size(), 0u);
}

TEST(ConnectionTable, AFullTableShedsToAdmitAndRefusesWhenAllHaveWholeRequestsOrWriteToAReader) {
  Rig rig({.capacity = 3, .budget = 1000, .stall = 1s, .small = 20}, 0);
  ConnectionTable& table = rig.table;
  rig.teach(1, 300);
  rig.heap = 1000;
  std::vector<int> shed;
  auto a = table.admit([&] { shed.push_back(1); }, {}, t0);
  auto b = table.admit([&] { shed.push_back(2); }, {}, t0);
  auto c = table.admit([&] { shed.push_back(3); }, {}, t0 + 1s);
  ASSERT_TRUE(a && b && c);
  a->enter(Stage::Routing, t0 + 2s);
  ASSERT_FALSE(table.begin_routing(*b, 1, t0));  // the heap is full: its whole request waits for its turn
  c->enter(Stage::Body, t0 + 1s);
  ASSERT_FALSE(table.claim(*c, Part::Tree, 300, false, t0 + 1s));  // and this one for room
  // Full: the new connection takes the place of c, still reading its request though it waits for
  // room (b, as old, has its whole request waiting; a is being routed).
  auto d = table.admit([&] { shed.push_back(4); }, {}, t0 + 3s);
  ASSERT_TRUE(d);
  EXPECT_EQ(shed, std::vector<int>{3});
  EXPECT_EQ(table.size(), 3u);
  table.leave(*c);  // the shed connection's own end changes nothing
  EXPECT_EQ(table.size(), 3u);

  d->enter(Stage::Answering, t0 + 4800ms);  // its socket has just taken a byte of its answer
  EXPECT_FALSE(table.admit([&] { shed.push_back(5); }, {}, t0 + 5s));  // nothing to shed: refused
  EXPECT_FALSE(table.shed_one(t0 + 5s));
  EXPECT_TRUE(table.shed_one(t0 + 6s));  // out of descriptors: the writer has stalled since
  EXPECT_EQ(shed, (std::vector<int>{3, 4}));
  EXPECT_EQ(table.size(), 2u);
  EXPECT_FALSE(table.withdraw(*b));  // its wait for its turn taken back
  for (auto* s : {&a, &b, &d}) table.leave(**s);
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.held(), 0u);
}

TEST(ConnectionTable, PressedOnceThreeQuartersOfThePlacesAreTaken) {
  struct Case {
    std::size_t capacity, pressed_at;
  };
  for (const Case c : {Case{1, 1}, Case{4, 3}, Case{5, 4}, Case{8, 6}, Case{1024, 768}}) {
    SCOPED_TRACE(c.capacity);
    ConnectionTable table({.capacity = c.capacity});
    std::vector<std::shared_ptr<ConnectionSlot>> open;
    while (open.size() + 1 < c.pressed_at) open.push_back(table.admit([] {}, {}, t0));
    EXPECT_FALSE(table.pressed());
    open.push_back(table.admit([] {}, {}, t0));
    EXPECT_TRUE(table.pressed());
    table.leave(*open.back());
    EXPECT_FALSE(table.pressed());
    for (auto& s : open) table.leave(*s);
  }
}

// Rule 1, claim by claim: granted when it fits within the budget beside the figure (the heap and
// what is promised); else one claim may go past the budget: a body's whatever the load, any other
// only beside a light load (the rest of the figure, without what the claiming connection holds,
// at most an eighth of the budget).  After each, another body's claim shows whether the first
// went past: it may go past itself unless one has, or unless the first waits in the line ahead.
TEST(ConnectionTable, AClaimFitsBesideTheFigureOrIsTheOneClaimPastTheBudget) {
  struct Case {
    const char* what;
    std::size_t heap;      // what the heap holds of others
    std::size_t promised;  // promised to another connection
    std::size_t own;       // what the claiming connection holds already, in the heap (its body)
    Part part;             // Making: the making holds `bytes` and asks for its next step
    std::size_t bytes;
    bool always;
    bool granted;
    bool past;  // granted past the budget
  };
  const Case cases[] = {
      {"fits to the byte beside what the heap holds", 600, 0, 0, Part::Tree, 400, false, true, false},
      {"and beside what is promised", 300, 300, 0, Part::Tree, 400, false, true, false},
      {"a byte more, beside a heavy load: a tree waits", 601, 0, 0, Part::Tree, 400, false, false, false},
      {"promises weigh as the heap does", 0, 700, 0, Part::Tree, 400, false, false, false},
      {"a body goes past the budget whatever the load", 1500, 0, 0, Part::Body, 400, false, true, true},
      {"a tree goes past it beside a light load", kLight, 0, 0, Part::Tree, 900, false, true, true},
      {"not beside a byte more", kLight + 1, 0, 0, Part::Tree, 900, false, false, false},
      {"nor beside a byte more that is promised", 0, kLight + 1, 0, Part::Tree, 900, false, false, false},
      {"what the claiming connection holds is not of the load", 100, 0, 600, Part::Tree, 400, false, true, true},
      {"a body within its read buffer is always granted, and is not the claim past the budget", 2000, 0, 0,
       Part::Body, 10, true, true, false},
      {"and so is a small tree", 2000, 0, 0, Part::Tree, 20, true, true, false},
      {"a making's next step that fits", 400, 0, 0, Part::Making, 500, false, true, false},
      {"a making's next step beside a heavy load is refused", 400, 0, 0, Part::Making, 550, false, false, false},
      {"beside a light load it goes past the budget", kLight, 0, 0, Part::Making, 900, false, true, true},
      {"not beside a byte more", kLight + 1, 0, 0, Part::Making, 900, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    ConnectionTable& table = rig.table;
    rig.heap = c.heap;
    if (c.promised) {
      ASSERT_TRUE(table.claim(rig[1], Part::Body, c.promised, true, t0));
    }
    if (c.own) {
      ASSERT_TRUE(table.claim(rig[0], Part::Body, c.own, true, t0));
      rig.heap += c.own;
      table.begun(rig[0], Part::Body);
    }
    bool got;
    if (c.part == Part::Making) {
      ASSERT_TRUE(table.begin_routing(rig[0], 0, t0));
      rig.heap += c.bytes;
      got = table.grow_making(rig[0], c.bytes);
    } else {
      got = table.claim(rig[0], c.part, c.bytes, c.always, t0);
    }
    EXPECT_EQ(got, c.granted);
    const std::size_t promised = c.promised + (c.granted && c.part != Part::Making ? c.bytes : 0);
    EXPECT_EQ(table.promised(), promised);
    EXPECT_EQ(table.figure(), rig.heap + promised);
    // A refused making waits in no line; a claim that waits does.
    const bool ahead = !c.granted && c.part != Part::Making;
    EXPECT_EQ(table.claim(rig[2], Part::Body, 2000, false, t0), !c.past && !ahead);
    EXPECT_TRUE(rig.shed.empty());
    for (auto& s : rig.slots) table.leave(*s);
    EXPECT_EQ(table.promised(), 0u);
  }
}

// The claim past the budget goes on past it until its request is routed; a body's only until the
// body is whole, after which another may go past.
TEST(ConnectionTable, ThePastClaimsRequestGoesOnPastTheBudgetUntilRoutedABodysUntilWhole) {
  using enum Op;
  {
    SCOPED_TRACE("a body");
    Rig rig;
    run(rig, {
                 {.what = "the heap holds 900", .op = Heap, .bytes = 900},
                 {.what = "a body's step that does not fit goes past the budget", .op = Claim, .slot = 0,
                  .bytes = 400, .promised = 400, .held = 400},
                 {.what = "and its next step too", .op = Claim, .slot = 0, .bytes = 300, .promised = 700,
                  .held = 700},
                 {.what = "another body's step waits: one claim at a time goes past", .op = Claim, .slot = 1,
                  .bytes = 50, .returns = false, .promised = 700, .held = 700},
                 {.what = "a small tree is given at once, ahead of the line", .op = Always, .slot = 2,
                  .part = Part::Tree, .bytes = 10, .promised = 710, .held = 710},
                 {.what = "the body past the budget is whole: the waiting one goes past it now", .op = EndBody,
                  .slot = 0, .promised = 760, .held = 760, .woken = {1}},
                 {.what = "the first body's request is no longer past the budget", .op = Claim, .slot = 0,
                  .bytes = 100, .returns = false, .promised = 760, .held = 760},
                 {.what = "until the second body is whole", .op = EndBody, .slot = 1, .promised = 860, .held = 860,
                  .woken = {0}},
             });
  }
  {
    SCOPED_TRACE("a tree and its making");
    Rig rig;
    run(rig, {
                 {.what = "the heap holds 100", .op = Heap, .bytes = 100},
                 {.what = "beside a light load a tree goes past the budget", .op = Claim, .slot = 0,
                  .part = Part::Tree, .bytes = 1200, .promised = 1200, .held = 1200},
                 {.what = "it is built", .op = Heap, .bytes = 1300, .promised = 1200, .held = 1200},
                 {.what = "its promise ends", .op = Begun, .slot = 0, .part = Part::Tree, .held = 1200},
                 {.what = "its request is routed", .op = Route, .slot = 0, .held = 1200, .then = Stage::Routing},
                 {.what = "its making takes 500", .op = Heap, .bytes = 1800, .held = 1200},
                 {.what = "and goes on past the budget", .op = Grow, .slot = 0, .bytes = 500, .held = 1700},
                 {.what = "another body's step waits for it", .op = Claim, .slot = 1, .bytes = 50, .returns = false,
                  .held = 1700},
                 {.what = "the end of a body does not end a tree's claim past the budget", .op = EndBody, .slot = 0,
                  .held = 1700},
                 {.what = "the making takes 1100", .op = Heap, .bytes = 2400, .held = 1700},
                 {.what = "and goes on", .op = Grow, .slot = 0, .bytes = 1100, .held = 2300},
                 {.what = "its tree and making freed, a small answer made", .op = Heap, .bytes = 1000,
                  .held = 2300},
                 {.what = "routed: the waiting body may go past the budget now", .op = Routed, .slot = 0,
                  .bytes = 20, .making = 1100, .promised = 50, .held = 50, .woken = {1}},
                 {.what = "and a tree beside the heavy load waits", .op = Claim, .slot = 2, .part = Part::Tree,
                  .bytes = 100, .returns = false, .promised = 50, .held = 50},
             });
  }
}

// Rule 2's line: a claim that does not fit waits, and those that come after it wait behind it,
// first come first served, though they would fit; what is released, withdrawn or left grants
// those at the head of the line that fit now.
TEST(ConnectionTable, RoomsWaitInOneLineFirstComeFirstServedAndAreGrantedByWhatGoes) {
  using enum Op;
  Rig rig;
  run(rig, {
               {.what = "the heap holds 600", .op = Heap, .bytes = 600},
               {.what = "a body's step that fits", .op = Claim, .slot = 0, .bytes = 300, .promised = 300,
                .held = 300},
               {.what = "its storage is made", .op = Heap, .bytes = 900, .promised = 300, .held = 300},
               {.what = "its promise ends", .op = Begun, .slot = 0, .held = 300},
               {.what = "a tree that does not fit waits", .op = Claim, .slot = 1, .part = Part::Tree, .bytes = 200,
                .returns = false, .held = 300},
               {.what = "a body's step that would fit waits behind it", .op = Claim, .slot = 2, .bytes = 50,
                .returns = false, .held = 300},
               {.what = "a tree behind them", .op = Claim, .slot = 3, .part = Part::Tree, .bytes = 200,
                .returns = false, .held = 300},
               {.what = "a read's worth of a body is given at once", .op = Always, .slot = 4, .bytes = 10,
                .promised = 10, .held = 310},
               {.what = "another step behind the line", .op = Claim, .slot = 5, .bytes = 20, .returns = false,
                .promised = 10, .held = 310},
               {.what = "the first body is freed", .op = Heap, .bytes = 610, .promised = 10, .held = 310},
               {.what = "and released: the first two fit, the third does not, and the one behind it waits on",
                .op = Release, .slot = 0, .promised = 260, .held = 260, .woken = {1, 2}},
               {.what = "the third gives up: the one behind it fits", .op = Withdraw, .slot = 3, .returns = false,
                .promised = 280, .held = 280, .woken = {5}},
               {.what = "a tree that does not fit", .op = Claim, .slot = 6, .part = Part::Tree, .bytes = 300,
                .returns = false, .promised = 280, .held = 280},
               {.what = "the connection with the first tree's promise ends: the tree fits now", .op = Leave,
                .slot = 1, .promised = 380, .held = 380, .woken = {6}},
           });
}

// Rule 2's turns: a request of a kind whose makings lately took more than `small` is let through
// when its kind's expectation fits beside the figure (or is the one claim past the budget, beside
// a light load), and waits in the line otherwise (those of such kinds behind it wait behind it);
// its expectation is promised to it.  Kinds that make small answers never wait; the first of a
// kind never answered goes at once, and the next ones of its kind wait for it, passed by those
// behind them.  A request let through is in the Routing stage from then on.  Before the run, the
// makings of kind 1 took 300 bytes, of kind 2 100, of kind 3 10 and of kind 4 900; kinds 8 and 9
// were never answered.
TEST(ConnectionTable, RequestsOfLargeKindsAreRoutedInTurnByWhatTheirKindsAreExpectedToTake) {
  using enum Op;
  Rig rig;
  for (auto [kind, bytes] : {std::pair{1, 300}, {2, 100}, {3, 10}, {4, 900}}) rig.teach(kind, bytes);
  run(rig, {
               {.what = "kind 2 expects 100: let through, its expectation promised", .op = Route, .slot = 0,
                .kind = 2, .promised = 100, .held = 100, .then = Stage::Routing},
               {.what = "a second one's 100 fits beside it", .op = Route, .slot = 1, .kind = 2, .promised = 200,
                .held = 200, .then = Stage::Routing},
               {.what = "the first making takes 650", .op = Heap, .bytes = 650, .promised = 200, .held = 200},
               {.what = "which meets its promise; its next step fits", .op = Grow, .slot = 0, .bytes = 650,
                .promised = 100, .held = 750},
               {.what = "kind 1's 300 does not fit beside the figure of 750: it waits its turn", .op = Route,
                .slot = 2, .kind = 1, .returns = false, .promised = 100, .held = 750, .then = Stage::Headers},
               {.what = "one of kind 2 waits behind it, though its 100 would fit", .op = Route, .slot = 3,
                .kind = 2, .returns = false, .promised = 100, .held = 750},
               {.what = "a kind that makes small answers goes at once", .op = Route, .slot = 4, .kind = 3,
                .promised = 100, .held = 750, .then = Stage::Routing},
               {.what = "and a request whose answer is known to be small", .op = Route, .slot = 5, .kind = 0,
                .promised = 100, .held = 750, .then = Stage::Routing},
               {.what = "and the first of a kind never answered", .op = Route, .slot = 6, .kind = 9,
                .promised = 100, .held = 750, .then = Stage::Routing},
               {.what = "the next of its kind waits for it", .op = Route, .slot = 7, .kind = 9, .returns = false,
                .promised = 100, .held = 750},
               {.what = "the second making takes 500", .op = Heap, .bytes = 1150, .promised = 100, .held = 750},
               {.what = "its next step does not fit beside the first: refused", .op = Grow, .slot = 1,
                .bytes = 500, .returns = false, .held = 1150},
               {.what = "the refused making is freed", .op = Heap, .bytes = 650, .held = 1150},
               {.what = "and ends (its 503 small): kind 2 expects 500 now; kind 1's turn comes, the next one's "
                        "500 does not fit",
                .op = Routed, .slot = 1, .kind = 2, .making = 500, .promised = 300, .held = 950, .woken = {2}},
               {.what = "kind 1's request is being routed from the moment it was let through", .op = Look,
                .slot = 2, .promised = 300, .held = 950, .then = Stage::Routing},
               {.what = "the first answer, of 400: kind 2 expects 650 now, which does not fit", .op = Heap,
                .bytes = 400, .promised = 300, .held = 950},
               {.what = "routed", .op = Routed, .slot = 0, .bytes = 400, .kind = 2, .making = 650, .promised = 300,
                .held = 300},
               {.what = "its answer is being written", .op = Hold, .slot = 0, .part = Part::Answer, .bytes = 400,
                .promised = 300, .held = 700},
               {.what = "and is written", .op = Heap, .bytes = 0, .promised = 300, .held = 700},
               {.what = "its room goes: kind 2's 650 fits; the one behind it still waits for its first",
                .op = Release, .slot = 0, .part = Part::Answer, .promised = 950, .held = 950, .woken = {3}},
               {.what = "the first of kind 9 is refused: its kind takes at least nothing, and the next one goes",
                .op = Routed, .slot = 6, .kind = 9, .promised = 950, .held = 950, .woken = {7}},
               {.what = "the one of kind 9 that waited is being routed", .op = Look, .slot = 7, .promised = 950,
                .held = 950, .then = Stage::Routing},
               {.what = "kind 1's request is answered", .op = Routed, .slot = 2, .bytes = 10, .kind = 1,
                .making = 300, .promised = 650, .held = 650},
               {.what = "and kind 2's", .op = Routed, .slot = 3, .bytes = 10, .kind = 2, .making = 650},
               {.what = "the heap holds three times the budget", .op = Heap, .bytes = 3000},
               {.what = "beside a heavy load a turn waits, though nothing else is routed", .op = Route, .slot = 8,
                .kind = 1, .returns = false, .then = Stage::Headers},
               {.what = "the heap empties", .op = Heap, .bytes = 0},
               {.what = "and a request that was routed ends: the turn fits now", .op = Routed, .slot = 5,
                .bytes = 10, .promised = 300, .held = 300, .woken = {8}},
               {.what = "routed", .op = Routed, .slot = 8, .bytes = 10, .kind = 1, .making = 300},
               {.what = "the heap holds 120", .op = Heap, .bytes = 120},
               {.what = "kind 4's 900 does not fit, but beside a light load it is the one claim past the budget",
                .op = Route, .slot = 9, .kind = 4, .promised = 900, .held = 900, .then = Stage::Routing},
               {.what = "so kind 1's 300 waits for it", .op = Route, .slot = 10, .kind = 1, .returns = false,
                .promised = 900, .held = 900},
               {.what = "until it is routed", .op = Routed, .slot = 9, .bytes = 10, .kind = 4, .making = 900,
                .promised = 300, .held = 300, .woken = {10}},
               {.what = "the heap empties again", .op = Heap, .bytes = 0, .promised = 300, .held = 300},
               {.what = "the first of kind 8 goes", .op = Route, .slot = 11, .kind = 8, .promised = 300,
                .held = 300},
               {.what = "the next of kind 8 waits for it", .op = Route, .slot = 12, .kind = 8, .returns = false,
                .promised = 300, .held = 300},
               {.what = "one of kind 1 that fits passes it in the line, let through at once", .op = Route,
                .slot = 13, .kind = 1, .promised = 600, .held = 600, .then = Stage::Routing},
               {.what = "taken back once let through, it is routed all the same", .op = Withdraw, .slot = 13,
                .promised = 600, .held = 600},
               {.what = "a task that ends while it is routed takes its promise with it", .op = Leave, .slot = 13,
                .promised = 300, .held = 300},
           });
}

// Rule 2's turns before rooms: trees given room fill the budget, and the turns of their requests
// cannot go beside them.  A tree that waits does not take what a turn's refusal frees; the latest
// turn behind the first is refused (told so, as a wake) so that the first can go, and none more
// until the refused one has told `routed`.  Kind 1's makings took 300 bytes.
TEST(ConnectionTable, TurnsGoBeforeRoomsAndTheLatestTurnsAreRefusedForTheFirstWhenNothingIsRouted) {
  using enum Op;
  Rig rig;
  rig.teach(1, 300);
  run(rig, {
               {.what = "three trees of 300 fit", .op = Claim, .slot = 0, .part = Part::Tree, .bytes = 300,
                .promised = 300, .held = 300},
               {.what = "", .op = Claim, .slot = 1, .part = Part::Tree, .bytes = 300, .promised = 600, .held = 600},
               {.what = "", .op = Claim, .slot = 2, .part = Part::Tree, .bytes = 300, .promised = 900, .held = 900},
               {.what = "and are built", .op = Heap, .bytes = 900, .promised = 900, .held = 900},
               {.what = "", .op = Begun, .slot = 0, .part = Part::Tree, .promised = 600, .held = 900},
               {.what = "", .op = Begun, .slot = 1, .part = Part::Tree, .promised = 300, .held = 900},
               {.what = "", .op = Begun, .slot = 2, .part = Part::Tree, .held = 900},
               {.what = "a fourth tree waits", .op = Claim, .slot = 3, .part = Part::Tree, .bytes = 300,
                .returns = false, .held = 900},
               {.what = "the first turn cannot go beside the trees, and none behind it is to be refused", .op = Route,
                .slot = 0, .kind = 1, .returns = false, .held = 900},
               {.what = "the second turn is refused for it", .op = Route, .slot = 1, .kind = 1, .returns = false,
                .held = 900, .woken = {1}},
               {.what = "and not let through", .op = Withdraw, .slot = 1, .returns = false, .held = 900},
               {.what = "the third waits: none more is refused until the refused one has told", .op = Route,
                .slot = 2, .kind = 1, .returns = false, .held = 900},
               {.what = "the refused request's tree is freed", .op = Heap, .bytes = 600, .held = 900},
               {.what = "and it tells: the first turn goes; the waiting tree does not take its room", .op = Routed,
                .slot = 1, .promised = 300, .held = 900, .woken = {0}},
               {.what = "the first request's tree and making are freed", .op = Heap, .bytes = 300, .promised = 300,
                .held = 900},
               {.what = "and it is routed: the third turn goes, and the tree fits beside it", .op = Routed,
                .slot = 0, .bytes = 10, .kind = 1, .making = 300, .promised = 600, .held = 900, .woken = {2, 3}},
           });
}

// What is promised is counted in the figure until it is in the heap: a claim until its part is
// begun, a turn's expectation until the making has taken as much; a making's next step is drawn
// from what is still promised to it first.  What the claims hold stays until released or routed.
TEST(ConnectionTable, ClaimsPromiseUntilBegunATurnsExpectationUntilTheMakingHasTakenIt) {
  using enum Op;
  Rig rig;
  rig.teach(1, 300);
  run(rig, {
               {.what = "the heap holds 100", .op = Heap, .bytes = 100},
               {.what = "a body's step is promised", .op = Claim, .slot = 0, .bytes = 300, .promised = 300,
                .held = 300},
               {.what = "its storage is made", .op = Heap, .bytes = 400, .promised = 300, .held = 300},
               {.what = "it is no longer a promise, and is held still", .op = Begun, .slot = 0, .held = 300},
               {.what = "a tree", .op = Claim, .slot = 0, .part = Part::Tree, .bytes = 200, .promised = 200,
                .held = 500},
               {.what = "built", .op = Heap, .bytes = 600, .promised = 200, .held = 500},
               {.what = "begun", .op = Begun, .slot = 0, .part = Part::Tree, .held = 500},
               {.what = "routed in its turn: kind 1's 300 is promised", .op = Route, .slot = 0, .kind = 1,
                .promised = 300, .held = 800},
               {.what = "the making takes 100", .op = Heap, .bytes = 700, .promised = 300, .held = 800},
               {.what = "and a third of the promise is met; its next step is within what is still promised",
                .op = Grow, .slot = 0, .bytes = 100, .promised = 200, .held = 800},
               {.what = "the heap is past the budget beside the promise", .op = Heap, .bytes = 900,
                .promised = 200, .held = 800},
               {.what = "so a step within the promise is granted whatever the figure", .op = Grow, .slot = 0,
                .bytes = 100, .promised = 200, .held = 800},
               {.what = "the making takes 250", .op = Heap, .bytes = 850, .promised = 200, .held = 800},
               {.what = "50 of its step beyond the 50 still promised fit", .op = Grow, .slot = 0, .bytes = 250,
                .promised = 50, .held = 800},
               {.what = "the making takes 400", .op = Heap, .bytes = 1000, .promised = 50, .held = 800},
               {.what = "more than was expected: nothing is promised, and it goes past the budget beside a light "
                        "load",
                .op = Grow, .slot = 0, .bytes = 400, .held = 900},
               {.what = "the tree and making freed, an answer of 50 made", .op = Heap, .bytes = 150, .held = 900},
               {.what = "routed: the body's, tree's and making's claims go", .op = Routed, .slot = 0, .bytes = 50,
                .kind = 1, .making = 400},
               {.what = "the answer is held while written", .op = Hold, .slot = 0, .part = Part::Answer,
                .bytes = 50, .held = 50},
               {.what = "written and released", .op = Release, .slot = 0, .part = Part::Answer},
               {.what = "kind 1 expects 400 now", .op = Route, .slot = 1, .kind = 1, .promised = 400, .held = 400},
               {.what = "a task that ends takes its promises with it", .op = Leave, .slot = 1},
               {.what = "and a claim's", .op = Claim, .slot = 2, .part = Part::Tree, .bytes = 300, .promised = 300,
                .held = 300},
               {.what = "gone with its connection", .op = Leave, .slot = 2},
           });
}

// Rule 4: while room is wanted the stalled holders are closed, oldest first, as many as cover
// the excess; and no more until the closed ones have left (their memory is freed as their tasks
// unwind), so that one want does not close every stalled holder.
TEST(ConnectionTable, StalledHoldersAreClosedForRoomNoMoreUntilTheClosedOnesHaveLeft) {
  using enum Op;
  Rig rig;
  run(rig, {
               {.what = "the heap holds two answers", .op = Heap, .bytes = 800},
               {.what = "one being written", .op = Hold, .slot = 0, .part = Part::Answer, .bytes = 400,
                .held = 400},
               {.what = "whose socket took a byte at 0", .op = Enter, .slot = 0, .stage = Stage::Answering,
                .held = 400},
               {.what = "another", .op = Hold, .slot = 1, .part = Part::Answer, .bytes = 400, .held = 800},
               {.what = "whose socket took a byte at 100 ms", .op = Enter, .slot = 1, .at = 100ms,
                .stage = Stage::Answering, .held = 800},
               {.what = "a tree that does not fit waits: the one stalled first is closed for it, which covers the "
                        "excess",
                .op = Claim, .slot = 2, .part = Part::Tree, .bytes = 400, .at = 5s, .returns = false,
                .held = 400, .shed = {0}},
               {.what = "room is still wanted, but no more holders are closed while its memory is being freed",
                .op = Sweep, .at = 6s, .held = 400},
               {.what = "nor for another want", .op = Claim, .slot = 3, .part = Part::Tree, .bytes = 300, .at = 6s,
                .returns = false, .held = 400},
               {.what = "the closed writer's task frees its answer", .op = Heap, .bytes = 400, .held = 400},
               {.what = "and ends: the first tree fits now, the second does not", .op = Leave, .slot = 0,
                .promised = 400, .held = 800, .woken = {2}},
               {.what = "room is wanted still: the other stalled writer is closed for it now", .op = Sweep,
                .at = 7s, .promised = 400, .held = 400, .shed = {1}},
               {.what = "its answer freed", .op = Heap, .bytes = 0, .promised = 400, .held = 400},
               {.what = "its task ends: the second tree fits", .op = Leave, .slot = 1, .promised = 700,
                .held = 700, .woken = {3}},
               {.what = "no room is wanted", .op = Sweep, .at = 8s, .returns = false, .promised = 700,
                .held = 700},
           });
}

// A granted wait is progress: the connection waited for the server, not for its client.  A body
// that waited minutes for room is not a stalled holder right after its grant, before its task has
// resumed to read; it becomes one only once it has made no progress for the stall time since.
TEST(ConnectionTable, AGrantedWaitIsProgressAndItsHolderIsNotClosedAsStalledRightAfter) {
  Rig rig({.capacity = 16, .budget = 1000, .stall = 1min, .small = 20, .step = 100});
  ConnectionTable& table = rig.table;
  rig.heap = 900;
  ConnectionSlot &past = rig[0], &body = rig[1], &tree = rig[2];
  ASSERT_TRUE(table.claim(past, Part::Body, 500, false, t0));  // past the budget
  const auto long_ago = Clock::now() - 5min;
  body.enter(Stage::Body, long_ago);
  ASSERT_TRUE(table.claim(body, Part::Body, 100, true, long_ago));  // its first read's worth
  ASSERT_FALSE(table.claim(body, Part::Body, 100, false, long_ago));  // waits for the body past the budget
  const auto before = Clock::now();
  table.end_body(past);  // its room is granted, past the budget in turn
  EXPECT_EQ(rig.woken, std::vector<int>{1});
  EXPECT_GE(body.since(), before);
  EXPECT_EQ(body.stage(), Stage::Body);
  // Room is wanted at once, before the body's task has read a byte more: the body is not closed.
  EXPECT_FALSE(table.claim(tree, Part::Tree, 300, false, Clock::now()));
  EXPECT_TRUE(rig.shed.empty());
  EXPECT_TRUE(table.sweep(Clock::now()));
  EXPECT_TRUE(rig.shed.empty());
  // A stall time after its grant, with no progress since, it is.
  EXPECT_TRUE(table.sweep(Clock::now() + 2min));
  EXPECT_EQ(rig.shed, std::vector<int>{1});
  for (auto& s : rig.slots) table.leave(*s);
}

// A request let through by its turn is in the Routing stage at once, before its task hears of
// it: a body held for seconds without progress is not closed for the memory wanted meanwhile.
TEST(ConnectionTable, ARequestLetThroughIsNeverClosedForTheBodyItHolds) {
  Rig rig;
  ConnectionTable& table = rig.table;
  rig.teach(1, 600);
  ConnectionSlot &maker = rig[0], &body = rig[1], &waiter = rig[2];
  ASSERT_TRUE(table.begin_routing(maker, 1, t0));
  rig.heap = 500;
  ASSERT_TRUE(table.grow_making(maker, 500));  // 100 of its 600 promised still
  body.enter(Stage::Body, t0);
  ASSERT_TRUE(table.claim(body, Part::Body, 400, false, t0));  // its whole body, received at t0
  rig.heap += 400;
  table.begun(body, Part::Body);
  EXPECT_FALSE(table.begin_routing(body, 1, t0));  // 600 more does not fit: it waits
  EXPECT_EQ(body.stage(), Stage::Body);
  rig.heap = 400;                                // the making is freed
  EXPECT_TRUE(table.routed(maker, 1, 500, 0));   // its turn comes, its task not woken yet
  EXPECT_EQ(rig.woken, std::vector<int>{1});
  EXPECT_EQ(body.stage(), Stage::Routing);
  EXPECT_FALSE(table.begin_routing(waiter, 1, t0 + 5s));  // another waits: room is wanted
  EXPECT_TRUE(table.sweep(t0 + 6s));  // and still wanted: the body, stalled for 6 s, is not a holder to close
  EXPECT_TRUE(rig.shed.empty());
  EXPECT_EQ(table.held(), 1000u);  // the body and its kind's expectation
  for (auto& s : rig.slots) table.leave(*s);
  EXPECT_EQ(table.held(), 0u);
  EXPECT_EQ(table.promised(), 0u);
}

// Rule 1: the claim past the budget goes on past it until its body is whole, even while another
// waits for room behind it (that one waits for the body past the budget to be whole).
TEST(ConnectionTable, ThePastBodyGoesOnWhileAnotherWaitsForRoom) {
  Rig rig;
  ConnectionTable& table = rig.table;
  rig.heap = 900;
  ASSERT_TRUE(table.claim(rig[0], Part::Body, 400, false, t0));   // past the budget
  ASSERT_FALSE(table.claim(rig[1], Part::Body, 50, false, t0));   // waits for it
  EXPECT_TRUE(table.claim(rig[0], Part::Body, 300, false, t0))
      << "the body past the budget waits behind the one that waits for it to be whole";
  table.withdraw(rig[0]);
  for (auto& s : rig.slots) table.leave(*s);
}

// Rule 2: a turn that waits for the first of its kind is passed by those behind it in the line,
// so it holds up no claim that fits.
TEST(ConnectionTable, AClaimThatFitsIsNotHeldUpByATurnWaitingForTheFirstOfItsKind) {
  Rig rig;
  ConnectionTable& table = rig.table;
  ASSERT_TRUE(table.begin_routing(rig[0], 9, t0));   // the first of kind 9, its making under way
  ASSERT_FALSE(table.begin_routing(rig[1], 9, t0));  // the next one waits for it
  EXPECT_TRUE(table.claim(rig[2], Part::Body, 50, false, t0))
      << "a body's step that fits an empty heap waits until the first of kind 9 is routed";
  EXPECT_TRUE(table.claim(rig[3], Part::Tree, 100, false, t0))
      << "a tree that fits an empty heap waits until the first of kind 9 is routed";
  for (int i : {2, 3}) table.withdraw(rig[i]);
  for (auto& s : rig.slots) table.leave(*s);
}

// Rule 5: what the allocator keeps of what was freed is the gap between the resident memory and
// what the heap holds; the figure counts it past the first gap told, and it is due to go back once
// it passes the least it has been since the last return by half of what the heap holds, at least
// an eighth of the slack (here 100) and at most the slack (800).  Each row is one telling; when it
// is due the memory goes back and leaves `after` resident.
TEST(MemoryReturn, KeepsTheGapGrownSinceTheLastReturnDueOncePastHalfTheHeapWithinTheSlack) {
  struct Told {
    std::size_t resident, heap;
    std::size_t kept;
    bool due;
    std::size_t after = 0;
  };
  // `kept` is the figure's part, counted from the first gap told; `due` counts from what the last
  // return left, or less since.
  const std::vector<std::pair<const char*, std::vector<Told>>> cases = {
      {"a steady gap keeps nothing, the heap rising and falling",
       {{1000, 400, 0, false}, {1300, 700, 0, false}, {600, 0, 0, false}, {1000, 400, 0, false}}},
      {"a gap grown past half the heap is due; then due is counted from what the return left",
       {{1000, 400, 0, false},
        {1150, 400, 150, false},
        {1200, 400, 200, false},
        {1201, 400, 201, true, 500},
        {600, 400, 0, false},
        {701, 400, 0, true, 400},
        {450, 400, 0, false}}},
      {"a small heap: due past an eighth of the slack",
       {{100, 0, 0, false}, {200, 0, 100, false}, {201, 0, 101, true, 0}}},
      {"a large heap: due past the slack",
       {{4000, 4000, 0, false}, {4800, 4000, 800, false}, {4801, 4000, 801, true, 4000}}},
      {"a gap that shrank on its own since the last return is the new mark",
       {{1000, 0, 0, false}, {200, 0, 0, false}, {350, 0, 0, true, 0}}},
      {"resident memory below what the heap counts is no gap",
       {{100, 400, 0, false}, {150, 400, 0, false}, {601, 400, 201, true, 0}, {100, 0, 100, false}}},
  };
  for (const auto& [name, told] : cases) {
    MemoryReturn r(800);
    for (std::size_t i = 0; i < told.size(); ++i) {
      SCOPED_TRACE(testing::Message() << name << ", telling " << i);
      EXPECT_EQ(r.kept(told[i].resident, told[i].heap), told[i].kept);
      EXPECT_EQ(r.due(told[i].resident, told[i].heap), told[i].due);
      if (told[i].due) r.returned(told[i].after, told[i].heap);
    }
  }
}

// What the allocator keeps of what was freed is in the table's figure, as the heap really holds
// it: a claim waits beside it, and is granted once the memory has gone back.
TEST(ConnectionTable, FreedMemoryTheAllocatorKeepsIsInTheFigureUntilItGoesBack) {
  ConnectionTable::Limits limits = test_limits();
  limits.return_slack = 800;
  Rig rig(limits);
  ConnectionTable& table = rig.table;
  rig.heap = rig.resident = 400;
  EXPECT_EQ(table.figure(), 400u);  // the first figures: nothing kept
  EXPECT_FALSE(table.return_due());
  rig.heap = 300;  // a making freed 100, and the allocator kept it and 500 more of its pages
  rig.resident = 900;
  EXPECT_EQ(table.figure(), 900u);
  EXPECT_FALSE(table.claim(rig[0], Part::Tree, 200, false, t0));
  EXPECT_TRUE(table.return_due());  // 600 kept, past half the heap's 300
  rig.resident = 350;               // given back, but for 50
  table.returned();
  EXPECT_EQ(rig.woken, std::vector<int>{0});
  EXPECT_EQ(table.figure(), 300u + 50u + 200u);
  rig.resident = 450;  // kept again: 100 past what the return left
  EXPECT_EQ(table.figure(), 300u + 150u + 200u);
  EXPECT_FALSE(table.return_due());
  for (auto& s : rig.slots) table.leave(*s);
}

// What the heap held when the table was made is the process's, not the endpoint's work.
TEST(ConnectionTable, WhatTheHeapHeldWhenTheTableWasMadeIsNotInTheFigure) {
  Rig rig(test_limits(), 2, 5000);
  ConnectionTable& table = rig.table;
  EXPECT_EQ(table.figure(), 0u);
  rig.heap = 5600;
  EXPECT_EQ(table.figure(), 600u);
  EXPECT_TRUE(table.claim(rig[0], Part::Tree, 400, false, t0));  // fits to the byte
  EXPECT_FALSE(table.claim(rig[1], Part::Tree, 1, false, t0));
  rig.heap = 4000;  // below it: nothing of the endpoint's
  EXPECT_EQ(table.figure(), 400u);
  for (auto& s : rig.slots) table.leave(*s);
}

// Blocks of real heap, held by the test while an answer's account reads what its task took.
class Held {
 public:
  void add(std::size_t kib) {
    blocks_.emplace_back(kib * 1024, 'x');
    asm volatile("" : : "r"(blocks_.back().data()) : "memory");
  }
  void free_last() { blocks_.pop_back(); }

 private:
  std::vector<std::vector<char>> blocks_;
};

constexpr std::size_t kKiB = 1024, kMiB = kKiB * kKiB;

ConnectionTable::Limits account_limits(std::size_t& heap) {
  return {.capacity = 4,
          .budget = 64 * kMiB,
          .stall = 1s,
          .small = 256 * kKiB,
          .step = kMiB,
          .heap = [&heap] { return heap; },
          .resident = [] { return std::size_t{0}; }};
}

// The account of a making: it asks the table nothing for its first `small` bytes, then once for
// every step more than it held when it last asked, and throws NoRoom once a step is refused (and
// at every check after).  Whether the table was asked shows in what the table holds for the
// making: what it held at its last ask.  The table's heap is the test's figure, so that it
// refuses when told to; what the making holds is real.
TEST(AnswerAccount, AsksTheTableOnceAStepPastSmallAndStopsTheMakingWhenRefused) {
  struct Row {
    const char* what;
    int kib;           // a block of that many KiB allocated (a negative number: the last freed)
    std::size_t heap;  // the table's heap figure
    bool asks;
    bool throws;
  };
  const Row rows[] = {
      {"within small", 128, 0, false, false},
      {"past small: asked", 256, 0, true, false},
      {"less than a step more", 512, 0, false, false},
      {"a step more: asked", 640, 0, true, false},
      {"a freed block is not growth", -640, 0, false, false},
      {"less than a step past the last ask", 512, 0, false, false},
      {"a step past it, beside a full heap: refused", 1536, 64 * kMiB, true, true},
      {"told again at every check after, without asking", -1536, 0, false, true},
  };
  std::size_t heap = 0;
  ConnectionTable table(account_limits(heap));
  auto slot = table.admit([] {}, {}, t0);
  ASSERT_TRUE(table.begin_routing(*slot, 0, t0));
  int gone_asked = 0;
  Held held;
  {
    AnswerAccount account(table, *slot, [&] {
      ++gone_asked;
      return false;
    });
    std::size_t last = 0;  // what the making held at its last ask
    for (const Row& r : rows) {
      SCOPED_TRACE(r.what);
      if (r.kib > 0) {
        held.add(static_cast<std::size_t>(r.kib));
      } else {
        held.free_last();
      }
      heap = r.heap;
      bool threw = false;
      try {
        account.check();
      } catch (const rt::NoRoom&) {
        threw = true;
      }
      EXPECT_EQ(threw, r.throws);
      // The peak takes in what the test's own bookkeeping held for a moment (a few bytes).
      if (r.asks) last = account.peak();
      EXPECT_LE(table.held(), last);
      EXPECT_GE(table.held() + 1024, last);
      EXPECT_EQ(account.refused(), r.throws);
      EXPECT_FALSE(account.left());
    }
    EXPECT_EQ(gone_asked, 3) << "the client is asked after each step, before the table";
    EXPECT_GE(account.peak(), (128 + 256 + 512 + 512 + 1536) * kKiB);  // before the last block was freed
    EXPECT_LT(account.peak(), (128 + 256 + 512 + 512 + 1536 + 64) * kKiB);
    held.add(4096);  // what the making holds at its end is in its peak too
    EXPECT_GE(account.peak(), (128 + 256 + 512 + 512 + 4096) * kKiB);
  }
  EXPECT_TRUE(table.routed(*slot, 0, 0, 0));
  EXPECT_EQ(table.held(), 0u);
  table.leave(*slot);
}

// A client that has gone stops the making at its next ask, before the table is asked; between
// asks it is not looked for.
TEST(AnswerAccount, AClientGoneStopsTheMakingAtItsNextAsk) {
  struct Row {
    const char* what;
    std::size_t kib;
    bool gone;
    bool throws;
    bool left;
  };
  const Row rows[] = {
      {"within small, gone is not looked for", 128, true, false, false},
      {"past small, there", 256, false, false, false},
      {"gone, less than a step more: not looked for", 512, true, false, false},
      {"a step more: gone, and the table is not asked", 640, true, true, true},
      {"told again at every check after", 1, false, true, true},
  };
  std::size_t heap = 0;
  ConnectionTable table(account_limits(heap));
  auto slot = table.admit([] {}, {}, t0);
  ASSERT_TRUE(table.begin_routing(*slot, 0, t0));
  bool gone = false;
  int looked = 0;
  Held held;
  AnswerAccount account(table, *slot, [&] {
    ++looked;
    return gone;
  });
  std::size_t asked_at = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    held.add(r.kib);
    gone = r.gone;
    bool threw = false;
    try {
      account.check();
    } catch (const rt::NoRoom&) {
      threw = true;
    }
    EXPECT_EQ(threw, r.throws);
    EXPECT_EQ(account.left(), r.left);
    EXPECT_FALSE(account.refused());
    if (!asked_at && table.held()) asked_at = table.held();
  }
  EXPECT_EQ(looked, 2);
  EXPECT_EQ(table.held(), asked_at) << "the table was asked once, at the first ask past small";
  EXPECT_TRUE(table.routed(*slot, 0, account.peak(), 0));
  table.leave(*slot);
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
// forgetting a sixteenth with each answer; a stopped making only raises it; kinds are kept apart
// exactly.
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
  sizes.raise(9, 300);  // a kind first seen stopped: it takes at least that much
  EXPECT_EQ(sizes.expected(9), 300u);
  sizes.raise(9, 200);  // a making stopped sooner tells nothing new
  EXPECT_EQ(sizes.expected(9), 300u);
  sizes.raise(9, 400);
  EXPECT_EQ(sizes.expected(9), 400u);
  sizes.learn(9, 100);  // and it is forgotten as a learnt one is
  EXPECT_EQ(sizes.expected(9), 375u);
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
