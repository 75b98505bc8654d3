#include "base/fatal.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "base/log.hpp"

namespace vel {

namespace {
thread_local bool t_entry = false;
}

void mark_entry_thread() { t_entry = true; }

void fatal(std::string_view msg) {
  std::string line(msg);
  line += '\n';
  [[maybe_unused]] auto n = ::write(2, line.data(), line.size());
  const log::TaskSpanSlot* slot = log::current_task_slot();
  if (slot && !slot->entry_task) throw TaskAbort(std::string(msg));
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(101);
}

}  // namespace vel
