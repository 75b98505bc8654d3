#include "library_scan/zqv_path.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <string>

namespace vel::service::library_scan {
namespace {

// True when every character of `s` has the Unicode White_Space property (so also when empty).
bool only_white_space(std::string_view s) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(s.data());
  const auto n = static_cast<std::int32_t>(s.size());
  std::int32_t i = 0;
  while (i < n) {
    UChar32 c;
    U8_NEXT(b, i, n, c);
    if (c < 0 || !u_isUWhiteSpace(c)) return false;
  }
  return true;
}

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
  if (only_white_space(p)) return Error("zqv 内部路径为空");
  if (p.front() == '/' || p.front() == '\\') return Error("zqv 内部路径必须是相对路径: " + std::string(p));
  if (p.find(':') != std::string_view::npos) return Error("zqv 内部路径禁止包含盘符/URL: " + std::string(p));
  if (has_parent_component(p)) return Error("zqv 内部路径禁止包含 .. : " + std::string(p));
  return ok();
}

}  // namespace vel::service::library_scan
