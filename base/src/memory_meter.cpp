#include "base/memory_meter.hpp"

#include <utility>

#include "base/log.hpp"

namespace vel::rt {

namespace {

// Outside a task (a plain thread, a test that drives a coroutine by hand) the thread's own.
thread_local MemoryMeter* t_meter = nullptr;

MemoryMeter*& meter_slot() noexcept {
  if (log::TaskSpanSlot* task = log::current_task_slot()) return task->meter;
  return t_meter;
}

}  // namespace

MemoryMeter* current_meter() noexcept { return meter_slot(); }

MeterScope::MeterScope(MemoryMeter* meter) noexcept : prev_(std::exchange(meter_slot(), meter)) {}

MeterScope::~MeterScope() { meter_slot() = prev_; }

}  // namespace vel::rt
