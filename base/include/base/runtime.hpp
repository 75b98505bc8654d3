// The multi-thread runtime: one io_context run by a pool of threads, its lanes, and what it runs:
// tasks that can be cancelled and awaited (task.hpp), the one-shot notification (one_shot.hpp)
// and the standard-input line reader (line_reader.hpp), all reached through this header.
//
// Lanes.  Besides the shared io_context, the runtime keeps one single-threaded io_context per
// worker ("lane"), started on first use.  A task spawned on a lane (`lane_executor`) runs with all
// its socket completions, timers and resumptions on that lane's one thread, so a request and its
// answer never wake another thread.  After running work a lane's thread polls for more for a
// short, bounded time (`lane_spin`) before it sleeps, so a connection's next request within that
// time finds it awake.  `Runtime::stop` stops the lanes and joins their threads with
// the workers; the lanes, with their pending tasks, are destroyed before the shared context's own
// services.  A task of the shared context must not keep a lane task's TaskHandle (nor any other
// object of a lane) past the runtime's end.
//
// Threads that are not the runtime's own.  Completing an operation of an io_context touches the
// context until the call returns, after the woken task may have ended and the runtime gone; an
// executor, strand, TaskHandle or channel left over once the runtime has gone reaches freed memory
// when it is destroyed.  So a thread that is not one of the runtime's workers:
// - signals a task only through `OneShot::notify` (or, for input, a `LineReader`): safe from any
//   thread at any time, the runtime's end included;
// - uses executors, `spawn`, `TaskHandle::cancel` or asio objects of the runtime only while the
//   runtime surely outlives the call (the thread that owns the Runtime, or a thread joined before
//   the Runtime goes), and holds none of them past the Runtime;
// - otherwise shares only plain locked state with the runtime (the telemetry exporters and their
//   libcurl callbacks, the error log writer, the embedded broker on its own io_context), or is
//   joined by the task that started it (the final telemetry flush).
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/line_reader.hpp"  // IWYU pragma: export
#include "base/one_shot.hpp"     // IWYU pragma: export
#include "base/task.hpp"         // IWYU pragma: export

namespace vel::rt {

// An executor of the next of the runtime's lanes, in turn, for a task that should keep to one
// thread (a connection).  `ex` is any executor of the runtime's shared context; when its context
// belongs to no Runtime, or the runtime is stopping, `ex` itself.
Executor lane_executor(const Executor& ex);

// How long a lane's thread goes on looking for work after it ran some, before it sleeps: work that
// comes within that time (the next request of a connection) is taken without waking the thread.
// `setting` (VEL_LANE_SPIN_US: microseconds, 0 turns it off, at most 1000) holds when it is such
// a number; otherwise 40 us with more than two processors available and none with two or fewer,
// and a setting that is neither absent nor empty is warned of, once per call.
std::chrono::microseconds lane_spin(unsigned processors, const std::optional<std::string>& setting);

// The size from which the allocator maps a block alone and unmaps it when it is freed (the runtime
// sets it; see runtime.cpp): such a block leaves no hole in an arena, and its pages are resident
// only once they are written.
inline constexpr std::size_t kMappedBlockSize = std::size_t{1} << 20;

// Gives the memory that is free in every thread's allocator arena back to the system, the free
// pages inside an arena as well as its top (glibc's malloc_trim, which walks all arenas).  The
// runtime lets each arena keep some free memory for reuse (see runtime.cpp); a caller that knows
// a burst of large blocks is over calls this so that the process does not keep its peak.  It
// takes each arena's lock in turn while it walks it: tens of milliseconds on a heap of gigabytes,
// so it is for after a burst, not for every request.
void return_free_memory();
// The same, and then every lane of `ex`'s runtime shrinks its own arena's top (posted to each).
void return_free_memory(const Executor& ex);
// Gives this thread's arena's free top back to the system (see return_free_memory).
void shrink_arena_top();

// The multi-thread runtime.  Worker threads are started by `start()`; `block_on` runs the entry
// task with the calling thread joining the pool until the task ends.
class Runtime {
 public:
  explicit Runtime(unsigned threads = 0);  // 0: one per logical processor
  // With the lanes' spin given instead of taken from the setting and the processors.
  Runtime(unsigned threads, std::chrono::microseconds lane_spin);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  asio::io_context& context() { return ctx_; }
  Executor executor() { return ctx_.get_executor(); }
  void start();
  // Stops the io_context and joins the workers (pending tasks are destroyed).
  void stop();
  // Runs `main` as the entry task to its end and returns its value.  Starts workers if needed.
  template <class T>
  T block_on(Task<T> main);

 private:
  void run_until(const TaskHandle& h);
  unsigned threads_;
  asio::io_context ctx_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard_;
  std::vector<std::thread> workers_;
};

template <class T>
T Runtime::block_on(Task<T> main) {
  std::optional<T> out;
  auto wrapper = [](Task<T> m, std::optional<T>* o) -> Task<void> { o->emplace(co_await std::move(m)); };
  TaskHandle h = spawn(executor(), wrapper(std::move(main), &out), /*entry=*/true);
  run_until(h);
  if (!out) throw std::runtime_error("entry task ended without a value");
  return std::move(*out);
}

template <>
inline void Runtime::block_on<void>(Task<void> main) {
  TaskHandle h = spawn(executor(), std::move(main), /*entry=*/true);
  run_until(h);
}

}  // namespace vel::rt
