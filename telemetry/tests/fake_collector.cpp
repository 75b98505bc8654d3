/*
 * Runs a small HTTP/1.1 server on the loopback address: an acceptor thread polls the listening
 * socket and starts one thread per connection, which reads requests in turn, records each and
 * answers with the current status and an empty body. The recorded requests, open descriptors,
 * status and the hold and closed flags are shared under mu_, and cv_ wakes both waiting tests and
 * held connections. close() only shuts sockets down so that blocked calls return; the thread that
 * uses a descriptor closes it.
 */
#include "fake_collector.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>

namespace vel::telemetry::testing {

std::string decoded_body(const HttpRequest& r) {
  auto it = r.headers.find("content-encoding");
  if (it == r.headers.end() || it->second != "gzip") return r.body;
  z_stream zs{};
  // 15 is zlib's largest window and the added 16 accepts gzip framing only, so a zlib or raw
  // deflate body fails in inflate.
  if (inflateInit2(&zs, 15 + 16) != Z_OK) throw std::runtime_error("inflateInit2");
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(r.body.data()));
  zs.avail_in = static_cast<uInt>(r.body.size());
  std::string out;
  char chunk[65536];
  int rc = Z_OK;
  // A cut-off body ends the loop too: with no input left, inflate returns Z_BUF_ERROR. A text of
  // 150000 bytes takes three passes, of 65536, 65536 and 18928 bytes.
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - zs.avail_out);
  }
  // Input left over after the end of the stream counts as failure, so a second member appended to
  // the first is refused.
  bool whole = rc == Z_STREAM_END && zs.avail_in == 0;
  inflateEnd(&zs);
  if (!whole) throw std::runtime_error("not one whole gzip member");
  return out;
}

FakeCollector::FakeCollector(int status) : status_(status) { start(); }

FakeCollector::FakeCollector(TlsFiles tls, int status) : status_(status) {
  // A client that gives up on the handshake must not end the test with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, tls.certificate.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, tls.key.c_str(), SSL_FILETYPE_PEM) != 1)
    throw std::runtime_error("fake collector: cannot load the TLS certificate");
  if (!tls.client_ca.empty()) {
    if (SSL_CTX_load_verify_locations(ctx, tls.client_ca.c_str(), nullptr) != 1)
      throw std::runtime_error("fake collector: cannot load the client CA");
    // SSL_VERIFY_PEER alone would still let in a client that sends no certificate; the second flag
    // makes the handshake fail.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
  }
  // Set before start(), because the connection threads read tls_ without the lock.
  tls_ = ctx;
  start();
}

void FakeCollector::start() {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_fd_, 16) != 0)
    throw std::runtime_error("fake collector: cannot listen");
  // The kernel chose the port at bind, so it has to be read back, and that happens before the
  // acceptor thread exists.
  socklen_t len = sizeof a;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

FakeCollector::~FakeCollector() {
  // Without this the joins below could wait for ever on a held answer or an idle connection. Once
  // the acceptor has ended, nothing adds to threads_.
  close();
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> ts;
  {
    std::lock_guard lk(mu_);
    // Moved out so that the joins run without mu_: each connection thread takes mu_ as it ends and
    // would deadlock otherwise.
    ts.swap(threads_);
  }
  for (auto& t : ts) t.join();
  if (tls_) SSL_CTX_free(static_cast<SSL_CTX*>(tls_));
}

std::string FakeCollector::url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void FakeCollector::set_status(int status) {
  std::lock_guard lk(mu_);
  status_ = status;
}

void FakeCollector::hold_answers(bool hold) {
  std::lock_guard lk(mu_);
  hold_ = hold;
  cv_.notify_all();
}

std::vector<HttpRequest> FakeCollector::requests() const {
  std::lock_guard lk(mu_);
  return requests_;
}

std::vector<HttpRequest> FakeCollector::requests_to(const std::string& path) const {
  std::vector<HttpRequest> out;
  for (auto& r : requests())
    if (r.path == path) out.push_back(r);
  return out;
}

bool FakeCollector::wait_until(const std::function<bool(const std::vector<HttpRequest>&)>& pred,
                               std::chrono::milliseconds timeout) const {
  std::unique_lock lk(mu_);
  // pred runs with mu_ held, so it must look at its argument and not call requests() or another
  // locking member. It is tested once before any waiting, so earlier requests count.
  return cv_.wait_for(lk, timeout, [&] { return pred(requests_); });
}

void FakeCollector::close() {
  std::lock_guard lk(mu_);
  if (closed_) return;
  closed_ = true;
  ::shutdown(listen_fd_, SHUT_RDWR);
  // Shutdown keeps the descriptor number taken until its own thread closes it, so the number
  // cannot pass to another socket in between.
  for (int fd : conns_) ::shutdown(fd, SHUT_RDWR);
  cv_.notify_all();
}

void FakeCollector::accept_loop() {
  for (;;) {
    pollfd p{listen_fd_, POLLIN, 0};
    // The 100 ms limit bounds how long a close() can go unnoticed when the poll reports no event.
    int r = ::poll(&p, 1, 100);
    {
      std::lock_guard lk(mu_);
      if (closed_) break;
    }
    if (r <= 0) continue;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lk(mu_);
    // close() may have run since the check above; it did not find this descriptor in conns_, so no
    // one else would shut it down.
    if (closed_) {
      ::close(fd);
      break;
    }
    conns_.push_back(fd);
    threads_.emplace_back([this, fd] { serve(fd); });
  }
  ::close(listen_fd_);
}

void FakeCollector::serve(int fd) {
  // Outlives a single request: bytes read past one body are the start of the next request on the
  // same connection.
  std::string buf;
  char chunk[65536];
  SSL* ssl = nullptr;
  std::string subject;
  if (tls_) {
    ssl = SSL_new(static_cast<SSL_CTX*>(tls_));
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) goto done;
    if (X509* peer = SSL_get1_peer_certificate(ssl)) {
      char line[512];
      X509_NAME_oneline(X509_get_subject_name(peer), line, sizeof line);
      subject = line;
      X509_free(peer);
    }
  }
  for (;;) {
    auto fill = [&]() {
      int n = ssl ? SSL_read(ssl, chunk, sizeof chunk) : static_cast<int>(::recv(fd, chunk, sizeof chunk, 0));
      if (n <= 0) return false;
      buf.append(chunk, static_cast<std::size_t>(n));
      return true;
    };
    std::size_t end;
    while ((end = buf.find("\r\n\r\n")) == std::string::npos)
      if (!fill()) goto done;
    {
      HttpRequest req;
      std::string head = buf.substr(0, end);
      buf.erase(0, end + 4);
      std::size_t line_end = head.find("\r\n");
      std::string first = head.substr(0, line_end);
      // For "POST /v1/logs HTTP/1.1" the spaces are at 4 and 13, so the path is the 8 characters
      // from 5.
      auto sp1 = first.find(' '), sp2 = first.rfind(' ');
      req.method = first.substr(0, sp1);
      req.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
      std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
      while (pos < head.size()) {
        std::size_t e = head.find("\r\n", pos);
        if (e == std::string::npos) e = head.size();
        std::string line = head.substr(pos, e - pos);
        pos = e + 2;
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        // Names are lower-cased first, so the lookups below match any spelling; a repeated header
        // keeps its last value.
        req.headers[name] = value;
      }
      std::size_t length = 0;
      if (auto it = req.headers.find("content-length"); it != req.headers.end())
        length = std::stoul(it->second);
      while (buf.size() < length)
        if (!fill()) goto done;
      req.body = buf.substr(0, length);
      req.client_subject = subject;
      buf.erase(0, length);
      int status;
      {
        std::unique_lock lk(mu_);
        // Recorded before the hold, so a test can wait for a request to arrive while its answer is
        // still held back.
        requests_.push_back(std::move(req));
        cv_.notify_all();
        cv_.wait(lk, [&] { return !hold_ || closed_; });
        if (closed_) goto done;
        // Read after the hold ends, so a set_status() made meanwhile applies to the held request.
        status = status_;
      }
      std::string resp = "HTTP/1.1 " + std::to_string(status) +
                         (status == 200 ? " OK" : " Error") +
                         "\r\nContent-Type: application/x-protobuf\r\nContent-Length: 0\r\n\r\n";
      // MSG_NOSIGNAL turns a write to a closed peer into an error return; the plain HTTP
      // constructor does not ignore SIGPIPE.
      bool sent = ssl ? SSL_write(ssl, resp.data(), static_cast<int>(resp.size())) > 0
                      : ::send(fd, resp.data(), resp.size(), MSG_NOSIGNAL) >= 0;
      if (!sent) goto done;
    }
  }
done:
  if (ssl) SSL_free(ssl);
  std::lock_guard lk(mu_);
  // Removal and closing share one lock, so close() cannot shut down a number that the kernel has
  // already given to another socket.
  conns_.erase(std::remove(conns_.begin(), conns_.end(), fd), conns_.end());
  ::close(fd);
}

}  // namespace vel::telemetry::testing
