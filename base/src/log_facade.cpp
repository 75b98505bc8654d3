#include "base/log_facade.hpp"

#include <atomic>
#include <mutex>
#include <string>

namespace vel::log::facade {

namespace {

std::atomic<std::uint8_t> g_max{static_cast<std::uint8_t>(LevelFilter::Off)};
std::mutex g_install_mu;
// The logger is never destroyed: a C library may log from any thread up to the process's end.
std::shared_ptr<Logger>* g_logger = nullptr;  // guarded by g_install_mu
std::atomic<Logger*> g_raw{nullptr};

// Each record becomes an event of the logging core with the record's level and target.
class EventBridge final : public Logger {
 public:
  bool enabled(Level level, std::string_view target) const override { return log::enabled(level, target); }
  void log(const Record& r) override { log::event(r.level, r.target, std::string(r.message)); }
};

}  // namespace

bool set_logger(std::shared_ptr<Logger> logger) {
  std::lock_guard lk(g_install_mu);
  if (g_logger) return false;
  g_logger = new std::shared_ptr<Logger>(std::move(logger));
  g_raw.store(g_logger->get(), std::memory_order_release);
  return true;
}

bool install_event_bridge() { return set_logger(std::make_shared<EventBridge>()); }

void set_max_level(LevelFilter f) { g_max.store(static_cast<std::uint8_t>(f), std::memory_order_relaxed); }

LevelFilter max_level() { return static_cast<LevelFilter>(g_max.load(std::memory_order_relaxed)); }

bool enabled(Level level, std::string_view target) {
  if (static_cast<std::uint8_t>(level) > g_max.load(std::memory_order_relaxed)) return false;
  Logger* l = g_raw.load(std::memory_order_acquire);
  return l && l->enabled(level, target);
}

void log(Level level, std::string_view target, std::string_view message) {
  if (!facade::enabled(level, target)) return;
  g_raw.load(std::memory_order_acquire)->log(Record{level, target, message});
}

}  // namespace vel::log::facade
