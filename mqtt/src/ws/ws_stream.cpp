// The WebSocket byte-stream adapter on Boost.Beast.
#include "mqtt/ws_stream.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <vector>

#include "base/loopback_gate.hpp"

namespace vel::mqtt {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr auto kAwait = asio::as_tuple(asio::use_awaitable);
// Upgrade requests are small; anything larger is refused before it is buffered.
constexpr std::size_t kMaxUpgradeRequest = 16 * 1024;
constexpr std::size_t kReadChunk = 64 * 1024;

// Errors of Beast's WebSocket layer (bad frames, a refused upgrade); anything else is the
// connection's.  A close frame from the peer ends the stream like a closed connection.
WsFailure failure_of(const boost::system::error_code& ec) {
  if (ec == websocket::error::closed) return WsFailure::Transport;
  return ec.category() == websocket::make_error_code(websocket::error::closed).category() ? WsFailure::WebSocket
                                                                                          : WsFailure::Transport;
}

std::string endpoint_text(const tcp::socket& s) {
  boost::system::error_code ec;
  auto ep = s.remote_endpoint(ec);
  if (ec) return {};
  return ep.address().to_string() + ":" + std::to_string(ep.port());
}

// Every value of the header `field`, one per header line.
std::vector<std::string_view> header_values(const http::request<http::empty_body>& req, http::field field) {
  std::vector<std::string_view> out;
  for (auto [it, end] = req.equal_range(field); it != end; ++it)
    out.emplace_back(it->value().data(), it->value().size());
  return out;
}

// The comma-separated tokens of a header value, trimmed.
bool offers_token(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    auto comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    if (item == token) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

struct WsStream::Impl {
  explicit Impl(tcp::socket s) : peer(endpoint_text(s)), ws(std::move(s)) {}
  std::string peer;
  websocket::stream<tcp::socket> ws;
  beast::flat_buffer rbuf;
  WsFailure last_failure = WsFailure::Transport;

  void configure(bool client) {
    ws.binary(true);
    ws.auto_fragment(false);
    // Packet sizes are the decoder's to limit; one message may carry a long packet stream.
    ws.read_message_max(0);
    if (client) ws.write_buffer_bytes(64 * 1024);
  }
};

WsStream::WsStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WsStream::~WsStream() = default;

const std::string& WsStream::peer() const { return impl_->peer; }
WsFailure WsStream::last_failure() const { return impl_->last_failure; }

rt::Task<Result<std::unique_ptr<WsStream>>> WsStream::accept(tcp::socket socket,
                                                              std::chrono::steady_clock::duration timeout) {
  auto ws = server(std::move(socket));
  Status upgraded = co_await ws->upgrade(timeout);
  if (!upgraded) co_return std::move(upgraded).error();
  co_return std::move(ws);
}

std::unique_ptr<WsStream> WsStream::server(tcp::socket socket) {
  return std::make_unique<WsStream>(std::make_unique<Impl>(std::move(socket)));
}

rt::Task<Status> WsStream::upgrade(std::chrono::steady_clock::duration timeout) {
  Impl* impl = impl_.get();
  auto& sock = impl->ws.next_layer();
  // The guard closes the socket when the upgrade takes too long; it is cancelled (and its
  // handler sees operation_aborted) when this coroutine ends either way.
  asio::steady_timer guard(sock.get_executor());
  auto finished = std::make_shared<bool>(false);
  struct Finish {
    std::shared_ptr<bool> f;
    ~Finish() { *f = true; }
  } finish{finished};
  if (timeout > std::chrono::steady_clock::duration::zero()) {
    guard.expires_after(timeout);
    guard.async_wait([&sock, finished](boost::system::error_code ec) {
      if (!ec && !*finished) {
        boost::system::error_code ignored;
        sock.close(ignored);
      }
    });
  }
  beast::flat_buffer buf;
  http::request_parser<http::empty_body> parser;
  parser.header_limit(kMaxUpgradeRequest);
  parser.body_limit(0);
  auto [ec, n] = co_await http::async_read(sock, buf, parser, kAwait);
  (void)n;
  if (ec) co_return Error("WebSocket upgrade request not read: " + ec.message());
  auto& req = parser.get();

  auto refuse = [&](http::status status, std::string why) -> rt::Task<Status> {
    http::response<http::string_body> res{status, req.version()};
    res.set(http::field::content_type, "text/plain");
    res.set(http::field::connection, "close");
    res.body() = why + "\n";
    res.prepare_payload();
    auto [wec, wn] = co_await http::async_write(sock, res, kAwait);
    (void)wec, (void)wn;
    boost::system::error_code ignored;
    sock.shutdown(tcp::socket::shutdown_both, ignored);
    sock.close(ignored);
    co_return Error("WebSocket upgrade refused: " + why);
  };

  if (!websocket::is_upgrade(req)) co_return co_await refuse(http::status::bad_request, "not a WebSocket upgrade");
  auto gate = net::check_loopback_request(header_values(req, http::field::host), header_values(req, http::field::origin));
  if (gate.kind == net::GateVerdict::Kind::ForeignHost)
    co_return co_await refuse(http::status::forbidden, "host not allowed");
  if (!gate.allowed()) co_return co_await refuse(http::status::forbidden, "origin not allowed");
  auto proto = req.find(http::field::sec_websocket_protocol);
  bool offered = proto != req.end();
  if (offered && !offers_token(std::string_view(proto->value().data(), proto->value().size()), "mqtt"))
    co_return co_await refuse(http::status::bad_request, "subprotocol mqtt not offered");

  impl->configure(false);
  impl->ws.set_option(websocket::stream_base::decorator([offered](websocket::response_type& res) {
    if (offered) res.set(http::field::sec_websocket_protocol, "mqtt");
  }));
  auto [aec] = co_await impl->ws.async_accept(req, kAwait);
  if (aec) co_return Error("WebSocket handshake failed: " + aec.message());
  guard.cancel();
  co_return ok();
}

rt::Task<Result<std::unique_ptr<WsStream>>> WsStream::connect(rt::Executor ex, std::string host, std::uint16_t port,
                                                               std::string path, WsFailure* failure) {
  auto failed = [failure](WsFailure f, std::string text) {
    if (failure) *failure = f;
    return Error(std::move(text));
  };
  tcp::resolver resolver(ex);
  auto [rec, results] = co_await resolver.async_resolve(host, std::to_string(port), kAwait);
  if (rec) co_return failed(WsFailure::Transport, "cannot resolve " + host + ": " + rec.message());
  tcp::socket sock(ex);
  auto [cec, ep] = co_await asio::async_connect(sock, results, kAwait);
  (void)ep;
  if (cec)
    co_return failed(WsFailure::Transport,
                     "cannot connect to " + host + ":" + std::to_string(port) + ": " + cec.message());
  sock.set_option(tcp::no_delay(true));
  auto impl = std::make_unique<Impl>(std::move(sock));
  impl->configure(true);
  impl->ws.set_option(websocket::stream_base::decorator(
      [](websocket::request_type& req) { req.set(http::field::sec_websocket_protocol, "mqtt"); }));
  websocket::response_type res;
  auto [hec] = co_await impl->ws.async_handshake(res, host + ":" + std::to_string(port), path, kAwait);
  if (hec) co_return failed(WsFailure::WebSocket, "WebSocket handshake failed: " + hec.message());
  co_return std::make_unique<WsStream>(std::move(impl));
}

rt::Task<Result<std::size_t>> WsStream::read_some(std::string& out) {
  auto& im = *impl_;
  auto [ec, n] = co_await im.ws.async_read_some(im.rbuf.prepare(kReadChunk), kAwait);
  if (n > 0) {
    im.rbuf.commit(n);
    auto data = im.rbuf.data();
    out.append(static_cast<const char*>(data.data()), data.size());
    im.rbuf.consume(data.size());
    co_return n;
  }
  if (ec) im.last_failure = failure_of(ec);
  if (ec == websocket::error::closed) co_return Error("connection closed by peer");
  if (ec) co_return Error("connection lost: " + ec.message());
  co_return std::size_t{0};
}

rt::Task<Status> WsStream::write(std::string_view bytes) {
  auto [ec, n] = co_await impl_->ws.async_write(asio::buffer(bytes.data(), bytes.size()), kAwait);
  (void)n;
  if (ec) {
    impl_->last_failure = failure_of(ec);
    co_return Error("write failed: " + ec.message());
  }
  co_return ok();
}

rt::Task<void> WsStream::close() {
  auto& im = *impl_;
  if (!im.ws.next_layer().is_open()) co_return;
  asio::steady_timer guard(im.ws.get_executor(), std::chrono::seconds(1));
  guard.async_wait([&im](boost::system::error_code ec) {
    if (!ec) {
      boost::system::error_code ignored;
      im.ws.next_layer().close(ignored);
    }
  });
  if (im.ws.is_open()) {
    auto [ec] = co_await im.ws.async_close(websocket::close_code::normal, kAwait);
    (void)ec;
  }
  guard.cancel();
  boost::system::error_code ignored;
  im.ws.next_layer().shutdown(tcp::socket::shutdown_both, ignored);
  im.ws.next_layer().close(ignored);
}

void WsStream::shutdown_now() {
  boost::system::error_code ignored;
  impl_->ws.next_layer().shutdown(tcp::socket::shutdown_both, ignored);
  impl_->ws.next_layer().close(ignored);
}

}  // namespace vel::mqtt
