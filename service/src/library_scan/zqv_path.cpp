#include "library_scan/zqv_path.hpp"

#include <string>

#include "base/text.hpp"

namespace vel::service::library_scan {
namespace {

bool has_parent_component(std::string_view p) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '/' || p[i] == '\\') {
      if (p.substr(start, i - start) == "..") return true;
      start = i + 1;
    }
  }
  return false;
}

}  // namespace

Status ensure_relative_zqv_path(std::string_view p) {
  if (text::only_white_space(p)) return Error("zqv 内部路径为空");
  if (p.front() == '/' || p.front() == '\\') return Error("zqv 内部路径必须是相对路径: " + std::string(p));
  if (p.find(':') != std::string_view::npos) return Error("zqv 内部路径禁止包含盘符/URL: " + std::string(p));
  if (has_parent_component(p)) return Error("zqv 内部路径禁止包含 .. : " + std::string(p));
  return ok();
}

}  // namespace vel::service::library_scan
