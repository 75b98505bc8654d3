// OTLP/HTTP transport: posts protobuf request bodies to one URL with libcurl.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/result.hpp"

namespace vel::otel::sdk {

// The per-request time-out of every export.
inline constexpr std::chrono::milliseconds kExportTimeout{10000};

// One exporter endpoint.  `post` blocks the calling (background) thread for at most its
// time-out.  TLS peers are verified against the system's trust store; an answer outside 2xx is
// an error.  Nothing is ever written to standard output or standard error.
// Thread safety: `post` may be called from any thread; calls are serialised.
class HttpExporter {
 public:
  // Fails when libcurl cannot take `url` as a URL (for example an empty host or no scheme).
  static Result<std::shared_ptr<HttpExporter>> create(std::string url,
                                                       std::map<std::string, std::string> headers,
                                                       std::string signal);
  ~HttpExporter();

  // Posts `body` with content type "application/x-protobuf".  A failure is reported to the log
  // (target "opentelemetry_sdk", at most once per 30 s per exporter) and returned.
  Status post(const std::string& body, std::chrono::milliseconds timeout = kExportTimeout);
  const std::string& url() const { return url_; }

 private:
  HttpExporter(std::string url, std::map<std::string, std::string> headers, std::string signal);
  std::string url_;
  std::map<std::string, std::string> headers_;
  std::string signal_;
  std::mutex mu_;
  void* curl_ = nullptr;  // CURL*, reused for keep-alive
  std::chrono::steady_clock::time_point last_warning_{};
  bool warned_ = false;
};

}  // namespace vel::otel::sdk
