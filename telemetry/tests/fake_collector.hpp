// An in-process OTLP/HTTP collector for tests: listens on 127.0.0.1 (a free port), over plain HTTP
// or HTTPS (OpenSSL, optionally asking for a client certificate), records every request and
// answers with a chosen status, at once or when the test lets it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vel::telemetry::testing {

struct HttpRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;            // as received
  std::string client_subject;  // HTTPS: the subject of the client's certificate, if it gave one
};

// The body as it was before compression: gunzipped when the request came with
// "Content-Encoding: gzip".  Throws std::runtime_error when such a body is not one whole gzip member.
std::string decoded_body(const HttpRequest& r);

// The PEM files of an HTTPS collector.
struct TlsFiles {
  std::string certificate;  // the server's certificate
  std::string key;          // its private key
  std::string client_ca;    // when set, a client certificate that this file's certificates verify is required
};

// Thread safety: all members may be called from any thread.
class FakeCollector {
 public:
  explicit FakeCollector(int status = 200);
  explicit FakeCollector(TlsFiles tls, int status = 200);
  ~FakeCollector();
  FakeCollector(const FakeCollector&) = delete;
  FakeCollector& operator=(const FakeCollector&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" (https with TLS files) followed by `path`.
  std::string url(const std::string& path = "/api/default") const;
  void set_status(int status);
  // While held, requests are recorded but not answered (until released or closed).
  void hold_answers(bool hold);
  std::vector<HttpRequest> requests() const;
  std::vector<HttpRequest> requests_to(const std::string& path) const;
  // Waits until `pred` holds for the requests received so far; false after the time-out.
  bool wait_until(const std::function<bool(const std::vector<HttpRequest>&)>& pred,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Stops listening and closes every connection.
  void close();

 private:
  void start();
  void accept_loop();
  void serve(int fd);
  void* tls_ = nullptr;  // SSL_CTX*, for HTTPS
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<HttpRequest> requests_;
  std::vector<int> conns_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
  int status_;
  bool hold_ = false;
  bool closed_ = false;
};

}  // namespace vel::telemetry::testing
