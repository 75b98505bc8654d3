// The replaced global allocation functions and the per-thread counters behind base/heap.hpp.
#include "base/heap.hpp"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "base/log.hpp"

namespace vel::rt {

namespace {

// A thread's counter, alone on its cache line so that no two threads write one line.
struct alignas(64) Counter {
  std::atomic<std::int64_t> net{0};
};

// Threads get counters of their own in the order they first allocate; past this many (tests that
// start thousands of threads in turn) they share the last one, with atomic adds.
constexpr unsigned kCounters = 512;
Counter g_counters[kCounters];
std::atomic<unsigned> g_used{0};

std::atomic<std::size_t (*)() noexcept> g_also{nullptr};

// Constant-initialised, so reaching them costs no call.
thread_local Counter* t_counter = nullptr;
thread_local bool t_shared = false;

Counter& counter() noexcept {
  if (Counter* c = t_counter) [[likely]]
    return *c;
  const unsigned i = g_used.fetch_add(1, std::memory_order_relaxed);
  t_shared = i >= kCounters - 1;
  t_counter = &g_counters[t_shared ? kCounters - 1 : i];
  return *t_counter;
}

// What a block takes from the heap: its usable size and the allocator's header before it.
std::size_t block_size(void* p) noexcept { return ::malloc_usable_size(p) + sizeof(std::size_t); }

void count(std::int64_t bytes) noexcept {
  Counter& c = counter();
  if (t_shared) [[unlikely]] {
    c.net.fetch_add(bytes, std::memory_order_relaxed);
    return;
  }
  c.net.store(c.net.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
}

void* take(std::size_t n) noexcept {
  void* p = std::malloc(n ? n : 1);
  if (p) [[likely]]
    count(static_cast<std::int64_t>(block_size(p)));
  return p;
}

void* take_aligned(std::size_t n, std::size_t align) noexcept {
  void* p = nullptr;
  if (::posix_memalign(&p, std::max(align, sizeof(void*)), n ? n : 1) != 0) return nullptr;
  count(static_cast<std::int64_t>(block_size(p)));
  return p;
}

void give(void* p) noexcept {
  if (!p) return;
  count(-static_cast<std::int64_t>(block_size(p)));
  std::free(p);
}

// operator new's contract: call the new-handler until the block is had, or throw bad_alloc.
template <class Take>
void* take_or_throw(Take take_one) {
  for (;;) {
    if (void* p = take_one()) [[likely]]
      return p;
    std::new_handler h = std::get_new_handler();
    if (!h) throw std::bad_alloc();
    h();
  }
}

template <class Take>
void* take_or_null(Take take_one) noexcept {
  try {
    return take_or_throw(take_one);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

std::size_t heap_in_use() noexcept {
  const unsigned used = std::min(g_used.load(std::memory_order_relaxed), kCounters);
  std::int64_t sum = 0;
  for (unsigned i = 0; i < used; ++i) sum += g_counters[i].net.load(std::memory_order_relaxed);
  const std::size_t also = [] {
    auto source = g_also.load(std::memory_order_acquire);
    return source ? source() : 0;
  }();
  return (sum > 0 ? static_cast<std::size_t>(sum) : 0) + also;
}

void count_also(std::size_t (*source)() noexcept) noexcept { g_also.store(source, std::memory_order_release); }

std::int64_t thread_heap() noexcept {
  // A thread that shares a counter has none of its own to tell.
  Counter& c = counter();
  return t_shared ? 0 : c.net.load(std::memory_order_relaxed);
}

std::size_t anon_resident() noexcept {
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[128];
  const ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return 0;
  buf[n] = '\0';
  unsigned long size = 0, resident = 0, shared = 0;
  if (std::sscanf(buf, "%lu %lu %lu", &size, &resident, &shared) != 3 || resident < shared) return 0;
  return (resident - shared) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::size_t anon_resident_recent() noexcept {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // A sanitizer's allocator keeps what is freed in a quarantine of its own, hundreds of MB that
  // no return gives back: its resident memory tells nothing of ours.
  return 0;
#endif
  static std::atomic<std::int64_t> read_at{std::numeric_limits<std::int64_t>::min() / 2};
  static std::atomic<std::size_t> value{0};
  const std::int64_t now = std::chrono::steady_clock::now().time_since_epoch() / std::chrono::microseconds(1);
  std::int64_t at = read_at.load(std::memory_order_relaxed);
  if (now - at < 5000) return value.load(std::memory_order_relaxed);
  if (!read_at.compare_exchange_strong(at, now, std::memory_order_relaxed)) return value.load(std::memory_order_relaxed);
  const std::size_t v = anon_resident();
  value.store(v, std::memory_order_relaxed);
  return v;
}

}  // namespace vel::rt

// The replaced allocation functions.  Each form takes its block from malloc (or posix_memalign)
// and gives it back with free, so a block's size is always the allocator's own.
using vel::rt::give;
using vel::rt::take_or_null;
using vel::rt::take_or_throw;

void* operator new(std::size_t n) {
  return take_or_throw([n] { return vel::rt::take(n); });
}
void* operator new[](std::size_t n) {
  return take_or_throw([n] { return vel::rt::take(n); });
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return take_or_null([n] { return vel::rt::take(n); });
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return take_or_null([n] { return vel::rt::take(n); });
}
void* operator new(std::size_t n, std::align_val_t a) {
  return take_or_throw([n, a] { return vel::rt::take_aligned(n, static_cast<std::size_t>(a)); });
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return take_or_throw([n, a] { return vel::rt::take_aligned(n, static_cast<std::size_t>(a)); });
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return take_or_null([n, a] { return vel::rt::take_aligned(n, static_cast<std::size_t>(a)); });
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return take_or_null([n, a] { return vel::rt::take_aligned(n, static_cast<std::size_t>(a)); });
}

void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete(void* p, std::size_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t) noexcept { give(p); }
void operator delete(void* p, std::align_val_t) noexcept { give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { give(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { give(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { give(p); }
