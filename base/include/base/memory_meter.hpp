// The meter of a task's work: the server's connection installs one while an answer is made, and
// the code that builds large things (the catalogue's rows, a tool result's text) calls
// `meter_check` at each step of it.  What the work holds is not told: the meter reads it from the
// heap's own count (base/heap.hpp, `task_heap`), so any copy the work makes is in it.  A meter
// that finds no room for the work's next step, or no one waiting for it, throws `NoRoom` from
// `check`: the work stops there, what it made is freed as it unwinds, and the one who installed
// the meter answers for it.  Where no meter is installed, as in every other caller, a check costs
// one look-up.  The meter follows the task (it lives in the task's slot, which the runtime
// installs at every resumption), so a task that waits on the way keeps its own.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace vel::rt {

// The work was told to stop: no room for its next step, or its client has gone.
class NoRoom : public std::runtime_error {
 public:
  NoRoom() : std::runtime_error("no memory for the answer now") {}
};

class MemoryMeter {
 public:
  virtual ~MemoryMeter() = default;
  // A step of the work: returns when it may go on, throws NoRoom when it is to stop.
  virtual void check() = 0;
};

// The meter of the task running on this thread (of the thread, outside a task), or null.
MemoryMeter* current_meter() noexcept;

// Installs `meter` for the current task while the scope lives, and the one before it after.
class MeterScope {
 public:
  explicit MeterScope(MemoryMeter* meter) noexcept;
  ~MeterScope();
  MeterScope(const MeterScope&) = delete;
  MeterScope& operator=(const MeterScope&) = delete;

 private:
  MemoryMeter* prev_;
};

inline void meter_check() {
  if (MemoryMeter* m = current_meter()) m->check();
}

}  // namespace vel::rt
