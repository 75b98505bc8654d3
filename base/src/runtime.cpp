#include "base/runtime.hpp"

#include <malloc.h>

#include <cstdlib>
#include <sched.h>

#include <algorithm>
#include <thread>

#include "base/platform.hpp"
#include "lanes.hpp"

namespace vel::rt {

namespace {

// The processors this process may run on.
unsigned available_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// glibc gives a thread arena's free top back to the system (madvise) as soon as it passes 128 KiB,
// and the next large block takes it back page by page.  With many connections answering at once,
// a lane freeing one answer and allocating the next did that on nearly every call: page faults
// and TLB shootdowns across every lane took a fifth of the CPU at 16 sessions.  An arena now
// keeps up to 1 MiB of free top, and blocks up to 1 MiB come from the arenas; larger ones (big
// request bodies, answers of megabytes) are mapped alone and unmapped when freed, so that a flood
// of them leaves no holes in the arenas.  The top kept is bounded because nothing else gives it
// back: `return_free_memory` frees the pages inside an arena but not a thread arena's top, so
// after a flood each arena keeps what the threshold lets it keep (8 MiB each kept 120 MB on 15
// lanes, 2 MiB 30 MB; 1 MiB took 12 to 17 MiB off the peak of a flood of 54 MB makings, and the
// 16-session benchmark's answers, 30 KB, stay far below it at the same speed).
// Set once per process, before the lanes start.
void keep_freed_memory_for_reuse() {
  static const bool done = [] {
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedBlockSize));
    mallopt(M_TRIM_THRESHOLD, 1 << 20);
    return true;
  }();
  (void)done;
}

}  // namespace

// malloc_trim gives back the free pages inside every arena, and the main arena's top, but the top
// of a thread's arena shrinks only when a large block next to it is freed: a block taken and
// freed on the thread, once the trim has merged the free blocks into that top, shrinks it.  After
// a flood of 54 MB makings on every lane, the lanes' tops held 150 to 230 MiB that the trim alone
// left resident.
void shrink_arena_top() {
  void* p = std::malloc(kMappedBlockSize - 4096);  // from the top, unless a free block in the arena is as large
  std::free(p);
}

void return_free_memory() {
  ::malloc_trim(0);
  shrink_arena_top();
}

Runtime::Runtime(unsigned threads)
    : Runtime(threads, lane_spin(available_processors(), platform::env_var("VEL_LANE_SPIN_US"))) {}

Runtime::Runtime(unsigned threads, std::chrono::microseconds lane_spin)
    : threads_(threads ? threads : std::max(1u, std::thread::hardware_concurrency())),
      ctx_(static_cast<int>(threads_ + 1)) {
  keep_freed_memory_for_reuse();
  asio::make_service<LaneService>(ctx_, threads_, lane_spin);
}

Runtime::~Runtime() {
  stop();
  // The lanes and their pending tasks go first, while the shared context is still whole.
  asio::use_service<LaneService>(ctx_).shutdown();
}

void Runtime::start() {
  if (guard_) return;
  guard_.emplace(asio::make_work_guard(ctx_));
  for (unsigned i = 0; i < threads_; ++i) {
    workers_.emplace_back([this] { run_worker(ctx_); });
  }
}

void Runtime::stop() {
  guard_.reset();
  ctx_.stop();
  for (auto& t : workers_)
    if (t.joinable()) t.join();
  workers_.clear();
  asio::use_service<LaneService>(ctx_).stop();
}

void Runtime::run_until(const TaskHandle& h) {
  start();
  while (!h.wait_for(std::chrono::milliseconds(50))) {
  }
}

}  // namespace vel::rt
