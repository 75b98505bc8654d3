// Fatal failures.
//
// `fatal(msg)` writes the message to standard error and ends the task in which it occurs: on the
// entry thread outside any task, or in the entry task, the process exits with status 101; inside
// any other runtime task only that task ends (it completes as Failed with the message).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vel {

// Thrown to unwind a non-entry task; caught by the runtime's task wrapper.
class TaskAbort : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fatal(std::string_view msg);

// Marks the calling thread as the entry thread (main calls it first).
void mark_entry_thread();

}  // namespace vel
