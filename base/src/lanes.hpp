// The loops of the runtime's threads and the lanes: the shared context's workers, and one
// single-threaded context per lane, each run by a thread of its own.
#pragma once

#include <boost/asio/execution_context.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/task.hpp"

namespace vel::rt {

// Runs `ctx` until it is stopped; a handler that throws is logged and the loop goes on.
void run_worker(asio::io_context& ctx);

// Runs a lane's context until it is stopped, as run_worker does; after running work it polls for
// more for up to `spin` before it blocks.
void run_lane(asio::io_context& ctx, std::chrono::microseconds spin);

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
  Executor next();
  // Posts `fn` to every lane that has started (none once stopped).
  void each(const std::function<void()>& fn);
  void stop();
  void shutdown() override;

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

}  // namespace vel::rt
