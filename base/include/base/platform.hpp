// The Linux platform layer.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace vel::platform {

// Path of the running executable, from /proc/self/exe.
Result<std::filesystem::path> current_exe();
// Directory of a path ("current_exe 没有 parent dir"-style errors are the caller's to word).
std::optional<std::filesystem::path> parent_dir(const std::filesystem::path& p);
unsigned long process_id();
// An environment variable as UTF-8 text; unset, or not valid UTF-8, gives nullopt.
std::optional<std::string> env_var(const char* name);
bool is_valid_utf8(std::string_view s);

}  // namespace vel::platform
