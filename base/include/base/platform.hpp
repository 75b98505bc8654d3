// The Linux platform layer.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace vel::platform {

// An input/output error of the operating system, held as its errno value.
struct IoError {
  int code = 0;

  // The errno of the failed call that just returned.
  static IoError last();
  // The kind of the error ("NotFound", "PermissionDenied", "StorageFull", ... "Uncategorized").
  std::string_view kind() const;
  // The system's message followed by " (os error N)".
  std::string display() const;
  // Kind, code and message: Os { code: 2, kind: NotFound, message: "No such file or directory" }.
  std::string debug() const;
  friend bool operator==(const IoError&, const IoError&) = default;
};

// Path of the running executable, from /proc/self/exe.
Result<std::filesystem::path> current_exe();
// Directory of a path ("current_exe 没有 parent dir"-style errors are the caller's to word).
std::optional<std::filesystem::path> parent_dir(const std::filesystem::path& p);
unsigned long process_id();
// An environment variable as UTF-8 text; unset, or not valid UTF-8, gives nullopt.
std::optional<std::string> env_var(const char* name);

}  // namespace vel::platform
