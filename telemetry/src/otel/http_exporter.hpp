// OTLP/HTTP transport: posts protobuf request bodies to one URL with libcurl.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "base/result.hpp"
#include "otel/settings.hpp"

namespace vel::otel::sdk {

// One exporter endpoint.  `post` blocks the calling (background) thread for at most its
// time-out.  TLS peers are verified against the settings' CA file alone, else the system's trust
// store; an answer outside 2xx is an error.  Nothing is ever written to standard output or
// standard error, and the headers (credentials) are never logged.
// Thread safety: `post` may be called from any thread; calls are serialised.
class HttpExporter {
 public:
  // Fails when libcurl cannot take `url` as a URL (for example an empty host or no scheme).
  static Result<std::shared_ptr<HttpExporter>> create(std::string url, ExporterSettings settings,
                                                       std::string signal);
  ~HttpExporter();

  // Posts `body` with content type "application/x-protobuf", gzip-compressed when the settings
  // say so, within the settings' time-out or `limit`, whichever is shorter.  A failure is reported
  // to the log (target "opentelemetry_sdk::exporter", at most once per 30 s per exporter) and
  // returned.
  Status post(const std::string& body, std::chrono::milliseconds limit = kLongestTimeout);
  const std::string& url() const { return url_; }
  const ExporterSettings& settings() const { return settings_; }

 private:
  HttpExporter(std::string url, ExporterSettings settings, std::string signal);
  Status report(std::string failure);
  std::string url_;
  ExporterSettings settings_;
  std::string signal_;
  std::mutex mu_;
  void* curl_ = nullptr;  // CURL*, reused for keep-alive
  std::chrono::steady_clock::time_point last_warning_{};
  bool warned_ = false;
};

}  // namespace vel::otel::sdk
