// An in-process OTLP/HTTP collector for tests: listens on 127.0.0.1 (a free port), records every
// request and answers with a chosen status.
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
  std::string body;
};

// Thread safety: all members may be called from any thread.
class FakeCollector {
 public:
  explicit FakeCollector(int status = 200);
  ~FakeCollector();
  FakeCollector(const FakeCollector&) = delete;
  FakeCollector& operator=(const FakeCollector&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string url(const std::string& path = "/api/default") const;
  void set_status(int status);
  std::vector<HttpRequest> requests() const;
  std::vector<HttpRequest> requests_to(const std::string& path) const;
  // Waits until `pred` holds for the requests received so far; false after the time-out.
  bool wait_until(const std::function<bool(const std::vector<HttpRequest>&)>& pred,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Stops listening and closes every connection.
  void close();

 private:
  void accept_loop();
  void serve(int fd);
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<HttpRequest> requests_;
  std::vector<int> conns_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
  int status_;
  bool closed_ = false;
};

}  // namespace vel::telemetry::testing
