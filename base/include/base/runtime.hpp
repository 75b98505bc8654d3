// The multi-thread runtime: one io_context run by a pool of threads, tasks that can be cancelled
// and awaited, sleeping, a one-shot notification and the standard-input line reader.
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
// Every spawned task runs on a strand of its own, wrapped in a `TaskExecutor` that restores the
// task's current log span on every resumption, so spans follow a coroutine across threads.
// No exception escapes a task: a task that throws ends as `Failed` with the exception's text.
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
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/log.hpp"

namespace vel::rt {

namespace asio = boost::asio;
using Executor = asio::any_io_executor;
template <class T>
using Task = asio::awaitable<T>;

struct TaskState;

// An executor that runs work through `Inner` with the task's span slot installed.
template <class Inner>
class TaskExecutor {
 public:
  TaskExecutor(Inner inner, std::shared_ptr<log::TaskSpanSlot> st) noexcept
      : inner_(std::move(inner)), st_(std::move(st)) {}
  TaskExecutor(const TaskExecutor&) noexcept = default;
  TaskExecutor(TaskExecutor&&) noexcept = default;
  TaskExecutor& operator=(const TaskExecutor&) noexcept = default;
  TaskExecutor& operator=(TaskExecutor&&) noexcept = default;

  template <class P>
    requires asio::can_query<const Inner&, const P&>::value
  decltype(auto) query(const P& p) const noexcept {
    return asio::query(inner_, p);
  }
  template <class P>
    requires asio::can_require<const Inner&, const P&>::value
  auto require(const P& p) const noexcept {
    using R = std::decay_t<decltype(asio::require(inner_, p))>;
    return TaskExecutor<R>(asio::require(inner_, p), st_);
  }
  template <class P>
    requires asio::can_prefer<const Inner&, const P&>::value
  auto prefer(const P& p) const noexcept {
    using R = std::decay_t<decltype(asio::prefer(inner_, p))>;
    return TaskExecutor<R>(asio::prefer(inner_, p), st_);
  }
  template <class F>
  void execute(F&& f) const;

  friend bool operator==(const TaskExecutor& a, const TaskExecutor& b) noexcept {
    return a.inner_ == b.inner_ && a.st_ == b.st_;
  }
  friend bool operator!=(const TaskExecutor& a, const TaskExecutor& b) noexcept { return !(a == b); }

  const Inner& inner() const noexcept { return inner_; }
  const std::shared_ptr<log::TaskSpanSlot>& slot() const noexcept { return st_; }

 private:
  template <class>
  friend class TaskExecutor;
  Inner inner_;
  // Only the span slot: the executor is held by the task's cancellation handler, so it must not
  // own the task state (that would be a reference cycle).
  std::shared_ptr<log::TaskSpanSlot> st_;
};

// How a task ended.
struct TaskOutcome {
  enum class Kind { Finished, Cancelled, Failed };
  Kind kind = Kind::Finished;
  std::string message;  // for Failed: the failure's text
  // "Ok(())", "JoinError::Cancelled" or "JoinError::Panic(\"message\")".
  std::string debug() const;
};

class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<TaskState> st) : st_(std::move(st)) {}
  // Requests cancellation; takes effect at the task's next suspension point.  Never waits.
  void cancel() const;
  bool done() const;
  // Completes when the task has ended (cancellable by the caller's own cancellation).
  Task<TaskOutcome> join() const;
  // For plain threads: blocks until the task has ended or the time is up.
  std::optional<TaskOutcome> wait_for(std::chrono::milliseconds d) const;
  explicit operator bool() const { return static_cast<bool>(st_); }

 private:
  std::shared_ptr<TaskState> st_;
};

// Spawns `task` on its own strand of `ex`'s io_context.  `entry` marks the entry task: a fatal
// failure inside it ends the process with status 101 instead of ending only the task.
TaskHandle spawn(const Executor& ex, Task<void> task, bool entry = false);

// An executor of the next of the runtime's lanes, in turn, for a task that should keep to one
// thread (a connection).  `ex` is any executor of the runtime's shared context; when its context
// belongs to no Runtime, or the runtime is stopping, `ex` itself.
Executor lane_executor(const Executor& ex);

// Sleeps for `d` on the current task's executor (cancellable).
Task<void> sleep(std::chrono::steady_clock::duration d);

// One-shot notification: `notify` once (later calls do nothing), any number of waiters.
// Thread safety: all members may be called from any thread; `notify` also while or after the
// waiters' runtime is torn down (a waiter destroyed with its runtime is simply not woken).
class OneShot {
 public:
  OneShot();
  void notify();
  bool is_set() const;
  // Completes when notified (at once if already); cancellable.
  Task<void> wait();
  // Blocks a plain thread until notified or the time is up; true if notified.
  bool wait_for(std::chrono::milliseconds d) const;

 private:
  struct State;
  std::shared_ptr<State> st_;
};

// Runs `first` and `second` until one of them ends; returns 0 or 1 for the one that ended first
// and cancels the other.  (Small helper for "wait with a time-out".)
Task<int> race(Task<void> first, Task<void> second);

// Runs `t` with a time-out; returns false if the time ran out (and `t` was cancelled).
Task<bool> with_timeout(Task<void> t, std::chrono::steady_clock::duration d);

// The multi-thread runtime.  Worker threads are started by `start()`; `block_on` runs the entry
// task with the calling thread joining the pool until the task ends.
// How long a lane's thread goes on looking for work after it ran some, before it sleeps: work that
// comes within that time (the next request of a connection) is taken without waking the thread.
// `setting` (VEL_LANE_SPIN_US: microseconds, 0 turns it off, at most 1000) holds when it is a
// number; otherwise 40 us with more than two processors available and none with two or fewer.
std::chrono::microseconds lane_spin(unsigned processors, const std::optional<std::string>& setting);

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

// Reads standard input (or any descriptor) line by line on a dedicated thread and hands the lines
// to the runtime.  `next()` yields each line without its "\n" (and a trailing "\r"), and nullopt
// at end of input or on a read error.  The thread is detached: a read blocked at exit does not
// hold the process.  Lines longer than `max_line` bytes are delivered cut at that length with
// `truncated` set on the reader (the rest of that line is discarded).  The thread reads a duplicate
// of `fd` of its own and closes it when it ends, so the caller may close `fd` once the LineReader is
// gone, while the thread may still be reading.
class LineReader {
 public:
  explicit LineReader(const Executor& ex, int fd = 0, std::size_t max_line = 16 * 1024 * 1024);
  ~LineReader();
  Task<std::optional<std::string>> next();

 private:
  struct State;
  std::shared_ptr<State> st_;
};

// ---- implementation details ----

struct TaskState {
  std::shared_ptr<log::TaskSpanSlot> slot = std::make_shared<log::TaskSpanSlot>();
  asio::strand<asio::io_context::executor_type> strand;
  explicit TaskState(asio::strand<asio::io_context::executor_type> s) : strand(std::move(s)) {}
  // cancellation and completion live in runtime.cpp
  struct Impl;
  std::shared_ptr<Impl> impl;
};

template <class Inner>
template <class F>
void TaskExecutor<Inner>::execute(F&& f) const {
  inner_.execute([st = st_, fn = std::forward<F>(f)]() mutable {
    log::TaskSlotScope scope(st.get());
    std::move(fn)();
  });
}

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
