// gzip compression of export request bodies (zlib's deflate with the gzip wrapper, RFC 1952).
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace vel::otel::sdk {

// `data` as one gzip member at zlib's default level.  Fails only when zlib cannot get memory or
// the data is larger than one zlib call takes here (2 GiB).
Result<std::string> gzip(std::string_view data);

}  // namespace vel::otel::sdk
