// What the heap holds, as the replaced allocation functions count it: every form of operator new
// and delete, blocks freed on another thread than the one that took them, what a task took across
// its suspensions while another task ran on its thread, and the resident memory.
#include "base/heap.hpp"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <thread>
#include <vector>

#include "base/one_shot.hpp"
#include "base/runtime.hpp"

namespace vel::rt {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kKiB = 1024, kMiB = kKiB * kKiB;
// What else a test's thread or process may take meanwhile (gtest's own state, a thread's start):
// far less than the blocks it measures.
constexpr std::size_t kSlack = 256 * kKiB;

// Keeps the compiler from leaving out an allocation whose block is never read.
void keep(void* p) { asm volatile("" : : "r"(p) : "memory"); }

std::int64_t block_of(void* p) { return static_cast<std::int64_t>(::malloc_usable_size(p) + sizeof(std::size_t)); }

TEST(HeapInUse, ALargeBlockIsCountedUntilItIsDeleted) {
  constexpr std::size_t n = 32 * kMiB;
  const std::size_t before = heap_in_use();
  char* p = new char[n];
  keep(p);
  const std::size_t during = heap_in_use();
  EXPECT_GE(during, before + n);
  EXPECT_LE(during, before + n + kSlack);
  delete[] p;
  const std::size_t after = heap_in_use();
  EXPECT_LE(after, before + kSlack);
  EXPECT_GE(after + kSlack, before);
}

// Each form adds its block (its usable size and header) to the thread's counter, and the delete
// that matches it takes exactly as much back.
TEST(HeapInUse, EveryFormOfNewIsCountedAndItsDeleteTakesItBack) {
  constexpr std::size_t kAlign = 4096;
  const auto a = std::align_val_t{kAlign};
  struct Form {
    const char* what;
    std::function<void*(std::size_t)> take;
    std::function<void(void*, std::size_t)> give;
    std::size_t align = alignof(std::max_align_t);
  };
  const std::vector<Form> forms = {
      {"new, delete", [](std::size_t n) { return ::operator new(n); },
       [](void* p, std::size_t) { ::operator delete(p); }},
      {"new, sized delete", [](std::size_t n) { return ::operator new(n); },
       [](void* p, std::size_t n) { ::operator delete(p, n); }},
      {"new[], delete[]", [](std::size_t n) { return ::operator new[](n); },
       [](void* p, std::size_t) { ::operator delete[](p); }},
      {"new[], sized delete[]", [](std::size_t n) { return ::operator new[](n); },
       [](void* p, std::size_t n) { ::operator delete[](p, n); }},
      {"nothrow new, nothrow delete", [](std::size_t n) { return ::operator new(n, std::nothrow); },
       [](void* p, std::size_t) { ::operator delete(p, std::nothrow); }},
      {"nothrow new[], nothrow delete[]", [](std::size_t n) { return ::operator new[](n, std::nothrow); },
       [](void* p, std::size_t) { ::operator delete[](p, std::nothrow); }},
      {"aligned new, aligned delete", [a](std::size_t n) { return ::operator new(n, a); },
       [a](void* p, std::size_t) { ::operator delete(p, a); }, kAlign},
      {"aligned new, sized aligned delete", [a](std::size_t n) { return ::operator new(n, a); },
       [a](void* p, std::size_t n) { ::operator delete(p, n, a); }, kAlign},
      {"aligned new[], aligned delete[]", [a](std::size_t n) { return ::operator new[](n, a); },
       [a](void* p, std::size_t) { ::operator delete[](p, a); }, kAlign},
      {"aligned new[], sized aligned delete[]", [a](std::size_t n) { return ::operator new[](n, a); },
       [a](void* p, std::size_t n) { ::operator delete[](p, n, a); }, kAlign},
      {"aligned nothrow new, aligned nothrow delete", [a](std::size_t n) { return ::operator new(n, a, std::nothrow); },
       [a](void* p, std::size_t) { ::operator delete(p, a, std::nothrow); }, kAlign},
      {"aligned nothrow new[], aligned nothrow delete[]",
       [a](std::size_t n) { return ::operator new[](n, a, std::nothrow); },
       [a](void* p, std::size_t) { ::operator delete[](p, a, std::nothrow); }, kAlign},
  };
  for (const Form& f : forms) {
    for (std::size_t n : {std::size_t{0}, std::size_t{24}, 100 * kKiB, 3 * kMiB}) {
      SCOPED_TRACE(testing::Message() << f.what << ", " << n << " bytes");
      const std::int64_t before = thread_heap();
      void* p = f.take(n);
      const std::int64_t took = thread_heap() - before;
      ASSERT_NE(p, nullptr);
      keep(p);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % f.align, 0u);
      EXPECT_EQ(took, block_of(p));
      EXPECT_GE(took, static_cast<std::int64_t>(n + sizeof(std::size_t)));
      if (n) std::memset(p, 1, n);  // the whole block is the caller's
      f.give(p, n);
      EXPECT_EQ(thread_heap(), before);
    }
  }
}

// New-expressions reach the same functions, over-aligned types the aligned ones.
TEST(HeapInUse, NewExpressionsAreCountedOverAlignedOnesToo) {
  struct alignas(512) Page {
    char bytes[512];
  };
  const std::int64_t before = thread_heap();
  auto* pages = new Page[64];
  keep(pages);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pages) % 512, 0u);
  EXPECT_GE(thread_heap() - before, static_cast<std::int64_t>(64 * sizeof(Page)));
  auto* text = new std::string(100'000, 'x');
  keep(text);
  EXPECT_GE(thread_heap() - before, static_cast<std::int64_t>(64 * sizeof(Page) + 100'000));
  delete text;
  delete[] pages;
  EXPECT_EQ(thread_heap(), before);
}

// A block the heap cannot give is counted nowhere: the throwing forms throw, the others give null.
TEST(HeapInUse, ABlockThatCannotBeHadIsNotCounted) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer ends the process at an allocation it cannot give";
#else
  const std::size_t huge = std::size_t{1} << 62;
  const auto a = std::align_val_t{4096};
  const std::int64_t before = thread_heap();
  EXPECT_THROW(keep(::operator new(huge)), std::bad_alloc);
  EXPECT_THROW(keep(::operator new[](huge, a)), std::bad_alloc);
  EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
  EXPECT_EQ(::operator new[](huge, a, std::nothrow), nullptr);
  EXPECT_EQ(thread_heap(), before);
#endif
}

// Blocks taken on one thread and freed on another: each thread's counter tells what it took less
// what it freed, one up and the other down, and their sum, what the heap holds, comes back to
// where it was.
TEST(HeapInUse, BlocksFreedOnAnotherThreadLeaveTheSumRight) {
  constexpr int kThreads = 8, kBlocks = 64;
  constexpr std::size_t kBlock = 64 * kKiB;
  std::vector<std::vector<char*>> blocks(kThreads);
  for (auto& b : blocks) b.reserve(kBlocks);  // so that a thread takes nothing but its blocks
  std::vector<std::int64_t> took(kThreads), freed(kThreads);
  const std::size_t before = heap_in_use();
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        const std::int64_t start = thread_heap();
        for (int i = 0; i < kBlocks; ++i) {
          blocks[t].push_back(new char[kBlock]);
          keep(blocks[t].back());
        }
        took[t] = thread_heap() - start;
      });
    for (auto& th : threads) th.join();
  }
  const std::size_t during = heap_in_use();
  EXPECT_GE(during, before + kThreads * kBlocks * kBlock);
  EXPECT_LE(during, before + kThreads * kBlocks * kBlock + kSlack);
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        const std::int64_t start = thread_heap();
        for (char* p : blocks[(t + 1) % kThreads]) delete[] p;  // the next thread's blocks
        freed[t] = thread_heap() - start;
      });
    for (auto& th : threads) th.join();
  }
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    EXPECT_GE(took[t], static_cast<std::int64_t>(kBlocks * kBlock));
    EXPECT_EQ(freed[t], -took[(t + 1) % kThreads]) << "a thread is credited exactly what it freed";
  }
  const std::size_t after = heap_in_use();
  EXPECT_LE(after, before + kSlack);
  EXPECT_GE(after + kSlack, before);
}

// Two tasks on the runtime's one thread, taking turns: each is credited what it allocated and
// freed itself, across its suspensions, never what the other did meanwhile on the same thread.
TEST(TaskHeap, EachTaskIsCreditedWhatItTookAcrossSuspensionsNotWhatAnotherTookMeanwhile) {
  constexpr std::size_t kMine = 8 * kMiB, kTheirs = 3 * kMiB;
  struct Seen {
    std::int64_t took = 0, after_wait = 0, after_free = 0;
    std::vector<std::thread::id> threads;
  };
  Seen a, b;
  OneShot a_took, b_took, a_freed;
  Runtime r(1);
  r.start();
  auto first = spawn(r.executor(), [](Seen& s, OneShot took, OneShot other_took, OneShot freed) -> Task<void> {
    s.threads.push_back(std::this_thread::get_id());
    const std::int64_t start = task_heap();
    std::vector<char> mine(kMine, 'a');
    keep(mine.data());
    s.took = task_heap() - start;
    took.notify();
    co_await other_took.wait();  // the other task allocates meanwhile, on this thread
    s.threads.push_back(std::this_thread::get_id());
    s.after_wait = task_heap() - start;
    std::vector<char>().swap(mine);
    s.after_free = task_heap() - start;
    freed.notify();
  }(a, a_took, b_took, a_freed));
  auto second = spawn(r.executor(), [](Seen& s, OneShot other_took, OneShot took, OneShot other_freed) -> Task<void> {
    co_await other_took.wait();
    s.threads.push_back(std::this_thread::get_id());
    const std::int64_t start = task_heap();
    std::vector<char> theirs(kTheirs, 'b');
    keep(theirs.data());
    s.took = task_heap() - start;
    took.notify();
    co_await other_freed.wait();  // the other task frees its block meanwhile
    s.threads.push_back(std::this_thread::get_id());
    s.after_wait = task_heap() - start;
    std::vector<char>().swap(theirs);
    s.after_free = task_heap() - start;
  }(b, a_took, b_took, a_freed));
  ASSERT_TRUE(first.wait_for(10s));
  ASSERT_TRUE(second.wait_for(10s));
  EXPECT_EQ(first.wait_for(0ms)->kind, TaskOutcome::Kind::Finished);
  EXPECT_EQ(second.wait_for(0ms)->kind, TaskOutcome::Kind::Finished);
  ASSERT_EQ(a.threads.size(), 2u);
  ASSERT_EQ(b.threads.size(), 2u);
  for (const Seen* s : {&a, &b})
    for (auto id : s->threads) EXPECT_EQ(id, a.threads[0]) << "the runtime has one thread";

  const auto slack = static_cast<std::int64_t>(kSlack);
  const auto mine = static_cast<std::int64_t>(kMine), theirs = static_cast<std::int64_t>(kTheirs);
  EXPECT_GE(a.took, mine);
  EXPECT_LE(a.took, mine + slack);
  EXPECT_GE(a.after_wait, mine) << "what the task took before it waited is still its own";
  EXPECT_LE(a.after_wait, mine + slack) << "what the other task took meanwhile is not";
  EXPECT_LE(a.after_free, slack);
  EXPECT_GE(a.after_free, -slack);
  EXPECT_GE(b.took, theirs);
  EXPECT_LE(b.took, theirs + slack);
  EXPECT_GE(b.after_wait, theirs) << "what the other task freed meanwhile is not taken off";
  EXPECT_LE(b.after_wait, theirs + slack);
  EXPECT_LE(b.after_free, slack);
  EXPECT_GE(b.after_free, -slack);
}

// A task's high mark holds a block it took and freed between two looks, across a suspension in
// which another task on its thread took more: that one's block is not in it.
TEST(TaskHeap, TheHighMarkHoldsWhatTheTaskTookAndFreedNotWhatAnotherTookMeanwhile) {
  constexpr std::size_t kMine = 8 * kMiB, kTheirs = 20 * kMiB;
  std::int64_t high = 0, net = 0, theirs_high = 0;
  OneShot waited, theirs_taken;
  Runtime r(1);
  r.start();
  auto mine = spawn(r.executor(), [](std::int64_t& high, std::int64_t& net, OneShot waited, OneShot taken) -> Task<void> {
    mark_task_heap();
    const std::int64_t start = task_heap();
    {
      std::vector<char> copy(kMine, 'a');
      keep(copy.data());
    }
    waited.notify();
    co_await taken.wait();  // the other task takes its block meanwhile, on this thread
    high = task_heap_high() - start;
    net = task_heap() - start;
  }(high, net, waited, theirs_taken));
  auto theirs = spawn(r.executor(), [](std::int64_t& high, OneShot waited, OneShot taken) -> Task<void> {
    co_await waited.wait();
    mark_task_heap();
    const std::int64_t start = task_heap();
    std::vector<char> block(kTheirs, 'b');
    keep(block.data());
    taken.notify();
    co_await sleep(std::chrono::milliseconds(20));
    high = task_heap_high() - start;
  }(theirs_high, waited, theirs_taken));
  ASSERT_TRUE(mine.wait_for(10s));
  ASSERT_TRUE(theirs.wait_for(10s));
  const auto slack = static_cast<std::int64_t>(kSlack);
  EXPECT_GE(high, static_cast<std::int64_t>(kMine));
  EXPECT_LE(high, static_cast<std::int64_t>(kMine) + slack);
  EXPECT_LE(net, slack);
  EXPECT_GE(theirs_high, static_cast<std::int64_t>(kTheirs));
  EXPECT_LE(theirs_high, static_cast<std::int64_t>(kTheirs) + slack);
}

// Outside a task, task_heap is the thread's own counter.
TEST(TaskHeap, OutsideATaskItIsTheThreadsCounter) {
  const std::int64_t before = task_heap();
  EXPECT_EQ(before, thread_heap());
  auto* block = new char[kMiB];
  keep(block);
  EXPECT_EQ(task_heap(), thread_heap());
  EXPECT_GE(task_heap() - before, static_cast<std::int64_t>(kMiB));
  delete[] block;
  EXPECT_EQ(task_heap(), before);
}

// The resident anonymous memory is told, and grows by the pages a block's first writes make
// resident.
TEST(AnonResident, IsToldAndGrowsWithThePagesWritten) {
  constexpr std::size_t n = 64 * kMiB;
  const std::size_t before = anon_resident();
  EXPECT_GT(before, 0u);
  char* p = new char[n];
  std::memset(p, 1, n);
  keep(p);
  const std::size_t during = anon_resident();
  EXPECT_GE(during, before + n / 2);
  delete[] p;
}

// A thread adds what it has not yet added to the total when it ends: a thousand threads that each
// leave a small block behind, far below what a thread adds at once, are all in the sum.  A
// thread's figure starts at zero however many threads came before it.
TEST(HeapInUse, WhatEndedThreadsLeftIsInTheSum) {
  constexpr int kThreads = 1000;
  constexpr std::size_t kBlock = 1000;
  std::vector<char*> left(kThreads);
  std::vector<std::int64_t> first(kThreads, -1);
  const std::size_t before = heap_in_use();
  for (int t = 0; t < kThreads; ++t)
    std::thread([&, t] {
      first[t] = thread_heap();
      left[t] = new char[kBlock];
      keep(left[t]);
    }).join();
  const std::size_t during = heap_in_use();
  EXPECT_GE(during, before + kThreads * kBlock);
  EXPECT_LE(during, before + kThreads * kBlock + kSlack);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(first[t], 0) << t;
  for (char* p : left) delete[] p;
  const std::size_t after = heap_in_use();
  EXPECT_LE(after, before + kSlack);
  EXPECT_GE(after + kSlack, before);
}

}  // namespace
}  // namespace vel::rt
