// The HTTP server's answers under its memory budget and its minimum read rate, over loopback
// sockets: a client that reads too slowly is closed, an answer that finds no room is refused
// with a 503 that tells the client to come back, and a request that waits too long for its turn
// is told the same, while small answers never wait.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "http_server_fixture.hpp"

namespace vel::mcp {
namespace {

using namespace std::chrono_literals;
using Response = boost::beast::http::response<boost::beast::http::string_body>;

// A handler whose tool "big" answers `bytes` bytes of text after `wait_ms` milliseconds, beside
// the echo tool; each call of "big" is counted in `big_calls`.
class BigHandler : public testing::EchoHandler {
 public:
  explicit BigHandler(std::shared_ptr<std::atomic<int>> big_calls = std::make_shared<std::atomic<int>>(0)) {
    tools_.add(ToolAttr{"echo", "Echo", std::make_shared<const Json>(Json{{"type", "object"}})},
               [](const Json& args) -> rt::Task<ToolOutcome> { co_return CallToolResult::success({dump(args)}); });
    tools_.add(ToolAttr{"big", "Big", std::make_shared<const Json>(Json{{"type", "object"}})},
               [big_calls](const Json& args) -> rt::Task<ToolOutcome> {
                 ++*big_calls;
                 if (auto ms = args.value("wait_ms", 0)) co_await rt::sleep(std::chrono::milliseconds(ms));
                 co_return CallToolResult::success({std::string(args.value("bytes", std::size_t{0}), 'x')});
               });
  }
  const ToolRouter& tool_router() const override { return tools_; }

 private:
  ToolRouter tools_;
};

std::string big_call(std::size_t bytes, int wait_ms = 0) {
  return R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"big","arguments":{"bytes":)" +
         std::to_string(bytes) + R"(,"wait_ms":)" + std::to_string(wait_ms) + "}}}";
}
const std::string kEcho = R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"echo","arguments":{"a":1}}})";

// A 503 that tells the client to come back, on a connection kept open, with `text`.
void expect_come_back(const Response& r, const std::string& text) {
  EXPECT_EQ(r.result_int(), 503) << r.body();
  EXPECT_EQ(r["Retry-After"], "1");
  EXPECT_TRUE(r.keep_alive());
  EXPECT_NE(r.body().find(text), std::string::npos) << r.body();
}

class BudgetServerTest : public testing::HttpServerFixture {
 protected:
  HandlerPtr served() const override { return std::make_shared<const BigHandler>(big_calls); }
  std::shared_ptr<std::atomic<int>> big_calls = std::make_shared<std::atomic<int>>(0);
};

// The budget is the default (nothing is closed for memory); the answer's client must take it
// at 1 MiB/s, after 300 ms of grace.
class MinRateServerTest : public BudgetServerTest {
 protected:
  HttpSettings settings() const override {
    HttpSettings s;
    s.write_grace = 300ms;
    s.answer_min_rate = 1 << 20;
    return s;
  }
};

// A client that takes its 4 MB answer at 160 KB/s, though it never stops reading, is closed once
// it falls behind the minimum rate; one that reads at full speed takes the whole answer.
TEST_F(MinRateServerTest, AClientThatReadsSlowerThanTheMinimumRateIsClosed) {
  const std::size_t bytes = 4'000'000;
  Client slow = client(16 * 1024);
  ASSERT_TRUE(open_session(slow));
  send(slow, big_call(bytes));
  std::size_t got = 0;
  char chunk[16 * 1024];
  const auto start = std::chrono::steady_clock::now();
  for (ssize_t n; (n = ::recv(slow.socket.native_handle(), chunk, sizeof chunk, 0)) > 0;) {
    got += static_cast<std::size_t>(n);
    std::this_thread::sleep_for(100ms);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(got, bytes) << "the slow client took all of its answer in " << seconds << " s";
  EXPECT_GT(got, 0u);

  Client fast = client();
  ASSERT_TRUE(open_session(fast));
  send(fast, big_call(bytes));
  const Response r = read_reply(fast);
  EXPECT_EQ(r.result_int(), 200);
  EXPECT_GT(r.body().size(), bytes);
}

// A budget of 1 MiB, and a request waits 300 ms at most for its turn.
class TightBudgetServerTest : public BudgetServerTest {
 protected:
  HttpSettings settings() const override {
    HttpSettings s;
    // The figure is the whole test process's heap, the clients' included: a budget far above
    // what they hold, and answers of a size beside it.
    s.memory_budget = 128 << 20;
    s.routing_wait = 300ms;
    return s;
  }
};

// While one client holds a 48 MB answer it has not read, another's request of the same kind, whose
// making takes more than the budget, waits for its turn and is told to come back, and is served
// on the same connection once the first answer has been taken.  The answer held is written whole.
TEST_F(TightBudgetServerTest, AnAnswerThatDoesNotFitIsRefusedAndTheClientServedLater) {
  const std::size_t bytes = 48'000'000;
  Client holder = client(4096);
  ASSERT_TRUE(open_session(holder));
  send(holder, big_call(bytes));
  std::this_thread::sleep_for(100ms);  // its answer is made and being written

  Client other = client();
  ASSERT_TRUE(open_session(other));
  send(other, big_call(bytes));
  const Response refused = read_reply(other);
  expect_come_back(refused, "Service Unavailable: the request waited too long to be routed");
  EXPECT_NE(refused.body().find(R"("id":2)"), std::string::npos) << refused.body();

  {  // the test's own heap is in the server's figure too: the answer taken goes at once
    const Response held = read_reply(holder);
    EXPECT_EQ(held.result_int(), 200);
    EXPECT_GT(held.body().size(), bytes);
  }
  // Asked again as it was told, the other client is served (the server gives the first answer's
  // room back just after its last byte has gone, so a retry may come a moment too soon).
  Response later;
  for (int tries = 0; tries < 20; ++tries) {
    send(other, big_call(bytes));
    later = read_reply(other);
    if (later.result_int() != 503) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(later.result_int(), 200);
  EXPECT_GT(later.body().size(), bytes);
}

// Once the answers of a kind are known to take most of the budget to make, a second request of
// it waits while the first is routed: past the routing wait it is told to come back, in its own
// id's name.  A request whose kind answers small is routed at once meanwhile, and the first is
// answered.
TEST_F(TightBudgetServerTest, ARequestWaitingTooLongForItsTurnIsToldToComeBackAndSmallOnesDoNotWait) {
  const std::size_t bytes = 48'000'000;  // its text takes more than the budget to make
  Client first = client(), second = client(), small = client();
  for (Client* c : {&first, &second, &small}) ASSERT_TRUE(open_session(*c));
  send(small, kEcho);  // the echo's answers are known to be small
  ASSERT_EQ(read_reply(small).result_int(), 200);
  send(first, big_call(bytes));
  ASSERT_EQ(read_reply(first).result_int(), 200);  // the kind's making is known now

  send(first, big_call(bytes, 1500));
  std::this_thread::sleep_for(100ms);  // its routing is under way
  std::string call = big_call(bytes);
  call.replace(call.find(R"("id":2)"), 6, R"("id":"late")");
  send(second, call);
  send(small, kEcho);
  EXPECT_EQ(read_reply(small).result_int(), 200);
  char c;
  EXPECT_LT(::recv(first.socket.native_handle(), &c, 1, MSG_PEEK | MSG_DONTWAIT), 0)
      << "the small call was answered after the first";
  const Response late = read_reply(second);
  expect_come_back(late, "Service Unavailable: the request waited too long to be routed");
  EXPECT_NE(late.body().find(R"("id":"late")"), std::string::npos) << late.body();
  EXPECT_EQ(read_reply(first).result_int(), 200);
}

// A request's parsed form takes its room before it is built, as a making's step does: while
// another client holds a 48 MB answer it has not read (more than an eighth of the budget), a
// call whose arguments hold 1.3 million empty objects (a tree of about 115 MB, in a body of 4 MB)
// finds no room for its tree.  It waits its turn for room, and past the routing wait its client is told
// to come back, in the name of the id its text holds; it is served on the same connection once
// the first answer has been taken, its tree past the budget beside the light load.
TEST_F(TightBudgetServerTest, ARequestWhoseTreeDoesNotFitIsRefusedInItsIdsNameAndServedLater) {
  Client holder = client(4096);
  ASSERT_TRUE(open_session(holder));
  send(holder, big_call(48'000'000));
  std::this_thread::sleep_for(100ms);  // its answer is made and being written

  std::string pad;
  for (int i = 0; i < 1'300'000; ++i) pad += i ? ",{}" : "{}";
  const std::string call = R"({"jsonrpc":"2.0","id":"tree","method":"tools/call","params":{"name":"big",)"
                           R"("arguments":{"bytes":10,"pad":[)" + pad + "]}}}";
  Client other = client();
  ASSERT_TRUE(open_session(other));
  send(other, call);
  const Response refused = read_reply(other);
  expect_come_back(refused, "Service Unavailable: no memory for the request now");
  EXPECT_NE(refused.body().find(R"("id":"tree")"), std::string::npos) << refused.body();

  EXPECT_EQ(read_reply(holder).result_int(), 200);
  Response later;
  for (int tries = 0; tries < 20; ++tries) {
    send(other, call);
    later = read_reply(other);
    if (later.result_int() != 503) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(later.result_int(), 200) << later.body();
  EXPECT_NE(later.body().find(R"("id":"tree")"), std::string::npos);
}

// Requests that wait for their turn behind a long routing, whose clients close their connections
// (one whole, one its sending side only) meanwhile, are not routed once their turn comes: a
// request of the kind sent after them is answered, and the tool is called for it and the first
// request only.
TEST_F(TightBudgetServerTest, ARequestWhoseClientLeavesWhileItWaitsForItsTurnIsNotRouted) {
  const std::size_t bytes = 48'000'000;  // its text takes more than the budget to make: one routing at a time
  Client first = client(), closed = client(), half = client(), next = client();
  for (Client* c : {&first, &closed, &half, &next}) ASSERT_TRUE(open_session(*c));
  send(first, big_call(bytes));
  ASSERT_EQ(read_reply(first).result_int(), 200);  // the kind's making is known now
  ASSERT_EQ(big_calls->load(), 1);

  send(first, big_call(bytes, 250));
  std::this_thread::sleep_for(100ms);  // its routing is under way
  send(closed, big_call(bytes));
  send(half, big_call(bytes));
  std::this_thread::sleep_for(50ms);  // both wait for their turn
  closed.socket.close();
  ::shutdown(half.socket.native_handle(), SHUT_WR);
  EXPECT_EQ(read_reply(first).result_int(), 200);
  send(next, big_call(bytes));
  const Response r = read_reply(next);
  EXPECT_EQ(r.result_int(), 200);
  EXPECT_GT(r.body().size(), bytes);
  EXPECT_EQ(big_calls->load(), 3) << "the tool was called for a request whose client had gone";
  EXPECT_TRUE(closed_by_server(half.socket));
}

}  // namespace
}  // namespace vel::mcp
