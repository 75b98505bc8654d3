// Per-key throttle of repeated failure logs, and the silence monitor record of the event loop.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vel::mqtt {

using MonoTime = std::chrono::steady_clock::time_point;

// Allows at most one logged event per key within `window`, and at most `max_per_day` per key in
// any rolling 24 hours.  Refused calls record nothing, so the cap counts logged events only.
// Thread safety: none; each event loop owns its own.
class LogSuppressor {
 public:
  LogSuppressor(std::chrono::steady_clock::duration window, std::size_t max_per_day)
      : max_per_day_(max_per_day), window_(window) {}

  // True when an event under `key` at `now` may be logged (and records it); false otherwise.
  // Times older than 24 hours are forgotten first.  While the monotonic clock has not yet run
  // 24 hours, nothing is old enough to forget, so the window and the cap still hold.
  bool should_log(std::string_view key, MonoTime now);

  std::size_t max_per_day() const { return max_per_day_; }
  std::chrono::steady_clock::duration window() const { return window_; }
  // Logged times kept for `key` (for tests and diagnostics).
  std::size_t history_size(std::string_view key) const;

 private:
  std::unordered_map<std::string, std::deque<MonoTime>> history_;
  std::size_t max_per_day_;
  std::chrono::steady_clock::duration window_;
};

// Last activity of a connection and its silence timeout.  The event loop reads and writes
// `last_activity` directly.
struct HeartbeatMonitor {
  std::optional<MonoTime> last_activity;
  std::chrono::steady_clock::duration timeout;

  // False while nothing was seen; else true when more than `timeout` has passed since.
  bool is_silent(MonoTime now) const { return last_activity && now - *last_activity > timeout; }
};

}  // namespace vel::mqtt
