// The check of a package-internal path (an entry name) before it is looked up.
#pragma once

#include <string_view>

#include "base/result.hpp"

namespace vel::service::library_scan {

// Success when `p` is a plain relative entry name.  Fails, with the first matching message, when
// it is empty or only white space ("zqv 内部路径为空"), starts with "/" or "\" ("zqv 内部路径必须是
// 相对路径: "), holds a colon ("zqv 内部路径禁止包含盘符/URL: ") or has a component ".." between "/"
// or "\" separators ("zqv 内部路径禁止包含 .. : "); all but the first are followed by `p` as given.
// The errors have no cause behind them.
Status ensure_relative_zqv_path(std::string_view p);

}  // namespace vel::service::library_scan
