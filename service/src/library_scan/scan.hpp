// The system library scan: at start-up every package in "lib" beside the executable becomes a
// library row and HMI widget rows of the catalogue.
//
// A bad package never stops the scan: it is logged, counted as failed, and the walk goes on.  The
// scan fails only when it cannot find the executable's directory or cannot list a directory that
// exists.  It runs once; a package added later is registered at the next start.
#pragma once

#include <cstdint>
#include <filesystem>

#include "base/result.hpp"
#include "base/runtime.hpp"
#include "library_scan/package.hpp"
#include "services/database/interface.hpp"

namespace vel::db {
class Pool;
}

namespace vel::service::library_scan {

// The counters of one walk.  Every package counts once, in `ok` or in `failed`; so do entries that
// the listing failed to deliver (in `failed`).
struct ScanCounts {
  std::uint64_t found = 0;   // entries whose name carries the package extension
  std::uint64_t ok = 0;      // packages whose library row and every HMI export were written
  std::uint64_t failed = 0;  // entries that failed at any step
  friend bool operator==(const ScanCounts&, const ScanCounts&) = default;
};

// The executable's directory joined with "lib"; nothing checks that it exists.
std::filesystem::path default_lib_dir_from_exe(const std::filesystem::path& exe_dir);

// Finds the library directory beside the running executable and scans it with
// scan_zqv_dir_and_upsert.  Errors: "无法获取 current_exe" (over the system error),
// "current_exe 没有 parent dir", or what the walk returns.  `connection` is borrowed for the call.
rt::Task<Status> scan_system_lib_dir_once(db::Pool& connection);

// Walks `lib_dir` once and registers each package in it.  A missing directory is logged as a
// warning and is a success; a directory that cannot be listed fails with
// "无法读取系统库目录: " followed by the directory.  Entries are handled in ascending byte order
// of their names, so which of two packages of the same library is written last does not depend on
// the file system; subdirectories are not entered.  `counts`, when given, receives the counters.
rt::Task<Status> scan_zqv_dir_and_upsert(db::Pool& connection, std::filesystem::path lib_dir,
                                         ReadLimits limits = {}, ScanCounts* counts = nullptr);

}  // namespace vel::service::library_scan

namespace vel::service {

// The scan that start-up awaits once, over the catalogue's connection (held for the call).
rt::Task<Status> scan_system_lib_dir_once(ConnectionHandle connection);

}  // namespace vel::service
