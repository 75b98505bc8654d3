#include "library_scan/scan.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/platform.hpp"
#include "base/text.hpp"
#include "json/print.hpp"
#include "library_scan/read_ahead.hpp"
#include "library_scan/upsert.hpp"

namespace vel::service::library_scan {
namespace {

// True when the name's extension (the text after its last dot, where a name whose only dot is
// its first character has none) is "zqv" in any ASCII case.
bool has_package_extension(std::string_view name) {
  if (name == "." || name == "..") return false;
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string_view ext = name.substr(dot + 1);
  if (ext.size() != 3) return false;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  return lower(ext[0]) == 'z' && lower(ext[1]) == 'q' && lower(ext[2]) == 'v';
}

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

log::Field text(const char* name, std::string value) { return log::Field(name, log::Value(std::move(value))); }

// The debug form of a path: its text quoted with escapes.
std::string debug_path(const std::filesystem::path& p) {
  std::string out;
  vel::text::append_debug_quoted(out, display_path(p));
  return out;
}

}  // namespace

std::filesystem::path default_lib_dir_from_exe(const std::filesystem::path& exe_dir) { return exe_dir / "lib"; }

rt::Task<Status> scan_system_lib_dir_once(db::Pool& connection) {
  log::ScopedSpan span(log::Level::Info, k_target, "scan_system_lib_dir_once");
  auto exe = platform::current_exe();
  if (!exe) co_return std::move(exe).error().context("无法获取 current_exe");
  auto parent = platform::parent_dir(*exe);
  if (!parent) co_return Error("current_exe 没有 parent dir");
  co_return co_await scan_zqv_dir_and_upsert(connection, default_lib_dir_from_exe(*parent));
}

rt::Task<Status> scan_zqv_dir_and_upsert(db::Pool& connection, std::filesystem::path lib_dir,
                                         ReadLimits limits, ScanCounts* counts) {
  log::ScopedSpan span(log::Level::Info, k_target, "scan_zqv_dir_and_upsert",
                       {text("lib_dir", debug_path(lib_dir))});
  const std::string shown = display_path(lib_dir);

  struct stat st {};
  if (::stat(lib_dir.c_str(), &st) != 0) {
    log::warn(k_target, "系统库目录不存在，跳过扫描", {text("lib_dir", shown)});
    co_return ok();
  }
  log::info(k_target, "开始扫描系统库目录", {text("lib_dir", shown)});

  ScanCounts c;
  CatalogueSession catalogue(connection);
  std::unique_ptr<DIR, DirCloser> dir(::opendir(lib_dir.c_str()));
  if (!dir) {
    int err = errno;
    co_return Error("无法读取系统库目录: " + shown, {std::strerror(err)});
  }

  // The whole listing first, then the packages in name order.  A listing that breaks off counts
  // as one failed entry; the names read before it are still scanned.
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    dirent* e = ::readdir(dir.get());
    if (!e) {
      if (errno != 0) {
        c.failed += 1;
        log::warn(k_target, "读取目录项失败", {text("error", std::strerror(errno))});
      }
      break;
    }
    names.emplace_back(e->d_name);
  }
  dir.reset();
  std::sort(names.begin(), names.end());

  std::vector<std::filesystem::path> packages;
  for (const auto& name : names)
    if (has_package_extension(name)) packages.push_back(lib_dir / name);
  c.found = packages.size();

  // The packages are read on a thread of their own while the catalogue takes the rows.
  ReadAhead ahead(packages, limits);
  for (const auto& path : packages) {
    const std::string path_text = display_path(path);

    auto library = ahead.next_package();
    if (!library) {
      c.failed += 1;
      log::warn(k_target, "解析 .zqv 失败", {text("path", path_text), text("error", library.error().text())});
      continue;
    }
    Status written = co_await upsert_library_record(catalogue, *library);
    if (!written) {
      c.failed += 1;
      log::warn(k_target, "写入 tamro_library 失败", {text("path", path_text), text("error", written.error().text())});
      continue;
    }
    Status exports = co_await upsert_hmi_exports(catalogue, *library, [&ahead] { return ahead.next_export(); });
    if (!exports) {
      c.failed += 1;
      log::warn(k_target, "写入 HMI 导出失败", {text("path", path_text), text("error", exports.error().text())});
      continue;
    }
    c.ok += 1;
  }

  if (Status committed = catalogue.commit(); !committed)
    log::warn(k_target, "系统库目录扫描写入提交失败", {text("error", committed.error().text())});
  log::info(k_target, "系统库目录扫描完成",
            {text("lib_dir", shown), {"found", c.found}, {"ok", c.ok}, {"failed", c.failed}});
  if (counts) *counts = c;
  co_return ok();
}

}  // namespace vel::service::library_scan

namespace vel::service {

// Start-up's entry to the scan: the connection is the database service's shared pool, kept alive
// by the handle for the length of the scan.
rt::Task<Status> scan_system_lib_dir_once(ConnectionHandle connection) {
  if (!connection) co_return Error("Database connection not available");
  Status result = co_await library_scan::scan_system_lib_dir_once(*connection);
  co_return result;
}

}  // namespace vel::service
