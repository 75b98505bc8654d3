#include "base/log.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <atomic>
#include <set>
#include <thread>

#include "base/runtime.hpp"

namespace vel::log {
namespace {

TEST(Log, EventsCarryTargetFieldsAndSpans) {
  Capture cap;
  {
    ScopedSpan outer(Level::Info, "sendraco::services::database", "get_pou",
                     {{"self", "DatabaseService"}, {"id", 42}});
    info("sendraco::services::database", "inside", {{"rows", 3u}});
  }
  warn("sendraco::app", "after");
  auto ev = cap->events();
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].target, "sendraco::services::database");
  EXPECT_EQ(ev[0].message, "inside");
  EXPECT_EQ(ev[0].spans, std::vector<std::string>{"get_pou"});
  ASSERT_EQ(ev[0].fields.size(), 1u);
  EXPECT_EQ(ev[0].fields[0], Field("rows", 3u));
  auto span_fields = ev[0].span->fields();
  ASSERT_EQ(span_fields.size(), 2u);
  EXPECT_EQ(span_fields[0].name, "self");
  EXPECT_EQ(span_fields[1], Field("id", 42));
  EXPECT_TRUE(ev[1].spans.empty());
  EXPECT_EQ(cap->closed().size(), 1u);
}

TEST(Log, NestedSpansAndRecord) {
  Capture cap;
  Span a(Level::Info, "t", "a");
  auto ea = a.enter();
  {
    ScopedSpan b(Level::Debug, "t", "b");
    b.span().record({"late", true});
    debug("t", "deep");
  }
  auto ev = cap->events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].spans, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ev[0].span->fields(), Fields{Field("late", true)});
}

TEST(Log, CaptureLevelFilterSkipsSpans) {
  Capture cap(Level::Info);
  Span s(Level::Debug, "t", "hidden");
  EXPECT_TRUE(s.is_none());
  debug("t", "dropped");
  info("t", "kept");
  EXPECT_EQ(cap->messages(), std::vector<std::string>{"kept"});
}

TEST(Log, FilterLongestPrefixWins) {
  Filter f;
  f.add("", Level::Trace).add("hyper", std::nullopt).add("opentelemetry_sdk", Level::Info);
  EXPECT_TRUE(f.allows(Level::Debug, "sendraco::app"));
  EXPECT_FALSE(f.allows(Level::Error, "hyper"));
  EXPECT_FALSE(f.allows(Level::Info, "hyper::proto::h1"));
  EXPECT_TRUE(f.allows(Level::Info, "hyperx"));  // not the same root
  EXPECT_TRUE(f.allows(Level::Info, "opentelemetry_sdk::trace"));
  EXPECT_FALSE(f.allows(Level::Debug, "opentelemetry_sdk::trace"));
  Filter empty;
  EXPECT_FALSE(empty.allows(Level::Error, "x"));
}

TEST(Log, SecondInstallIsRefused) {
  auto a = std::make_shared<CapturingSubscriber>();
  auto b = std::make_shared<CapturingSubscriber>();
  // This test binary installs nothing else; the first install wins, the second is refused.
  EXPECT_TRUE(install_subscriber(a));
  EXPECT_FALSE(install_subscriber(b));
  EXPECT_EQ(subscriber(), a);
}

TEST(Log, FormatLineShowsSpansTargetMessageFields) {
  auto span = std::make_shared<SpanData>();
  span->name = "get_pou";
  span->fields_ = {{"id", 1}};
  Event e{Level::Warn, "sendraco::app", "hello", {{"k", "v"}}, span, {}};
  EXPECT_EQ(format_line(e, false), " WARN get_pou{id=1}: sendraco::app: hello k=v");
}

// The current span follows a coroutine that resumes on other threads.
TEST(Log, SpanFollowsCoroutineAcrossThreads) {
  Capture cap;
  rt::Runtime runtime(4);
  runtime.start();
  std::mutex mu;
  std::set<std::thread::id> threads;
  auto body = [&]() -> rt::Task<void> {
    ScopedSpan s(Level::Info, "t", "task-span");
    for (int i = 0; i < 50; ++i) {
      co_await rt::sleep(std::chrono::microseconds(200));
      {
        std::lock_guard lk(mu);
        threads.insert(std::this_thread::get_id());
      }
      info("t", "tick");
    }
  };
  std::vector<rt::TaskHandle> hs;
  for (int i = 0; i < 4; ++i) hs.push_back(rt::spawn(runtime.executor(), body()));
  for (auto& h : hs) ASSERT_TRUE(h.wait_for(std::chrono::seconds(20)).has_value());
  auto ev = cap->events();
  ASSERT_EQ(ev.size(), 200u);
  for (const auto& e : ev) ASSERT_EQ(e.spans, std::vector<std::string>{"task-span"});
  // Four different span objects, one per task.
  std::set<SpanData*> distinct;
  for (const auto& e : ev) distinct.insert(e.span.get());
  EXPECT_EQ(distinct.size(), 4u);
  EXPECT_GT(threads.size(), 1u);
  // A plain thread outside any task has no current span.
  EXPECT_EQ(current_span(), nullptr);
}

// A test subscriber that goes while another thread is inside its calls (events, spans, the level
// check) stays alive until those calls return: each Capture below ends while the other thread is
// logging into it.
TEST(Log, CaptureEndsWhileAnotherThreadLogsIntoIt) {
  std::atomic<bool> stop{false};
  std::thread logger([&] {
    while (!stop.load(std::memory_order_relaxed)) {
      ScopedSpan s(Level::Info, "t", "busy");
      info("t", "tick", {{"n", 1}});
      (void)enabled(Level::Debug, "t");
    }
  });
  for (int i = 0; i < 200; ++i) {
    Capture cap;
    while (!cap->has_message("tick")) std::this_thread::yield();
  }
  stop.store(true, std::memory_order_relaxed);
  logger.join();
}

}  // namespace
}  // namespace vel::log
