#include "base/runtime.hpp"

#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include "base/fatal.hpp"
#include "base/log.hpp"

namespace vel::rt {
namespace {

using namespace std::chrono_literals;

TEST(Runtime, BlockOnReturnsValue) {
  Runtime r(2);
  auto v = r.block_on([]() -> Task<int> {
    co_await sleep(1ms);
    co_return 7;
  }());
  EXPECT_EQ(v, 7);
}

TEST(Runtime, CancelEndsSleepingTask) {
  Runtime r(2);
  r.start();
  auto h = spawn(r.executor(), []() -> Task<void> { co_await sleep(1h); }());
  std::this_thread::sleep_for(10ms);  // let it reach the timer
  h.cancel();
  auto out = h.wait_for(5s);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->kind, TaskOutcome::Kind::Cancelled);
  EXPECT_EQ(out->debug(), "JoinError::Cancelled");
}

TEST(Runtime, JoinFromAnotherTask) {
  Runtime r(2);
  auto out = r.block_on([](Executor ex) -> Task<TaskOutcome> {
    auto h = spawn(ex, []() -> Task<void> { co_await sleep(2ms); }());
    co_return co_await h.join();
  }(r.executor()));
  EXPECT_EQ(out.kind, TaskOutcome::Kind::Finished);
  EXPECT_EQ(out.debug(), "Ok(())");
}

TEST(Runtime, FatalInTaskEndsOnlyThatTask) {
  Runtime r(2);
  r.start();
  auto failing = spawn(r.executor(), []() -> Task<void> {
    co_await sleep(1ms);
    fatal("Container not initialized ContainerNotInitialized");
  }());
  auto other = spawn(r.executor(), []() -> Task<void> { co_await sleep(20ms); }());
  auto out = failing.wait_for(5s);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->kind, TaskOutcome::Kind::Failed);
  EXPECT_EQ(out->message, "Container not initialized ContainerNotInitialized");
  auto out2 = other.wait_for(5s);
  ASSERT_TRUE(out2);
  EXPECT_EQ(out2->kind, TaskOutcome::Kind::Finished);
}

TEST(Runtime, ExceptionInTaskIsContained) {
  Runtime r(1);
  r.start();
  auto h = spawn(r.executor(), []() -> Task<void> {
    co_await sleep(1ms);
    throw std::runtime_error("boom");
  }());
  auto out = h.wait_for(5s);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->kind, TaskOutcome::Kind::Failed);
  EXPECT_EQ(out->debug(), "JoinError::Panic(\"boom\")");
}

TEST(RuntimeDeathTest, FatalOnEntryThreadExits101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        mark_entry_thread();
        fatal("failed to bind to an ephemeral port");
      },
      ::testing::ExitedWithCode(101), "failed to bind to an ephemeral port");
}

TEST(RuntimeDeathTest, FatalInEntryTaskExits101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Runtime r(2);
        r.block_on([]() -> Task<void> {
          co_await sleep(1ms);
          fatal("There is no default value for `ConfigService::url`");
        }());
      },
      ::testing::ExitedWithCode(101), "There is no default value");
}

TEST(OneShot, WaitersWakeAndLateWaitersPassAtOnce) {
  Runtime r(2);
  OneShot s;
  r.start();
  auto h = spawn(r.executor(), [](OneShot s) -> Task<void> { co_await s.wait(); }(s));
  EXPECT_FALSE(h.wait_for(20ms));
  s.notify();
  s.notify();
  ASSERT_TRUE(h.wait_for(5s));
  auto h2 = spawn(r.executor(), [](OneShot s) -> Task<void> { co_await s.wait(); }(s));
  ASSERT_TRUE(h2.wait_for(5s));
  EXPECT_EQ(h2.wait_for(0ms)->kind, TaskOutcome::Kind::Finished);
}

TEST(OneShot, CancelledWaiterEnds) {
  Runtime r(2);
  OneShot s;
  r.start();
  auto h = spawn(r.executor(), [](OneShot s) -> Task<void> { co_await s.wait(); }(s));
  std::this_thread::sleep_for(10ms);
  h.cancel();
  auto out = h.wait_for(5s);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->kind, TaskOutcome::Kind::Cancelled);
}

// A plain thread wakes the entry task and the runtime is destroyed as soon as that task ends: the
// waking thread must be done with the runtime's executors by then.  The race window is small, so
// it takes many rounds (and the sanitizer build) to hit it.
TEST(OneShot, NotifyFromAPlainThreadAsTheRuntimeEnds) {
  for (int round = 0; round < 3000; ++round) {
    std::thread notifier;
    {
      Runtime r(1);
      r.block_on([](OneShot s, std::thread* t) -> Task<void> {
        *t = std::thread([s]() mutable { s.notify(); });
        co_await s.wait();
      }(OneShot(), &notifier));
    }
    notifier.join();
  }
}

// A task still waiting when its runtime is destroyed goes with the runtime; a later notify must
// not reach for it.
TEST(OneShot, NotifyAfterTheRuntimeHasGone) {
  OneShot s;
  {
    Runtime r(2);
    r.start();
    auto h = spawn(r.executor(), [](OneShot s) -> Task<void> { co_await s.wait(); }(s));
    EXPECT_FALSE(h.wait_for(20ms));
  }
  s.notify();
  EXPECT_TRUE(s.is_set());
}

TEST(Runtime, WithTimeout) {
  Runtime r(2);
  auto [fast, slow] = r.block_on([]() -> Task<std::pair<bool, bool>> {
    bool a = co_await with_timeout(sleep(1ms), 5s);
    bool b = co_await with_timeout(sleep(1h), 10ms);
    co_return std::pair{a, b};
  }());
  EXPECT_TRUE(fast);
  EXPECT_FALSE(slow);
}

// The lanes' threads either block as soon as they run out of work or poll for a while first.
class Lanes : public ::testing::TestWithParam<std::chrono::microseconds> {};
INSTANTIATE_TEST_SUITE_P(Spin, Lanes, ::testing::Values(0us, 300us));

// A task on a lane resumes on that lane's one thread after every suspension, wake-ups from the
// shared context and from plain threads included; the lanes are taken in turn.
TEST_P(Lanes, TaskKeepsToItsLaneThread) {
  Runtime r(3, GetParam());
  r.start();
  Executor shared = r.executor();
  std::vector<Executor> lanes;
  for (int i = 0; i < 4; ++i) lanes.push_back(lane_executor(shared));
  EXPECT_TRUE(lanes[0] != shared);
  EXPECT_TRUE(lanes[0] != lanes[1] && lanes[1] != lanes[2] && lanes[0] != lanes[2]);
  EXPECT_TRUE(lanes[3] == lanes[0]);

  OneShot from_shared, from_thread;
  std::vector<std::thread::id> seen;
  auto h = spawn(lanes[1], [](OneShot a, OneShot b, std::vector<std::thread::id>* seen) -> Task<void> {
    seen->push_back(std::this_thread::get_id());
    for (int i = 0; i < 3; ++i) {
      co_await sleep(1ms);
      seen->push_back(std::this_thread::get_id());
    }
    co_await a.wait();
    seen->push_back(std::this_thread::get_id());
    co_await b.wait();
    seen->push_back(std::this_thread::get_id());
  }(from_shared, from_thread, &seen));
  spawn(shared, [](OneShot a) -> Task<void> {
    co_await sleep(2ms);
    a.notify();
  }(from_shared));
  std::thread([b = from_thread]() mutable {
    std::this_thread::sleep_for(10ms);
    b.notify();
  }).join();
  auto out = h.wait_for(5s);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->kind, TaskOutcome::Kind::Finished);
  ASSERT_EQ(seen.size(), 6u);
  for (auto id : seen) EXPECT_EQ(id, seen[0]);
  EXPECT_NE(seen[0], std::this_thread::get_id());
}

// A setting that is not a number from 0 to 1000 gets the default and one warning that names it.
TEST(LaneSpin, SettingThenProcessors) {
  struct Case {
    unsigned processors;
    std::optional<std::string> setting;
    long expected_us;
    bool warned;
  };
  const Case cases[] = {
      {8, std::nullopt, 40, false}, {3, std::nullopt, 40, false}, {2, std::nullopt, 0, false},
      {1, std::nullopt, 0, false},  {8, "0", 0, false},           {2, "25", 25, false},
      {8, "1000", 1000, false},     {8, "0040", 40, false},       {8, "", 40, false},
      {8, "1001", 40, true},        {8, "5000", 40, true},        {8, "-1", 40, true},
      {8, "-5", 40, true},          {2, "twenty", 0, true},       {8, "abc", 40, true},
      {8, "12us", 40, true},        {8, " 12", 40, true},         {8, "99999999999", 40, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting.value_or("(none)") + " on " + std::to_string(c.processors));
    log::Capture capture;
    EXPECT_EQ(lane_spin(c.processors, c.setting).count(), c.expected_us);
    const auto events = capture->events();
    ASSERT_EQ(events.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(events[0].level, log::Level::Warn);
      EXPECT_EQ(events[0].message, "VEL_LANE_SPIN_US \"" + *c.setting +
                                       "\" is not a whole number of microseconds from 0 to 1000; the lanes poll for " +
                                       std::to_string(c.expected_us) + " us");
    }
  }
}

// A lane that polls for work after running some still sleeps once it has none: an idle runtime
// takes next to no processor time.
TEST(LaneSpin, IdleLanesSleep) {
  Runtime r(4, 1000us);
  r.start();
  for (int i = 0; i < 4; ++i) {
    auto h = spawn(lane_executor(r.executor()), []() -> Task<void> { co_await sleep(1ms); }());
    ASSERT_TRUE(h.wait_for(5s));
  }
  auto cpu = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  };
  std::this_thread::sleep_for(20ms);  // past every lane's spin
  const auto before = cpu();
  std::this_thread::sleep_for(300ms);
  EXPECT_LT(cpu() - before, 60ms);
}

TEST(Lanes, ContextOfNoRuntimeHasNone) {
  boost::asio::io_context plain;
  Executor ex = plain.get_executor();
  EXPECT_TRUE(lane_executor(ex) == ex);
}

// Tasks still pending on lanes when the runtime ends (sleeping, waiting on a notification, joining
// a task of the shared context, being cancelled) go with it; notifying afterwards reaches nothing.
TEST_P(Lanes, PendingTasksGoWithTheRuntime) {
  for (int round = 0; round < 50; ++round) {
    OneShot later;
    {
      Runtime r(2, GetParam());
      r.start();
      auto shared_task = spawn(r.executor(), []() -> Task<void> { co_await sleep(1h); }());
      auto a = spawn(lane_executor(r.executor()), []() -> Task<void> { co_await sleep(1h); }());
      spawn(lane_executor(r.executor()), [](OneShot s) -> Task<void> { co_await s.wait(); }(later));
      spawn(lane_executor(r.executor()), [](TaskHandle t) -> Task<void> { co_await t.join(); }(shared_task));
      if (round % 2) a.cancel();
      EXPECT_FALSE(shared_task.wait_for(1ms));
    }
    later.notify();
  }
}

TEST(LineReader, SplitsLinesAndEndsAtEof) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const char text[] = "first\r\nsecond\n\nlast-without-newline";
  ASSERT_EQ(::write(fds[1], text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
  ::close(fds[1]);
  Runtime r(2);
  auto lines = r.block_on([](Executor ex, int fd) -> Task<std::vector<std::string>> {
    LineReader reader(ex, fd);
    std::vector<std::string> out;
    while (auto l = co_await reader.next()) out.push_back(*l);
    // After the end, further reads keep answering "no more input" at once.
    if (co_await reader.next()) out.push_back("unexpected");
    co_return out;
  }(r.executor(), fds[0]));
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "", "last-without-newline"}));
  ::close(fds[0]);
}

TEST(LineReader, OverlongLineIsCut) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string text = std::string(100, 'x') + "\nok\n";
  ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fds[1]);
  Runtime r(1);
  auto lines = r.block_on([](Executor ex, int fd) -> Task<std::vector<std::string>> {
    LineReader reader(ex, fd, 10);
    std::vector<std::string> out;
    while (auto l = co_await reader.next()) out.push_back(*l);
    co_return out;
  }(r.executor(), fds[0]));
  EXPECT_EQ(lines, (std::vector<std::string>{std::string(10, 'x'), "ok"}));
  ::close(fds[0]);
}

// The reader's thread is detached and may still be inside a read when its LineReader has gone:
// the caller closes its descriptor then, while the thread is blocked on the open pipe.
TEST(LineReader, TheDescriptorMayBeClosedOnceTheReaderIsGone) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "one\n", 4), 4);
  Runtime r(2);
  auto first = r.block_on([](Executor ex, int fd) -> Task<std::optional<std::string>> {
    LineReader reader(ex, fd);
    co_return co_await reader.next();
  }(r.executor(), fds[0]));
  EXPECT_EQ(first, "one");
  ::close(fds[0]);
  ::close(fds[1]);  // the end of input lets the thread finish
}

}  // namespace
}  // namespace vel::rt
