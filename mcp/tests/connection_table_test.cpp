// Which connection makes room for a new one, the connection table that applies the choice, the
// time by which a body's bytes are due, and the connection cap left by a descriptor limit.
#include <gtest/gtest.h>

#include "connection_table.hpp"
#include "mcp/descriptor_budget.hpp"
#include "mcp/http_router.hpp"

namespace vel::mcp {
namespace {

using namespace std::chrono_literals;
const Clock::time_point t0{};

TEST(ShedChoice, TheLongestWaiterWhateverItsStageNeverOneAtWorkNorABodyOnTime) {
  struct Case {
    const char* what;
    std::vector<ShedCandidate> open;
    std::optional<std::size_t> victim;
  };
  const auto now = t0 + 10s;
  const std::vector<Case> cases = {
      {"nothing open", {}, std::nullopt},
      {"the oldest in its headers before a younger idle one",
       {{Stage::Headers, t0}, {Stage::Idle, t0 + 5s}, {Stage::Answering, t0}},
       0},
      {"the longest idle", {{Stage::Idle, t0 + 3s}, {Stage::Idle, t0 + 1s}, {Stage::Idle, t0 + 2s}}, 1},
      {"a kept-alive client just answered is the youngest waiter",
       {{Stage::Idle, now - 1ms}, {Stage::Headers, t0 + 9s}, {Stage::Headers, t0 + 8s}},
       2},
      {"a body behind its rate since long before the others",
       {{Stage::Headers, t0 + 2s}, {Stage::Body, t0}, {Stage::Idle, t0 + 1s}},
       1},
      {"a body ahead of its rate is not shed", {{Stage::Body, now + 1s}, {Stage::Idle, t0 + 9s}}, 1},
      {"a refused connection letting its client's bytes go", {{Stage::Closing, t0 + 1s}, {Stage::Idle, t0 + 2s}}, 0},
      {"every one answered or reading a body on time",
       {{Stage::Body, now + 2s}, {Stage::Answering, t0}},
       std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(shed_choice(c.open, now), c.victim) << c.what;
}

TEST(ConnectionTable, AFullTableShedsToAdmitAndRefusesWhenAllAreAtWork) {
  ConnectionTable table(2);
  std::vector<int> shed;
  auto a = table.admit([&] { shed.push_back(1); }, t0);
  auto b = table.admit([&] { shed.push_back(2); }, t0 + 1s);
  ASSERT_TRUE(a && b);
  a->enter(Stage::Answering, t0 + 2s);
  // Full: the new connection takes b's place (b is still in its headers, a is being answered).
  auto c = table.admit([&] { shed.push_back(3); }, t0 + 3s);
  ASSERT_TRUE(c);
  EXPECT_EQ(shed, std::vector<int>{2});
  EXPECT_EQ(table.size(), 2u);
  table.leave(*b);  // the shed connection's own end changes nothing
  EXPECT_EQ(table.size(), 2u);

  c->enter(Stage::Body, t0 + 9s);  // its body arrives ahead of its rate
  EXPECT_FALSE(table.admit([&] { shed.push_back(4); }, t0 + 5s));  // nothing to shed: refused
  EXPECT_FALSE(table.shed_one(t0 + 5s));
  c->enter(Stage::Idle, t0 + 6s);
  EXPECT_TRUE(table.shed_one(t0 + 7s));  // out of descriptors: the idle one goes
  EXPECT_EQ(shed, (std::vector<int>{2, 3}));
  EXPECT_EQ(table.size(), 1u);
  table.leave(*a);
  EXPECT_EQ(table.size(), 0u);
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
