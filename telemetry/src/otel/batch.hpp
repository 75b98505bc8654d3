// A batch processor: a bounded queue of records and a worker thread that exports them in batches.
//
// `emit` never waits: a record that does not fit in the queue is dropped.  The worker sleeps while
// the queue is empty; records arriving start the delay, and the worker exports when a batch is
// full or the delay has passed, and on request (`force_flush`, `shutdown`), each with a deadline
// that also bounds the export in flight.  Records left over after an export start the delay again,
// so a record waits at most the delay and two exports not forced are at least the delay apart
// (a delay of 0 exports records as they come, and an idle processor never wakes).
// Dropping the processor stops the worker without exporting; the worker owns its state, so a
// worker still inside an export finishes on its own.
// Thread safety: every member may be called from any thread.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/result.hpp"

namespace vel::otel::sdk {

// The OpenTelemetry span processor's defaults (the log processor's delay is 1 s).
struct BatchSettings {
  std::size_t max_queue = 2048;
  std::size_t max_batch = 512;  // at most max_queue
  std::chrono::milliseconds delay{5000};
  // How long one export may take; the exporter's own request time-out may end it sooner.
  std::chrono::milliseconds export_timeout{30000};
};

template <class Rec>
class BatchProcessor {
 public:
  // Exports one batch within the given time-out.
  using ExportFn = std::function<Status(std::vector<Rec>&, std::chrono::milliseconds)>;

  BatchProcessor(BatchSettings settings, ExportFn exporter)
      : st_(std::make_shared<State>()) {
    st_->settings = settings;
    st_->exporter = std::move(exporter);
    std::thread([st = st_] { run(st); }).detach();
  }
  ~BatchProcessor() {
    std::lock_guard lk(st_->mu);
    st_->stop = true;
    st_->cv.notify_all();
  }
  BatchProcessor(const BatchProcessor&) = delete;
  BatchProcessor& operator=(const BatchProcessor&) = delete;

  // Queues a record; false when it was dropped (queue full or processor shut down).
  bool emit(Rec r) {
    std::lock_guard lk(st_->mu);
    if (st_->stop || st_->shut || st_->queue.size() >= st_->settings.max_queue) {
      ++st_->dropped;
      return false;
    }
    st_->queue.push_back(std::move(r));
    // The worker sleeps on an empty queue and waits out the delay below a full batch.
    if (st_->queue.size() == 1 || st_->queue.size() >= st_->settings.max_batch) st_->cv.notify_all();
    return true;
  }

  // Exports everything queued so far; false when the deadline passed first or an export failed.
  bool force_flush(std::chrono::milliseconds timeout) { return request(timeout, false); }
  // Flushes, then stops the worker; later records are dropped.  A second call does nothing.
  bool shutdown(std::chrono::milliseconds timeout) { return request(timeout, true); }

  std::uint64_t dropped() const {
    std::lock_guard lk(st_->mu);
    return st_->dropped;
  }

 private:
  struct State {
    BatchSettings settings;
    ExportFn exporter;
    mutable std::mutex mu;
    std::condition_variable cv;
    std::deque<Rec> queue;
    bool stop = false;      // dropped: end without exporting
    bool shut = false;      // shut down: no more records
    bool worker_done = false;
    std::uint64_t dropped = 0;
    std::uint64_t flush_requested = 0;  // generation numbers of flush requests
    std::uint64_t flush_done = 0;
    bool flush_ok = true;
    std::chrono::steady_clock::time_point flush_deadline{};
  };

  bool request(std::chrono::milliseconds timeout, bool shut) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lk(st_->mu);
    if (st_->worker_done) return true;
    if (shut) st_->shut = true;
    std::uint64_t gen = ++st_->flush_requested;
    st_->flush_deadline = std::max(st_->flush_deadline, deadline);
    st_->cv.notify_all();
    bool done = st_->cv.wait_until(lk, deadline, [&] { return st_->flush_done >= gen; });
    return done && st_->flush_ok;
  }

  static void run(std::shared_ptr<State> st) {
    using clock = std::chrono::steady_clock;
    std::unique_lock lk(st->mu);
    auto flush_pending = [&] { return st->flush_requested > st->flush_done; };
    bool timing = false;  // records are queued, due at `due`
    clock::time_point due{};
    for (;;) {
      st->cv.wait(lk, [&] { return st->stop || flush_pending() || !st->queue.empty(); });
      if (st->stop) break;
      if (!timing && !st->queue.empty()) {
        timing = true;
        due = clock::now() + st->settings.delay;
      }
      st->cv.wait_until(lk, due, [&] {
        return st->stop || flush_pending() || st->queue.size() >= st->settings.max_batch;
      });
      if (st->stop) break;
      bool flushing = flush_pending();
      if (!flushing && clock::now() < due && st->queue.size() < st->settings.max_batch) continue;
      std::uint64_t gen = st->flush_requested;
      bool all_ok = true;
      // One batch, then more while they are full; when flushing, everything in the queue.
      do {
        if (st->queue.empty()) break;
        std::size_t n = std::min(st->queue.size(), st->settings.max_batch);
        std::vector<Rec> batch(std::make_move_iterator(st->queue.begin()),
                               std::make_move_iterator(st->queue.begin() + n));
        st->queue.erase(st->queue.begin(), st->queue.begin() + n);
        auto timeout = st->settings.export_timeout;
        if (flushing) {
          auto left = std::chrono::duration_cast<std::chrono::milliseconds>(st->flush_deadline - clock::now());
          timeout = std::clamp(left, std::chrono::milliseconds(1), timeout);
        }
        lk.unlock();
        Status s = st->exporter(batch, timeout);
        lk.lock();
        if (!s) all_ok = false;
        if (st->stop) break;
      } while (flushing ? !st->queue.empty() && clock::now() < st->flush_deadline
                        : st->queue.size() >= st->settings.max_batch);
      timing = !st->queue.empty();
      if (timing) due = clock::now() + st->settings.delay;
      if (flushing) {
        st->flush_ok = all_ok && st->queue.empty();
        st->flush_done = gen;
        st->cv.notify_all();
        if (st->shut) break;
      }
    }
    st->worker_done = true;
    st->queue.clear();
    st->cv.notify_all();
  }

  std::shared_ptr<State> st_;
};

}  // namespace vel::otel::sdk
