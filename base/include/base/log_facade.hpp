// The plain logging facade: records of a level, a target and a message, for code that has no
// fields or spans to give, such as the C libraries' own log callbacks (SQLite's error log).
//
// One process-wide logger takes the records.  Until one is installed, and for records above the
// facade's maximum level (off at first), a record costs two atomic loads and goes nowhere.
//
// The bridge (`install_event_bridge`) is the logger that turns each record into a structured event
// of the logging core (log.hpp) with the record's level and target, so that facade records reach
// the same subscriber, with the same filters and layers, as every other event.
//
//   if (vel::log::facade::enabled(Level::Warn, "sqlite3")) vel::log::facade::log(Level::Warn, "sqlite3", text);
//
// Thread safety: every function here may be called from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/log.hpp"

namespace vel::log::facade {

// The most verbose level that passes; `Off` lets nothing through.
enum class LevelFilter : std::uint8_t { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

struct Record {
  Level level;
  std::string_view target;
  std::string_view message;
};

class Logger {
 public:
  virtual ~Logger() = default;
  virtual bool enabled(Level level, std::string_view target) const = 0;
  virtual void log(const Record& r) = 0;
};

// Installs the process-wide logger, which then stays for the life of the process.  Returns false,
// and changes nothing, when a logger is installed already.
bool set_logger(std::shared_ptr<Logger> logger);
// Installs the bridge to the logging core as the process-wide logger; false, changing nothing,
// when a logger (the bridge or another) is installed already.
bool install_event_bridge();

void set_max_level(LevelFilter f);
LevelFilter max_level();

// True when a record of `level` and `target` would reach a logger: within the maximum level, and
// wanted by the installed logger.  Callers that build the message check this first.
bool enabled(Level level, std::string_view target);
// Passes a record to the installed logger when `enabled`.
void log(Level level, std::string_view target, std::string_view message);

}  // namespace vel::log::facade
