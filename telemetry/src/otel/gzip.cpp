#include "otel/gzip.hpp"

#include <zlib.h>

#include <limits>

namespace vel::otel::sdk {

Result<std::string> gzip(std::string_view data) {
  constexpr std::size_t kLargest = std::numeric_limits<uInt>::max() / 2;  // its bound fits a uInt too
  if (data.size() > kLargest) return Error("request body too large to compress");
  z_stream zs{};
  // 15 window bits, plus 16 for the gzip header and trailer instead of zlib's.
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return Error("cannot start gzip compression");
  std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  // The bound fits the whole output, so one call finishes the stream.
  int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) return Error("gzip compression failed");
  return out;
}

}  // namespace vel::otel::sdk
