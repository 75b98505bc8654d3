// The built service's MCP endpoint under floods whose answers are made of many small blocks, as a
// child process on loopback: slow readers of `query_library_pou` of a library of 100,000 POUs
// (an answer of about 54 MB, made of a row and JSON values per POU), more of them than the budget
// holds, so that makings run one after another on every thread.  What the makings free must
// not stay with the process: its own memory peaks within the budget plus 150 MB while the flood
// lasts, is back under 64 MiB within 10 s of its end and stays so.  Clients visiting on fresh connections
// and a client that keeps its connection are served meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "endpoint_floods.hpp"
#include "endpoint_support.hpp"

namespace vel::testing {
namespace {

// POUs added to the demo catalogue, all in its first library, so that `query_library_pou` with no
// name answers about 54 MB.
constexpr std::size_t kLibraryPous = 100'000;
constexpr std::int64_t kLibrary = 1;

double mib(std::size_t bytes) { return static_cast<double>(bytes) / static_cast<double>(kMiB); }

// What the service's own memory must be back under once the flood has left, how soon, and how
// long it is watched for afterwards, that it does not rise again.
constexpr std::size_t kBack = 64 * kMiB;
constexpr auto kBackWithin = std::chrono::seconds(10);
constexpr auto kWatched = std::chrono::seconds(25);

struct FreedMemoryCase {
  const char* name;
  std::size_t readers;  // slow readers of the whole library
};

void PrintTo(const FreedMemoryCase& c, std::ostream* os) { *os << c.name; }

class EndpointFreedMemory : public ::testing::TestWithParam<FreedMemoryCase> {};

// Readers that take 100 KB/s of the library's answer (each holds one for the whole flood, and a
// making of it takes more than the budget, so the makings wait their turn and run one after
// another, on whichever lane their connection has), beside four
// clients visiting on fresh connections and the kept client, once a second each for 20 s: at
// least 95% of the visits are served, the service's own memory (RssAnon) peaks within the budget
// plus 150 MB, and once the readers have all left at once it is under 64 MiB within 10 s and
// stays under it to 25 s after (the freed memory of the makings they left must not come back,
// nor stay held until a later return).
TEST_P(EndpointFreedMemory, GoesBackWhileTheFloodLastsAndAfterIt) {
  const FreedMemoryCase& c = GetParam();
  if (!raise_own_limit(4096)) GTEST_SKIP() << "this process cannot open the flood's descriptors";
  Service svc(std::nullopt, kLibraryPous, kLibrary);
  ASSERT_NE(svc.port, 0) << svc.proc->err();
  KeptClient kept(svc.port);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(kept.visit()) << "visit " << i << " before the flood";
  const Memory before = memory_of(svc.pid()).value_or(Memory{});
  std::size_t peak = 0, answer = 0;
  FloodTally tally;
  int during = 0, ok_during = 0, fresh = 0, ok_fresh = 0;
  {
    OwnMemoryPeak own(svc.pid());
    PacedReaders readers(svc.port, c.readers, [](std::uint64_t id) { return library_pous_call(id); },
                         Pace{1000, std::chrono::milliseconds(10)}, 64 * 1024);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    FreshProbers probers(svc.port, 4);
    const Visits visits = visit_each_second(Clock::now(), std::chrono::seconds(20), [&] { return kept.visit(); });
    during = visits.made;
    ok_during = visits.served;
    probers.stop();
    fresh = probers.visits();
    ok_fresh = probers.served();
    tally = readers.tally();
    answer = readers.answer_size();
    peak = own.peak();
  }
  // The readers' connections are closed, all at once: their answers go, and what the flood took
  // goes back within 10 s, and stays back: the service's own memory is read every 250 ms for 25 s.
  const auto left = Clock::now();
  std::optional<Clock::duration> back_in;  // when it was first seen under 64 MiB
  std::size_t most_from_10s = 0, at_10s = 0, at_20s = 0, last = 0;
  bool unread = false;
  constexpr auto kEvery = std::chrono::milliseconds(250);
  for (auto next = left + kEvery; next <= left + kWatched; next += kEvery) {
    std::this_thread::sleep_until(next);
    const auto m = memory_of(svc.pid());
    if (!m) {
      unread = true;
      break;
    }
    const auto since = next - left;
    if (!back_in && m->own < kBack) back_in = since;
    if (since >= kBackWithin) most_from_10s = std::max(most_from_10s, m->own);
    if (since <= std::chrono::seconds(10)) at_10s = m->own;
    if (since <= std::chrono::seconds(20)) at_20s = m->own;
    last = m->own;
  }
  std::printf("%d of %d kept visits served; %d of %d fresh visits served\n", ok_during, during, ok_fresh, fresh);
  std::printf("readers: %zu answers of %.1f MB taken whole, %zu answers 503, %zu other refusals, %zu connections "
              "closed by the service\n",
              tally.served, static_cast<double>(answer) / 1e6, tally.busy, tally.other, tally.closed);
  std::printf("the service's own memory: %.0f MiB before, %.0f MiB at the peak; after the flood %.1f MiB at +10 s, "
              "%.1f MiB at +20 s, %.1f MiB at +25 s, at most %.1f MiB from +10 s on; first under 64 MiB %s\n",
              mib(before.own), mib(peak), mib(at_10s), mib(at_20s), mib(last), mib(most_from_10s),
              back_in ? ("at +" + std::to_string(std::chrono::duration<double>(*back_in).count()) + " s").c_str()
                      : "never within 25 s");
  EXPECT_GT(answer, 40'000'000u) << "the library's answer was not asked for whole";
  EXPECT_GE(ok_during * 100, during * 95) << ok_during << " of " << during << " kept visits served";
  EXPECT_GE(ok_fresh * 100, fresh * 95) << ok_fresh << " of " << fresh << " fresh visits served";
  EXPECT_GT(peak, 0u);
  EXPECT_LE(peak, kBudget + 150 * 1000 * 1000) << mib(peak) << " MiB";
  ASSERT_FALSE(unread) << "the service's memory could not be read";
  EXPECT_TRUE(back_in && *back_in <= kBackWithin) << "not under 64 MiB within 10 s: " << mib(at_10s) << " MiB at +10 s";
  EXPECT_LT(most_from_10s, kBack) << mib(most_from_10s) << " MiB at most from +10 s to +25 s after the flood, "
                                  << mib(at_10s) << " MiB at +10 s, " << mib(at_20s) << " MiB at +20 s";
  EXPECT_TRUE(kept.visit()) << "after the flood";
  EXPECT_TRUE(svc.proc->running()) << svc.proc->err();
}

INSTANTIATE_TEST_SUITE_P(Floods, EndpointFreedMemory,
                         ::testing::Values(FreedMemoryCase{"TenReaders", 10}, FreedMemoryCase{"FortyReaders", 40}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vel::testing
