#include "engine/log_suppressor.hpp"

namespace vel::mqtt {

bool LogSuppressor::should_log(std::string_view key, MonoTime now) {
  constexpr auto day = std::chrono::hours(24);
  const MonoTime cutoff = now.time_since_epoch() > day ? now - day : MonoTime{};
  auto it = history_.find(std::string(key));
  if (it == history_.end()) it = history_.emplace(std::string(key), std::deque<MonoTime>{}).first;
  auto& times = it->second;
  while (!times.empty() && times.front() < cutoff) times.pop_front();
  for (auto t : times)
    if (now - t < window_) return false;
  if (times.size() >= max_per_day_) return false;
  times.push_back(now);
  return true;
}

std::size_t LogSuppressor::history_size(std::string_view key) const {
  auto it = history_.find(std::string(key));
  return it == history_.end() ? 0 : it->second.size();
}

}  // namespace vel::mqtt
