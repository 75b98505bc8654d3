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
#include <utility>

#include "base/log.hpp"

namespace vel::rt {

namespace {

// Each thread keeps two figures with plain stores: what it has allocated less what it has freed
// (`thread_heap`, exact, for the task it runs), and what it has not yet added to the process's
// total, which it adds with one atomic add once that passes kPublishEvery either way.  Reading
// what the heap holds is then one load, and no thread writes a line another thread's allocations
// write, except at those adds.  A thread adds what is left when it ends; what it frees after that
// (its last thread-local destructors) goes to the total at once.
constexpr std::int64_t kPublishEvery = 64 * 1024;

std::atomic<std::int64_t> g_total{0};

// Constant-initialised, so reaching them costs no call.
thread_local std::int64_t t_net = 0;
thread_local std::int64_t t_high = 0;  // the most t_net has been since it was marked
thread_local std::int64_t t_unpublished = 0;
thread_local bool t_armed = false;
thread_local bool t_ended = false;

struct Publisher {
  void arm() noexcept {}
  ~Publisher() {
    g_total.fetch_add(std::exchange(t_unpublished, 0), std::memory_order_relaxed);
    t_ended = true;
  }
};
thread_local Publisher t_publisher;

// Adds to the process's total, not to the thread's own figure.
void publish(std::int64_t bytes) noexcept {
  if (t_ended) [[unlikely]] {
    g_total.fetch_add(bytes, std::memory_order_relaxed);
    return;
  }
  if (!t_armed) [[unlikely]] {
    t_armed = true;
    t_publisher.arm();  // its destructor is registered now, with its first use
  }
  const std::int64_t pending = t_unpublished + bytes;
  if (pending >= kPublishEvery || pending <= -kPublishEvery) [[unlikely]] {
    g_total.fetch_add(pending, std::memory_order_relaxed);
    t_unpublished = 0;
    return;
  }
  t_unpublished = pending;
}

// What a block takes from the heap: its usable size and the allocator's header before it.
std::size_t block_size(void* p) noexcept { return ::malloc_usable_size(p) + sizeof(std::size_t); }

void count(std::int64_t bytes) noexcept {
  t_net += bytes;
  if (t_net > t_high) t_high = t_net;
  publish(bytes);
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
  // The caller's own figure is exact; every other thread's is within kPublishEvery.
  const std::int64_t sum = g_total.load(std::memory_order_relaxed) + t_unpublished;
  return sum > 0 ? static_cast<std::size_t>(sum) : 0;
}

void count_outside(std::int64_t bytes) noexcept { publish(bytes); }

std::int64_t thread_heap() noexcept { return t_net; }

std::int64_t thread_heap_high() noexcept { return std::max(t_high, t_net); }

void mark_thread_heap() noexcept { t_high = t_net; }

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
