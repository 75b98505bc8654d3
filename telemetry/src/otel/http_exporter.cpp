/*
 * Sends encoded telemetry to a collector over HTTP, one blocking request at a time. `create`
 * checks the URL and makes the libcurl handle, which `post` then reuses so that connections can
 * stay open. One mutex covers the handle and the warning state for the whole of a request.
 * Failures inside `post` pass through `report`, which limits the log output but returns each error
 * to the caller.
 */
#include "otel/http_exporter.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "base/log.hpp"
#include "otel/gzip.hpp"

namespace vel::otel::sdk {

namespace {

constexpr std::string_view kTarget = "opentelemetry_sdk::exporter";
constexpr auto kWarningInterval = std::chrono::seconds(30);

void global_init() {
  static std::once_flag once;
  // Concurrent first calls wait here until the initialisation is done, so no caller goes on to use
  // libcurl before it.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Discards the response body: libcurl would otherwise write it to standard output.
std::size_t discard(char*, std::size_t size, std::size_t n, void*) { return size * n; }

}  // namespace

Result<std::shared_ptr<HttpExporter>> HttpExporter::create(std::string url, ExporterSettings settings,
                                                          std::string signal) {
  global_init();
  CURLU* u = curl_url();
  if (!u) return Error("cannot create an HTTP client");
  // With flags 0 libcurl does not guess a scheme, so a URL without one is refused. This handle
  // serves only for the check; the text of the URL is what is kept.
  CURLUcode rc = curl_url_set(u, CURLUPART_URL, url.c_str(), 0);
  curl_url_cleanup(u);
  if (rc != CURLUE_OK)
    return Error("invalid collector URL \"" + url + "\": " + curl_url_strerror(rc));
  // The constructor is private, which rules out make_shared.
  std::shared_ptr<HttpExporter> e(new HttpExporter(std::move(url), std::move(settings), std::move(signal)));
  if (!e->curl_) return Error("cannot create an HTTP client");
  return e;
}

HttpExporter::HttpExporter(std::string url, ExporterSettings settings, std::string signal)
    : url_(std::move(url)), settings_(std::move(settings)), signal_(std::move(signal)) {
  curl_ = curl_easy_init();
}

HttpExporter::~HttpExporter() {
  if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

Status HttpExporter::post(const std::string& body, std::chrono::milliseconds limit) {
  std::lock_guard lk(mu_);
  std::string packed;
  if (settings_.gzip) {
    auto z = gzip(body);
    if (!z) return report(z.error().text());
    packed = std::move(*z);
  }
  // libcurl does not copy the post data, so this refers to a string that lives until the request
  // is over.
  const std::string& sent = settings_.gzip ? packed : body;
  CURL* c = static_cast<CURL*>(curl_);
  // Clears the options of the last request but keeps open connections, so every option has to be
  // set again below.
  curl_easy_reset(c);
  curl_slist* hdrs = curl_slist_append(nullptr, "Content-Type: application/x-protobuf");
  if (settings_.gzip) hdrs = curl_slist_append(hdrs, "Content-Encoding: gzip");
  // "Name;" is libcurl's form of a header with an empty value ("Name:" would remove it).
  for (const auto& [k, v] : settings_.headers)
    hdrs = curl_slist_append(hdrs, (v.empty() ? k + ";" : k + ": " + v).c_str());
  // libcurl adds "Expect: 100-continue" for larger bodies; the exporters send no extra header.
  hdrs = curl_slist_append(hdrs, "Expect:");
  // libcurl takes 0 as no time limit, so a used-up `limit` becomes 1 ms. A limit of 5000 with a
  // setting of 10000 gives 5000.
  long ms = std::max<long>(1, static_cast<long>(std::min(limit, settings_.timeout).count()));
  curl_easy_setopt(c, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, sent.data());
  // Protobuf bodies can contain zero bytes, so the size must be given and not measured as a C
  // string.
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sent.size()));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, hdrs);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, ms);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, ms);
  // Keeps libcurl from using signals for time-outs, which is unsuitable in a process with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.ca_file.empty()) {
    // The file's certificates alone: the built-in certificate folder would add the system's.
    curl_easy_setopt(c, CURLOPT_CAINFO, settings_.ca_file.c_str());
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }
  if (!settings_.client_certificate.empty())
    curl_easy_setopt(c, CURLOPT_SSLCERT, settings_.client_certificate.c_str());
  if (!settings_.client_key.empty()) curl_easy_setopt(c, CURLOPT_SSLKEY, settings_.client_key.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &discard);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 1L);
  CURLcode rc = curl_easy_perform(c);
  long status = 0;
  if (rc == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // The handle refers to the list during the transfer, so it is freed only afterwards, on success
  // and failure alike.
  curl_slist_free_all(hdrs);

  if (rc != CURLE_OK) return report(curl_easy_strerror(rc));
  if (status < 200 || status > 299) return report("HTTP status " + std::to_string(status));
  // Makes the next failure after a success log at once.
  warned_ = false;
  return ok();
}

// Called with `mu_` held, which guards `warned_` and `last_warning_`. With unbroken failures every
// 10 s, those at 0 and 30 s are logged and those at 10 and 20 s are only returned.
Status HttpExporter::report(std::string failure) {
  auto now = std::chrono::steady_clock::now();
  if (!warned_ || now - last_warning_ >= kWarningInterval) {
    warned_ = true;
    last_warning_ = now;
    log::warn(kTarget, "OTLP " + signal_ + " export failed: " + failure);
  }
  return Error("OTLP " + signal_ + " export failed: " + failure);
}

}  // namespace vel::otel::sdk
