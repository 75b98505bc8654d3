// The memory that a task's work takes as it grows, told to a meter that its caller installed for
// the task: the server's connection counts an answer's making so, against the memory budget it
// shares with the other connections, while the answer is made.
//
// The code that grows large buffers tells the meter of the task it runs in (`meter_take` before
// it takes room, `meter_give` once it has freed some); where no meter is installed, as in every
// other caller, both do nothing.  A meter that cannot give the room throws `NoRoom`: the work
// stops before it takes the room, what it made is freed as it unwinds, and the one who installed
// the meter answers for it.  The meter follows the task (it lives in the task's slot, which the
// runtime installs at every resumption), so a task that waits on the way keeps its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace vel::rt {

// The room the work asked for was refused; nothing of it was taken.
class NoRoom : public std::runtime_error {
 public:
  NoRoom() : std::runtime_error("no memory for the answer now") {}
};

class MemoryMeter {
 public:
  virtual ~MemoryMeter() = default;
  // The work is about to hold `bytes` more: counted, or NoRoom thrown and nothing counted.
  virtual void take(std::size_t bytes) = 0;
  // The work has freed `bytes` of what it took.
  virtual void give(std::size_t bytes) = 0;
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

inline void meter_take(std::size_t bytes) {
  if (MemoryMeter* m = current_meter()) m->take(bytes);
}
inline void meter_give(std::size_t bytes) {
  if (MemoryMeter* m = current_meter()) m->give(bytes);
}

// A text that grows under the current meter: `room` makes room ahead for what is to be appended
// (doubling, as the string would), taking it from the meter before the string allocates it, and
// `settle` counts what appends that outgrew that room took.  What the text held when the helper
// was made is its owner's to count.
class MeteredText {
 public:
  explicit MeteredText(std::string& text) noexcept : text_(text), counted_(text.capacity()) {}
  // Room for `more` bytes past the text's size.
  void room(std::size_t more) {
    if (text_.size() + more <= text_.capacity()) return;
    grow_to(std::max(text_.size() + more, 2 * text_.capacity()));
  }
  // Room for exactly `more` bytes past the text's size (a part whose size is known).
  void room_exactly(std::size_t more) {
    if (text_.size() + more <= text_.capacity()) return;
    grow_to(text_.size() + more);
  }
  void settle() {
    if (text_.capacity() <= counted_) return;
    meter_take(text_.capacity() - counted_);
    counted_ = text_.capacity();
  }

 private:
  void grow_to(std::size_t want) {
    if (want > counted_) meter_take(want - counted_);
    counted_ = std::max(counted_, want);
    text_.reserve(want);
  }

  std::string& text_;
  std::size_t counted_;  // the capacity counted so far
};

}  // namespace vel::rt
