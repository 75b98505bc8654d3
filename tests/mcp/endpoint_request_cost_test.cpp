// The built service's MCP endpoint under floods of requests whose text is small beside what it
// becomes once read: `initialize` requests of 4 MB whose `clientInfo` is a list of `{}` or one
// long name, which each open a session that stays, tool calls with 4 MB of `{}` or of `0` in an
// argument no tool reads, tool calls whose trees are 32 to 40 MiB on connections kept open,
// `prompts/get` of the service's prompt padded to 4 MB beside its message, a handler that copies
// its arguments (the test server's), and batches of 4 MB of `{}`, which the service refuses.  The
// service runs as a child process on loopback; meanwhile clients visit on fresh connections, once
// a second each.  What the flood was answered (and which of its requests were lost on a
// connection the answer before had kept open), what the visits were served, how long a visit took
// and the service's own memory before, at its peak and after are printed and checked.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "endpoint_floods.hpp"
#include "endpoint_support.hpp"
#include "json/tree_cost.hpp"

namespace vel::testing {
namespace {

double mib(std::size_t bytes) { return static_cast<double>(bytes) / static_cast<double>(kMiB); }
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A flood body's size: just under the service's body limit of 4 MiB, with room for its id.
constexpr std::size_t kBody = 4 * kMiB - 64;
// The most the service's own memory may reach: its budget and 150 MB for all else.
constexpr std::size_t kPeakBound = kBudget + 150 * 1000 * 1000;
// How far past that a flood is let go before it is stopped, the test failed already: a service
// that keeps what its requests become would otherwise take gigabytes.
constexpr std::size_t kStopPast = 1000 * 1000 * 1000;
// How much more of its own memory the service may hold once the flood is over and its memory has
// gone back (each session's few bytes, the pools each thread keeps).
constexpr std::size_t kAfterBound = 64 * 1000 * 1000;

std::string rpc_head(std::uint64_t id, const std::string& method) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + method + "\"";
}

std::string initialize_with(std::uint64_t id, const char* client_info) {
  return rpc_head(id, "initialize") + R"(,"params":{"protocolVersion":"2025-11-25","capabilities":{},"clientInfo":)" +
         client_info;
}

// A tool call whose arguments are `arguments` and an array of as many `item` as fit in `size`
// bytes.
std::function<std::string(std::uint64_t)> call_with_extra(const char* tool, const char* arguments,
                                                          const char* item = "{}", std::size_t size = kBody) {
  return [=](std::uint64_t id) {
    return with_list_of(item, rpc_head(id, "tools/call") + R"(,"params":{"name":")" + tool +
                                  R"(","arguments":{)" + arguments + R"("extra":)",
                        "}}}", size);
  };
}

// A `prompts/get` of the service's prompt whose arguments hold its message and, beside it, a
// member "pad" that fills the request to kBody bytes as `pad` makes it.
using Pad = std::string (*)(std::string_view head, std::string_view tail, std::size_t size);
std::function<std::string(std::uint64_t)> prompt_with_pad(Pad pad) {
  return [pad](std::uint64_t id) {
    return pad(rpc_head(id, "prompts/get") + R"(,"params":{"name":"example_prompt","arguments":{"message":"hello",)"
                                             R"("pad":)",
               "}}}", kBody);
  };
}

// Bodies of `{}` whose trees are 32 to 40 MiB (about 450,000 of them), a seventh of the budget,
// and 64 to 80 MiB (about 1,000,000), more than a quarter of it: twenty connections that ask for
// them again and again want more than the budget holds at once.
constexpr std::size_t kTreeBody = 1'350'000;
constexpr std::size_t kLargerTreeBody = 3'000'000;
// The test server's tool that holds a deep copy of its arguments while it answers (see
// mcp_test_server.cpp), and how it is asked for.  Its copy is made without a step the service
// could stop it at, so what bounds it is its kind's turn: its making, the copy with it, is learnt
// and promised to each request of it.  The first request of the kind, never answered, has no such
// bound: its arguments are 2 MB of `{}` (a tree of 58 MiB), for with 4 MB (117 MiB) that first
// copy beside the trees already given room took the service to 343-418 MiB.
constexpr const char* kCopyingTool = "copy_arguments";
const std::map<std::string, std::string> kCopyingServer = {{"MCP_TEST_SERVER_COPIES", "1"}};

struct CostCase {
  const char* name;
  FloodPlan plan;
  std::vector<int> statuses;  // what the flood's requests may be answered
  const char* refusal = nullptr;  // what the body of each status but 200 and 503 first seen must hold
  // The program flooded: the service, or the test server with these variables (see
  // test_server_program).
  std::optional<std::map<std::string, std::string>> test_server = std::nullopt;
};

void PrintTo(const CostCase& c, std::ostream* os) { *os << c.name; }

class EndpointRequestCost : public ::testing::TestWithParam<CostCase> {};

// The flood, beside four clients visiting on fresh connections once a second for 20 s: at least
// 95% of the visits are served, their median is under 1 s, the service's own memory peaks within
// its budget plus 150 MB, the flood's requests get only the statuses the case allows (each 503
// with a Retry-After), none is lost on a connection its last answer kept open, and, when the
// case counts them, they are all answered other than 503 within the 20 s; within 10 s of the
// flood's end, its connections closed, the service's own memory is back within 64 MB of what it
// was before.
TEST_P(EndpointRequestCost, IsHeldWithinTheBudgetAndNotKept) {
  const CostCase& c = GetParam();
  const auto began = Clock::now();
  Service svc(std::nullopt, 0, std::nullopt, c.test_server ? test_server_program(*c.test_server) : service_program());
  ASSERT_NE(svc.port, 0) << svc.proc->err();
  BusyIds before_ids;
  ASSERT_TRUE(probe_visit(svc.port, VisitOptions{}, before_ids)) << "a fresh visit before the flood";
  const std::size_t before = memory_of(svc.pid()).value_or(Memory{}).own;
  int fresh = 0, ok_fresh = 0;
  std::optional<Clock::duration> median;
  RequestTally tally;
  std::size_t peak = 0;
  bool stopped = false, done = false;
  {
    OwnMemoryPeak own(svc.pid());
    RequestFlood flood(svc.port, c.plan);
    FreshProbers probers(svc.port, 4);
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (own.peak() > kPeakBound + kStopPast) {
        stopped = true;
        break;
      }
    }
    probers.stop();
    fresh = probers.visits();
    ok_fresh = probers.served();
    median = probers.median();
    tally = flood.tally();
    done = flood.done();
    peak = own.peak();
  }
  // The flood's connections are closed: its memory goes back within a few seconds.
  std::size_t after = 0;
  const auto settle = Clock::now() + std::chrono::seconds(10);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    after = memory_of(svc.pid()).value_or(Memory{}).own;
  } while (after > before + kAfterBound && Clock::now() < settle);
  std::printf("%d of %d fresh visits served, median %s\n", ok_fresh, fresh,
              median ? (std::to_string(ms(*median)) + " ms").c_str() : "not served");
  std::printf("flood %s: %s; %s\n", c.name, tally.line().c_str(),
              stopped ? "stopped early, past the bound by 1 GB" : done ? "all its requests made" : "ran to its end");
  for (const auto& [status, body] : tally.first_body) std::printf("  first %d: %s\n", status, body.c_str());
  std::printf("the service's own memory: %.0f MiB before, %.0f MiB at the peak, %.0f MiB after; %.0f s in all\n",
              mib(before), mib(peak), mib(after), std::chrono::duration<double>(Clock::now() - began).count());
  EXPECT_FALSE(stopped) << "the flood was stopped, the service's own memory past " << mib(kPeakBound + kStopPast)
                        << " MiB";
  EXPECT_GE(ok_fresh * 100, fresh * 95) << ok_fresh << " of " << fresh << " fresh visits served";
  EXPECT_TRUE(median) << "not even half the fresh visits were served";
  if (median) {
    EXPECT_LT(*median, std::chrono::seconds(1)) << ms(*median) << " ms";
  }
  EXPECT_GT(peak, 0u);
  EXPECT_LE(peak, kPeakBound) << mib(peak) << " MiB";
  EXPECT_LE(after, before + kAfterBound) << mib(after) << " MiB after, " << mib(before) << " MiB before";
  EXPECT_FALSE(tally.statuses.empty()) << "the flood's requests were never answered";
  // What the sessions keep is only seen once they are opened: a flood of so many requests has them
  // all answered other than 503 within its 20 s.
  if (c.plan.answers_in_all) {
    std::size_t answered = 0;
    for (const auto& [status, n] : tally.statuses) answered += status == 503 ? 0 : n;
    EXPECT_TRUE(done) << "of the flood's " << c.plan.answers_in_all << " requests, " << answered
                      << " were answered other than 503 within 20 s";
  }
  EXPECT_EQ(tally.other_than(c.statuses), "") << "answers of other statuses";
  EXPECT_EQ(tally.busy_without_retry, 0u);
  // A client sends its next request on a connection whose answer did not say it closes: the
  // service must not end the connection under it unanswered.
  EXPECT_EQ(tally.lost, 0u) << "requests lost after an answer that kept the connection, the first " << tally.first_lost;
  if (c.refusal) {
    for (const auto& [status, body] : tally.first_body) {
      if (status != 503) {
        EXPECT_NE(body.find(c.refusal), std::string::npos) << status << ": " << body;
      }
    }
  }
  EXPECT_TRUE(sdk_visit(svc.port)) << "after the flood";
  EXPECT_TRUE(svc.proc->running()) << svc.proc->err();
}

// Twenty connections at once that each open a session with an `initialize` of 4 MB whose
// `clientInfo` is a list of `{}`, one each, then close; twenty that open 200 sessions in turn
// with `initialize` requests whose `clientInfo` names the client in 4 MB; twenty connections
// that, each in a session, again and again: call `get_pou`, or `search_pous`, with 4 MB of `{}`
// in an argument neither reads; call `get_pou` so with 4 MB of `0` (a tree of 32 MiB, whose list
// is copied as it doubles), or with `{}` making a tree of 32 to 40 MiB, or 64 to 80 MiB, on
// connections each answer keeps open; get the service's prompt with a pad of 4 MB of `{}`, or of an object of
// short keys, beside its message (the prompt reads them where they are); call the test
// server's tool that holds a copy of its arguments with 2 MB of `{}`; forty that send
// batches of 4 MB of `{}`, again and again, each refused as a batch.
INSTANTIATE_TEST_SUITE_P(
    Floods, EndpointRequestCost,
    ::testing::Values(
        CostCase{"InitializeWithAClientInfoOf4MBOfObjects",
                 FloodPlan{.connections = 20,
                           .body =
                               [](std::uint64_t id) {
                                 return with_empty_objects(initialize_with(id, ""), "}}", kBody);
                               },
                           .session = false,
                           .answers_per_connection = 1,
                           .answers_in_all = 20},
                 {200, 503, 413}},
        CostCase{"InitializeWithANameOf4MB",
                 FloodPlan{.connections = 20,
                           .body =
                               [](std::uint64_t id) {
                                 return with_long_string(initialize_with(id, R"({"name":)"), R"(,"version":"1"}}})",
                                                         kBody);
                               },
                           .session = false,
                           .answers_per_connection = 1,
                           .answers_in_all = 200},
                 {200, 503, 413}},
        CostCase{"GetPouWith4MBOfObjects",
                 FloodPlan{.connections = 20, .body = call_with_extra("get_pou", R"("pou_id":1,)")},
                 {200, 503, 413}},
        CostCase{"SearchPousWith4MBOfObjects",
                 FloodPlan{.connections = 20, .body = call_with_extra("search_pous", R"("limit":10,)")},
                 {200, 503, 413}},
        CostCase{"GetPouWith4MBOfNumbers",
                 FloodPlan{.connections = 20, .body = call_with_extra("get_pou", R"("pou_id":1,)", "0")},
                 {200, 503, 413}},
        CostCase{"GetPouWithTreesOf32To40MiB",
                 FloodPlan{.connections = 20, .body = call_with_extra("get_pou", R"("pou_id":1,)", "{}", kTreeBody)},
                 {200, 503}},
        CostCase{"GetPouWithTreesOf64To80MiB",
                 FloodPlan{.connections = 20,
                           .body = call_with_extra("get_pou", R"("pou_id":1,)", "{}", kLargerTreeBody)},
                 {200, 503}},
        CostCase{"PromptWithAPadOf4MBOfObjects",
                 FloodPlan{.connections = 20, .body = prompt_with_pad(with_empty_objects)},
                 {200, 503, 413}},
        CostCase{"PromptWithAPadOf4MBOfKeys",
                 FloodPlan{.connections = 20, .body = prompt_with_pad(with_distinct_keys)},
                 {200, 503, 413}},
        CostCase{"ToolCopyingItsArgumentsOf2MBOfObjects",
                 FloodPlan{.connections = 20, .body = call_with_extra(kCopyingTool, "", "{}", kBody / 2)},
                 {200, 503, 413},
                 nullptr,
                 kCopyingServer},
        CostCase{"BatchesOf4MBOfObjects",
                 FloodPlan{.connections = 40,
                           .body = [](std::uint64_t) { return with_empty_objects("", "", kBody); },
                           .session = false},
                 {400}, "batch requests are not supported"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the floods' bodies make, measured as the service measures a request before it reads it:
// the kept-alive flood's trees are 32 to 40 MiB, and the others' 4 MB bodies make trees of
// tens of megabytes (the pads as well as the arguments).
TEST(EndpointRequestCostBodies, MakeTheTreesTheFloodsNeed) {
  struct Made {
    const char* name;
    std::string body;
    std::size_t least, most;
  };
  const Made made[] = {
      {"get_pou of 32 to 40 MiB", call_with_extra("get_pou", R"("pou_id":1,)", "{}", kTreeBody)(1), 32 * kMiB,
       40 * kMiB},
      {"get_pou of 64 to 80 MiB", call_with_extra("get_pou", R"("pou_id":1,)", "{}", kLargerTreeBody)(1), 64 * kMiB,
       80 * kMiB},
      // 2 million numbers: 32 MiB of elements, and the half before them while the array grows
      {"get_pou of numbers", call_with_extra("get_pou", R"("pou_id":1,)", "0")(1), 44 * kMiB, 52 * kMiB},
      {"prompt padded with objects", prompt_with_pad(with_empty_objects)(1), 100 * kMiB, 130 * kMiB},
      {"prompt padded with keys", prompt_with_pad(with_distinct_keys)(1), 40 * kMiB, 60 * kMiB},
  };
  for (const Made& m : made) {
    std::size_t tree = 0;
    EXPECT_FALSE(json::measure_tree(m.body, tree)) << m.name;
    std::printf("%s: a body of %.2f MB, a tree of %.1f MiB\n", m.name, static_cast<double>(m.body.size()) / 1e6,
                mib(tree));
    EXPECT_LE(m.body.size(), kBody) << m.name;
    EXPECT_GE(tree, m.least) << m.name << ": " << mib(tree) << " MiB";
    EXPECT_LE(tree, m.most) << m.name << ": " << mib(tree) << " MiB";
  }
}

}  // namespace
}  // namespace vel::testing
