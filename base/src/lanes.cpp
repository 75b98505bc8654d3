#include "lanes.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "base/log.hpp"
#include "base/runtime.hpp"
#include "base/text.hpp"

namespace vel::rt {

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

std::chrono::microseconds lane_spin(unsigned processors, const std::optional<std::string>& setting) {
  const std::chrono::microseconds fallback(processors > 2 ? 40 : 0);
  if (!setting || setting->empty()) return fallback;
  // 1 ms: beyond it a lane that polls holds its processor far longer than any request takes.
  constexpr long kMax = 1000;
  if (setting->size() <= 4 &&
      std::all_of(setting->begin(), setting->end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      std::stol(*setting) <= kMax)
    return std::chrono::microseconds(std::stol(*setting));
  log::warn("vel::rt", "VEL_LANE_SPIN_US " + text::debug_quoted(*setting) +
                           " is not a whole number of microseconds from 0 to 1000; the lanes poll for " +
                           std::to_string(fallback.count()) + " us");
  return fallback;
}

Executor LaneService::next() {
  std::lock_guard lk(mu_);
  if (stopped_) return {};
  if (lanes_.empty()) {
    for (unsigned i = 0; i < count_; ++i) lanes_.push_back(std::make_unique<Lane>(spin_));
  }
  return lanes_[next_++ % lanes_.size()]->ctx.get_executor();
}

void LaneService::each(const std::function<void()>& fn) {
  std::lock_guard lk(mu_);
  if (stopped_) return;
  for (auto& l : lanes_) asio::post(l->ctx, fn);
}

void LaneService::stop() {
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

void LaneService::shutdown() {
  stop();
  std::vector<std::unique_ptr<Lane>> lanes;
  {
    std::lock_guard lk(mu_);
    lanes.swap(lanes_);
  }
  lanes.clear();
}

asio::execution_context::id LaneService::id;

void return_free_memory(const Executor& ex) {
  return_free_memory();
  auto& ctx = asio::query(ex, asio::execution::context);
  if (asio::has_service<LaneService>(ctx)) asio::use_service<LaneService>(ctx).each([] { shrink_arena_top(); });
}

Executor lane_executor(const Executor& ex) {
  auto& ctx = asio::query(ex, asio::execution::context);
  if (!asio::has_service<LaneService>(ctx)) return ex;
  Executor lane = asio::use_service<LaneService>(ctx).next();
  return lane ? lane : ex;
}

}  // namespace vel::rt
