// The HTTP server on a loopback port, for tests that speak to it over sockets.  The client side
// is blocking sockets that give up reading after ten seconds, so a connection left open fails
// the test, not hangs it.
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <memory>
#include <string>

#include "echo_handler.hpp"
#include "mcp/http_router.hpp"
#include "mcp/http_server.hpp"

namespace vel::mcp::testing {

class HttpServerFixture : public ::testing::Test {
 protected:
  using tcp = boost::asio::ip::tcp;
  using Response = boost::beast::http::response<boost::beast::http::string_body>;

  void SetUp() override {
    runtime.start();
    acceptor.open(tcp::v4());
    acceptor.bind(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    acceptor.listen();
    port = acceptor.local_endpoint().port();
    auto router = std::make_shared<HttpRouter>(served(), settings(), port);
    server = rt::spawn(runtime.executor(), [](tcp::acceptor& a, std::shared_ptr<HttpRouter> r) -> rt::Task<void> {
      co_await serve_http(a, std::move(r));
    }(acceptor, std::move(router)));
  }
  virtual HttpSettings settings() const { return HttpSettings{}; }
  virtual HandlerPtr served() const { return std::make_shared<const EchoHandler>(); }
  void TearDown() override {
    server.cancel();
    EXPECT_TRUE(server.wait_for(std::chrono::seconds(5)));
  }

  // A connection to the server; with `receive_buffer`, its receive buffer set to that many bytes
  // before the connect, so that the kernel takes little of an answer for it.
  tcp::socket connect(int receive_buffer = 0) {
    tcp::socket s(client_ctx);
    s.open(tcp::v4());
    if (receive_buffer) s.set_option(boost::asio::socket_base::receive_buffer_size(receive_buffer));
    s.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    timeval tv{10, 0};
    ::setsockopt(s.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return s;
  }
  std::string get() const { return "GET /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n"; }
  // A POST of `body` to the endpoint, with `extra` header lines.
  std::string post_text(const std::string& body, const std::string& extra = "") const {
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nContent-Type: application/json\r\nAccept: application/json, text/event-stream\r\n" + extra +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }
  // A client connection with its read buffer and, once opened, the header line of its session.
  struct Client {
    tcp::socket socket;
    boost::beast::flat_buffer buf;
    std::string session;
  };
  Client client(int receive_buffer = 0) { return Client{connect(receive_buffer), {}, {}}; }
  // Opens a session for `c`; false when it was refused.
  bool open_session(Client& c) {
    const std::string init = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":)"
                             R"("2025-11-25","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})";
    boost::asio::write(c.socket, boost::asio::buffer(post_text(init)));
    Response res = read_reply(c);
    if (res.result_int() != 200) return false;
    c.session = "Mcp-Session-Id: " + std::string(res["Mcp-Session-Id"]) + "\r\nMCP-Protocol-Version: 2025-11-25\r\n";
    return true;
  }
  // Sends `body` in the client's session.
  void send(Client& c, const std::string& body) { boost::asio::write(c.socket, boost::asio::buffer(post_text(body, c.session))); }
  // The next reply to `c` (status 0 when none came whole).
  static Response read_reply(Client& c) {
    namespace http = boost::beast::http;
    http::response_parser<http::string_body> parser;
    parser.body_limit(boost::none);
    boost::system::error_code ec;
    http::read(c.socket, c.buf, parser, ec);
    if (ec) return Response{};
    return parser.release();
  }
  // True when the server has closed the connection (end of stream or reset, not the time-out).
  static bool closed_by_server(tcp::socket& s) {
    char c;
    ssize_t n = ::recv(s.native_handle(), &c, 1, 0);  // asio's own read would wait past SO_RCVTIMEO
    return n == 0 || (n < 0 && errno == ECONNRESET);
  }
  // Everything the server sends until it closes the connection.
  static std::string read_all(tcp::socket& s) {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::recv(s.native_handle(), buf, sizeof buf, 0)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }

  rt::Runtime runtime{2};
  tcp::acceptor acceptor{runtime.context()};
  std::uint16_t port = 0;
  rt::TaskHandle server;
  boost::asio::io_context client_ctx;
};

}  // namespace vel::mcp::testing
