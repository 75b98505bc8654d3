#include "base/runtime.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>

#include "base/fatal.hpp"
#include "base/platform.hpp"
#include "base/system_error.hpp"
#include "base/text.hpp"

namespace vel::rt {

using boost::system::error_code;

// ---- waking a task from any thread ----
//
// A thread that completes an operation of an io_context (here: fills a waiting task's channel)
// touches the context's scheduler, the task's strand and the channel's service until the call
// returns, well after the woken task may have run, ended and let the runtime be destroyed.  So
// every such completion passes the context's `Gate`: the context closes it when it is torn down,
// before any of its services, and closing waits for the threads inside.  A thread that finds the
// gate closed does nothing: the task it meant to wake is being destroyed with the context.

using WakeChannel = asio::experimental::concurrent_channel<void(error_code)>;

class Gate {
 public:
  bool enter() {
    std::lock_guard lk(mu_);
    if (closed_) return false;
    ++inside_;
    return true;
  }
  void leave() {
    std::lock_guard lk(mu_);
    if (--inside_ == 0) left_.notify_all();
  }
  void close() {
    std::unique_lock lk(mu_);
    closed_ = true;
    left_.wait(lk, [&] { return inside_ == 0; });
  }

 private:
  std::mutex mu_;
  std::condition_variable left_;
  int inside_ = 0;
  bool closed_ = false;
};

// Holds a context's gate and closes it when the context shuts down.  A context shuts its services
// down newest first, and the channels' service drops its waiting operations without the lock a
// completion holds, so this service must come after it: `Wake` asks for it only once its channel
// exists.
class GateService : public asio::execution_context::service {
 public:
  static asio::execution_context::id id;
  explicit GateService(asio::execution_context& ctx) : asio::execution_context::service(ctx) {}
  void shutdown() override { gate->close(); }
  const std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

asio::execution_context::id GateService::id;

// A one-slot wake-up for one waiting task, owned by the waiter; `fire` may be called from any
// thread while the Wake exists (the caller's own lock keeps it alive meanwhile).
class Wake {
 public:
  explicit Wake(const Executor& ex)
      : ch_(ex, 1), gate_(asio::use_service<GateService>(asio::query(ex, asio::execution::context)).gate) {}
  void fire() {
    if (!gate_->enter()) return;
    ch_.try_send(error_code{});
    gate_->leave();
  }
  // Completes once fired (at once if fired before); error when cancelled.
  Task<error_code> wait() {
    auto [ec] = co_await ch_.async_receive(asio::as_tuple(asio::use_awaitable));
    co_return ec;
  }

 private:
  WakeChannel ch_;
  std::shared_ptr<Gate> gate_;
};

// ---- OneShot ----
//
// Each waiter registers a Wake of its own; `notify` fires every registered Wake under the lock
// the waiters unregister under, so no Wake goes while it is being fired.

struct OneShot::State {
  std::mutex mu;
  std::condition_variable cv;
  bool set = false;
  std::uint64_t next_id = 0;
  std::map<std::uint64_t, Wake*> waiters;
};

OneShot::OneShot() : st_(std::make_shared<State>()) {}

void OneShot::notify() {
  std::lock_guard lk(st_->mu);
  if (st_->set) return;
  st_->set = true;
  for (auto& [id, wake] : st_->waiters) wake->fire();
  st_->waiters.clear();
  st_->cv.notify_all();
}

bool OneShot::is_set() const {
  std::lock_guard lk(st_->mu);
  return st_->set;
}

bool OneShot::wait_for(std::chrono::milliseconds d) const {
  std::unique_lock lk(st_->mu);
  return st_->cv.wait_for(lk, d, [&] { return st_->set; });
}

Task<void> OneShot::wait() {
  auto st = st_;
  if (is_set()) co_return;
  Wake wake(co_await asio::this_coro::executor);
  std::uint64_t id = 0;
  {
    std::lock_guard lk(st->mu);
    if (st->set) co_return;
    id = st->next_id++;
    st->waiters.emplace(id, &wake);
  }
  // Unregisters when the wait ends in any way, the frame being destroyed included.
  struct Unregister {
    State* st;
    std::uint64_t id;
    ~Unregister() {
      std::lock_guard lk(st->mu);
      st->waiters.erase(id);
    }
  } unregister{st.get(), id};
  if (co_await wake.wait()) throw boost::system::system_error(asio::error::operation_aborted);
}

// ---- tasks ----

struct TaskState::Impl {
  asio::cancellation_signal signal;
  std::atomic<bool> cancel_requested{false};
  OneShot done;
  std::mutex mu;
  TaskOutcome outcome;
};

std::string TaskOutcome::debug() const {
  switch (kind) {
    case Kind::Finished: return "Ok(())";
    case Kind::Cancelled: return "JoinError::Cancelled";
    case Kind::Failed: return "JoinError::Panic(" + vel::text::debug_quoted(message) + ")";
  }
  return {};
}

void TaskHandle::cancel() const {
  if (!st_) return;
  auto impl = st_->impl;
  asio::dispatch(st_->strand, [impl] {
    impl->cancel_requested = true;
    impl->signal.emit(asio::cancellation_type::terminal);
  });
}

bool TaskHandle::done() const { return st_ && st_->impl->done.is_set(); }

Task<TaskOutcome> TaskHandle::join() const {
  auto impl = st_->impl;
  co_await impl->done.wait();
  std::lock_guard lk(impl->mu);
  co_return impl->outcome;
}

std::optional<TaskOutcome> TaskHandle::wait_for(std::chrono::milliseconds d) const {
  if (!st_->impl->done.wait_for(d)) return std::nullopt;
  std::lock_guard lk(st_->impl->mu);
  return st_->impl->outcome;
}

TaskHandle spawn(const Executor& ex, Task<void> task, bool entry) {
  auto& ctx = static_cast<asio::io_context&>(asio::query(ex, asio::execution::context));
  auto st = std::make_shared<TaskState>(asio::make_strand(ctx));
  st->slot->entry_task = entry;
  st->impl = std::make_shared<TaskState::Impl>();
  TaskExecutor<asio::strand<asio::io_context::executor_type>> tex(st->strand, st->slot);
  auto impl = st->impl;
  asio::co_spawn(
      tex, std::move(task),
      asio::bind_cancellation_slot(impl->signal.slot(), [impl](std::exception_ptr ep) {
        TaskOutcome out;
        if (ep) {
          try {
            std::rethrow_exception(ep);
          } catch (const TaskAbort& e) {
            out = {TaskOutcome::Kind::Failed, e.what()};
          } catch (const boost::system::system_error& e) {
            if (impl->cancel_requested &&
                (e.code() == asio::error::operation_aborted ||
                 e.code() == asio::experimental::error::channel_cancelled))
              out = {TaskOutcome::Kind::Cancelled, {}};
            else
              out = {TaskOutcome::Kind::Failed, e.what()};
          } catch (const std::exception& e) {
            out = {TaskOutcome::Kind::Failed, e.what()};
          } catch (...) {
            out = {TaskOutcome::Kind::Failed, "unknown exception"};
          }
          if (out.kind == TaskOutcome::Kind::Failed)
            log::error("vel::rt", "task failed: " + out.message);
        }
        {
          std::lock_guard lk(impl->mu);
          impl->outcome = out;
        }
        impl->done.notify();
      }));
  return TaskHandle(std::move(st));
}

Task<void> sleep(std::chrono::steady_clock::duration d) {
  asio::steady_timer t(co_await asio::this_coro::executor, d);
  co_await t.async_wait(asio::use_awaitable);
}

Task<int> race(Task<void> first, Task<void> second) {
  using namespace asio::experimental::awaitable_operators;
  auto r = co_await (std::move(first) || std::move(second));
  co_return static_cast<int>(r.index());
}

Task<bool> with_timeout(Task<void> t, std::chrono::steady_clock::duration d) {
  co_return (co_await race(std::move(t), sleep(d))) == 0;
}

namespace {

// Runs `ctx` until it is stopped; a handler that throws is logged and the loop goes on.
void run_worker(asio::io_context& ctx) {
  for (;;) {
    try {
      ctx.run();
      return;
    } catch (const std::exception& e) {
      log::error("vel::rt", std::string("handler failed: ") + e.what());
    }
  }
}

// Runs a lane's context until it is stopped, as run_worker does; after running work it polls for
// more for up to `spin` before it blocks.
void run_lane(asio::io_context& ctx, std::chrono::microseconds spin) {
  if (spin.count() <= 0) return run_worker(ctx);
  using Clock = std::chrono::steady_clock;
  for (;;) {
    try {
      Clock::time_point last = Clock::now();
      while (!ctx.stopped()) {
        if (ctx.poll()) {
          last = Clock::now();
        } else if (!ctx.stopped() && Clock::now() - last >= spin) {
          ctx.run_one();
          last = Clock::now();
        }
      }
      return;
    } catch (const std::exception& e) {
      log::error("vel::rt", std::string("handler failed: ") + e.what());
    }
  }
}

// The processors this process may run on.
unsigned available_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

std::chrono::microseconds lane_spin(unsigned processors, const std::optional<std::string>& setting) {
  constexpr long kMax = 1000;
  if (setting && !setting->empty() && setting->size() <= 9 &&
      std::all_of(setting->begin(), setting->end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::chrono::microseconds(std::min(std::stol(*setting), kMax));
  return std::chrono::microseconds(processors > 2 ? 40 : 0);
}

// ---- lanes ----
//
// The lanes belong to the shared context as a service, so that `lane_executor` finds them from any
// executor of it.  `stop` ends the lane threads; `shutdown` destroys the lanes with their pending
// tasks (called by the Runtime first, while the shared context's other services are still whole).

class LaneService : public asio::execution_context::service {
 public:
  static asio::execution_context::id id;
  explicit LaneService(asio::execution_context& ctx, unsigned lanes = 1, std::chrono::microseconds spin = {})
      : asio::execution_context::service(ctx), count_(std::max(1u, lanes)), spin_(spin) {}
  ~LaneService() override { shutdown(); }

  // The next lane's executor; an empty one once stopped.
  Executor next() {
    std::lock_guard lk(mu_);
    if (stopped_) return {};
    if (lanes_.empty()) {
      for (unsigned i = 0; i < count_; ++i) lanes_.push_back(std::make_unique<Lane>(spin_));
    }
    return lanes_[next_++ % lanes_.size()]->ctx.get_executor();
  }

  void stop() {
    std::vector<std::thread> threads;
    {
      std::lock_guard lk(mu_);
      stopped_ = true;
      for (auto& l : lanes_) {
        l->guard.reset();
        l->ctx.stop();
        if (l->thread.joinable()) threads.push_back(std::move(l->thread));
      }
    }
    for (auto& t : threads) t.join();
  }

  void shutdown() override {
    stop();
    std::vector<std::unique_ptr<Lane>> lanes;
    {
      std::lock_guard lk(mu_);
      lanes.swap(lanes_);
    }
    lanes.clear();
  }

 private:
  struct Lane {
    explicit Lane(std::chrono::microseconds spin) : thread([this, spin] { run_lane(ctx, spin); }) {}
    // One thread runs it; other threads may still post to it (a cancellation, a wake-up).
    asio::io_context ctx{1};
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard{asio::make_work_guard(ctx)};
    std::thread thread;
  };
  const unsigned count_;
  const std::chrono::microseconds spin_;
  std::mutex mu_;
  bool stopped_ = false;
  std::size_t next_ = 0;
  std::vector<std::unique_ptr<Lane>> lanes_;
};

asio::execution_context::id LaneService::id;

Executor lane_executor(const Executor& ex) {
  auto& ctx = asio::query(ex, asio::execution::context);
  if (!asio::has_service<LaneService>(ctx)) return ex;
  Executor lane = asio::use_service<LaneService>(ctx).next();
  return lane ? lane : ex;
}

// ---- Runtime ----

Runtime::Runtime(unsigned threads)
    : Runtime(threads, lane_spin(available_processors(), platform::env_var("VEL_LANE_SPIN_US"))) {}

namespace {

// glibc gives a thread arena's free top back to the system (madvise) as soon as it passes 128 KiB,
// and the next large block takes it back page by page.  With many connections answering at once,
// a lane freeing one answer and allocating the next did that on nearly every call: page faults
// and TLB shootdowns across every lane took a fifth of the CPU at 16 sessions.  An arena now
// keeps up to 8 MiB of free top, and blocks up to 4 MiB come from the arenas (larger ones are
// still mapped alone and unmapped when freed).  Set once per process, before the lanes start.
void keep_freed_memory_for_reuse() {
  static const bool done = [] {
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
    return true;
  }();
  (void)done;
}

}  // namespace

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

// ---- LineReader ----
//
// The reader thread touches only plain locked state and fires `wake`, which the LineReader owns and
// destroys under the same lock; a thread still blocked in read() when the reader (or the whole
// runtime) goes away finds no Wake, and one firing as the runtime goes is held at its gate.

struct LineReader::State {
  static constexpr std::size_t kMaxQueued = 64;
  std::mutex mu;
  std::condition_variable space;     // the thread waits here while the queue is full
  std::deque<std::string> lines;
  bool eof = false;
  bool detached = false;             // the LineReader is gone
  std::unique_ptr<Wake> wake;        // one pending wake-up at most

  // Called with `mu` held.
  void signal() {
    if (wake) wake->fire();
  }
};

LineReader::LineReader(const Executor& ex, int fd, std::size_t max_line)
    : st_(std::make_shared<State>()) {
  st_->wake = std::make_unique<Wake>(ex);
  // The thread's own descriptor: closing the caller's under a read of it would let the next
  // descriptor opened take its number, and the thread its bytes.  Failing to get one is a read
  // error: the input ends at once.
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) {
    st_->eof = true;
    return;
  }
  std::thread([st = st_, fd = own, max_line] {
    struct Closer {
      int fd;
      ~Closer() { ::close(fd); }
    } closer{fd};
    std::string line;
    bool discarding = false;
    char chunk[65536];
    // Queues one line; false once the LineReader is gone.
    auto deliver = [&](std::string l) -> bool {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      std::unique_lock lk(st->mu);
      st->space.wait(lk, [&] { return st->detached || st->lines.size() < State::kMaxQueued; });
      if (st->detached) return false;
      st->lines.push_back(std::move(l));
      st->signal();
      return true;
    };
    for (;;) {
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      std::size_t start = 0;
      for (ssize_t i = 0; i < n; ++i) {
        if (chunk[i] != '\n') continue;
        if (!discarding) line.append(chunk + start, chunk + i);
        discarding = false;
        if (line.size() > max_line) line.resize(max_line);
        if (!deliver(std::move(line))) return;
        line.clear();
        start = static_cast<std::size_t>(i) + 1;
      }
      if (!discarding) {
        line.append(chunk + start, chunk + n);
        if (line.size() > max_line) {
          line.resize(max_line);
          if (!deliver(std::move(line))) return;
          line.clear();
          discarding = true;
        }
      }
    }
    if (!line.empty() && !discarding && !deliver(std::move(line))) return;
    std::lock_guard lk(st->mu);
    st->eof = true;
    st->signal();
  }).detach();
}

LineReader::~LineReader() {
  std::lock_guard lk(st_->mu);
  st_->detached = true;
  st_->wake.reset();
  st_->space.notify_all();
}

Task<std::optional<std::string>> LineReader::next() {
  for (;;) {
    Wake* wake = nullptr;
    {
      std::lock_guard lk(st_->mu);
      if (!st_->lines.empty()) {
        std::string l = std::move(st_->lines.front());
        st_->lines.pop_front();
        st_->space.notify_one();
        co_return l;
      }
      if (st_->eof) co_return std::nullopt;
      wake = st_->wake.get();
    }
    // The Wake lives as long as this LineReader, which outlives this call.
    if (co_await wake->wait()) co_return std::nullopt;
  }
}

}  // namespace vel::rt
