// The WebSocket byte-stream adapter: the HTTP upgrade goes through Boost.Beast's HTTP and
// WebSocket handshake types; the frames are read and written here, straight on the socket, in the
// wire form of mqtt/ws_frame.hpp.
//
// A stream carries one byte stream, not messages, so a read takes every frame that has arrived in
// one socket read (up to `kReadChunk` bytes) and hands over all their payload at once: a reader
// that handles what one read gave before it writes answers many packets with one write.  Control
// frames are answered as they come (a ping with a pong, a close with a close).
#include "mqtt/ws_stream.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>
#include <vector>

#include "base/loopback_gate.hpp"
#include "base/text.hpp"
#include "mqtt/url.hpp"
#include "mqtt/ws_frame.hpp"
#include "mqtt/ws_handshake.hpp"

namespace vel::mqtt {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kAwait = asio::as_tuple(asio::use_awaitable);
// Upgrade requests are small; anything larger is refused before it is buffered.
constexpr std::size_t kMaxUpgradeRequest = 16 * 1024;
constexpr std::size_t kReadChunk = 64 * 1024;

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

// Whether the comma-separated list `list` holds `token`.
bool offers_token(std::string_view list, std::string_view token) {
  bool found = false;
  text::for_each_list_element(list, [&](std::string_view item) { found = found || item == token; });
  return found;
}

}  // namespace

struct WsStream::Impl {
  Impl(tcp::socket s, bool is_client)
      : peer(endpoint_text(s)),
        beast_ws(std::move(s)),
        client(is_client),
        reader(is_client ? ws::Sender::Server : ws::Sender::Client),
        gate(beast_ws.get_executor(), Clock::time_point::max()) {}
  std::string peer;
  // The socket; Beast answers the server side's upgrade on it, everything after is done here.
  websocket::stream<tcp::socket> beast_ws;
  bool client;
  WsFailure last_failure = WsFailure::Transport;

  // Input: bytes received and not yet taken apart are in[ipos, iend).
  std::string in;
  std::size_t ipos = 0;
  std::size_t iend = 0;
  ws::FrameReader reader;  // the peer's frames
  // Set once the stream has ended: the error the next read reports.
  std::optional<std::string> ended;
  bool close_sent = false;

  // One frame write at a time: a pong or a close answer waits for a data write and the other way.
  bool writing = false;
  int gate_waiters = 0;
  asio::steady_timer gate;
  std::string header;   // the header of the data frame being written
  std::string masked_payload;  // a client's data frame, masked
  std::string rest;     // the part of a frame `write_now` began that the socket did not take yet

  tcp::socket& sock() { return beast_ws.next_layer(); }

  rt::Task<boost::system::error_code> send(std::array<asio::const_buffer, 2> bufs) {
    while (writing) {  // the gate never expires; the writer before cancels it
      ++gate_waiters;
      co_await gate.async_wait(kAwait);
      --gate_waiters;
    }
    writing = true;
    boost::system::error_code ec;
    if (!rest.empty()) {
      std::tie(ec, std::ignore) = co_await asio::async_write(sock(), asio::buffer(rest), kAwait);
      rest = std::string();
    }
    if (!ec && asio::buffer_size(bufs) > 0) std::tie(ec, std::ignore) = co_await asio::async_write(sock(), bufs, kAwait);
    writing = false;
    if (gate_waiters > 0) gate.cancel();
    co_return ec;
  }

  // Sends a control frame (payload at most 125 bytes).
  rt::Task<boost::system::error_code> send_control(ws::Opcode op, std::string_view payload) {
    std::string frame;
    if (client) {
      const ws::MaskKey k = ws::new_mask_key();
      ws::encode_frame(frame, op, payload, &k);
    } else {
      ws::encode_frame(frame, op, payload);
    }
    co_return co_await send({asio::buffer(frame), asio::const_buffer()});
  }

  void end(std::string why, WsFailure failure) {
    if (ended) return;
    ended = std::move(why);
    last_failure = failure;
  }

  // Ends the stream for a frame that breaks the protocol: a close frame saying so, then the
  // connection is closed.
  rt::Task<void> fail(std::string why) {
    end("connection lost: WebSocket protocol error: " + why, WsFailure::WebSocket);
    if (!close_sent) {
      close_sent = true;
      (void)co_await send_control(ws::Opcode::Close, ws::close_payload(1002));  // protocol error
    }
    close_socket();
  }

  void close_socket() {
    boost::system::error_code ignored;
    sock().shutdown(tcp::socket::shutdown_both, ignored);
    sock().close(ignored);
  }

  // A control frame just read in full: a ping is answered with a pong; a close with the peer's
  // code, then the connection is closed.
  rt::Task<void> on_control(ws::Opcode op, const std::string& payload) {
    if (op == ws::Opcode::Ping) {
      if (!close_sent) (void)co_await send_control(ws::Opcode::Pong, payload);
      co_return;
    }
    if (op != ws::Opcode::Close) co_return;
    end("connection closed by peer", WsFailure::Transport);
    if (!close_sent) {
      close_sent = true;
      (void)co_await send_control(ws::Opcode::Close, std::string_view(payload).substr(0, 2));
    }
    close_socket();
  }

  // Takes apart the frames received so far, appending data to `out`.  Returns the bytes appended.
  rt::Task<std::size_t> take_frames(std::string& out) {
    std::size_t appended = 0;
    while (!ended) {
      const auto step = reader.read(std::string_view(in).substr(ipos, iend - ipos), out);
      ipos += step.used;
      appended += step.appended;
      if (step.kind == ws::FrameReader::Kind::NeedMore) break;
      if (step.kind == ws::FrameReader::Kind::Failed) {
        co_await fail(reader.failure());
        break;
      }
      co_await on_control(reader.control_opcode(), reader.control_payload());
    }
    if (ipos == iend) ipos = iend = 0;
    co_return appended;
  }

  // Room for one more socket read behind the unread bytes (at most a partial frame header, since
  // payload is taken as it comes).
  void make_room() {
    if (iend + kReadChunk <= in.size()) return;
    if (ipos > 0) {
      std::memmove(in.data(), in.data() + ipos, iend - ipos);
      iend -= ipos;
      ipos = 0;
    }
    if (iend + kReadChunk > in.size()) in.resize(iend + kReadChunk);
  }

  // The bytes behind the upgrade are the stream's first.
  void start_with(asio::const_buffer rest) {
    in.assign(static_cast<const char*>(rest.data()), rest.size());
    ipos = 0;
    iend = in.size();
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
  return std::make_unique<WsStream>(std::make_unique<Impl>(std::move(socket), false));
}

rt::Task<Status> WsStream::upgrade(std::chrono::steady_clock::duration timeout) {
  Impl* impl = impl_.get();
  auto& sock = impl->beast_ws.next_layer();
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
  // The offered subprotocols are one list, however many header lines carry it.
  const auto protocols = header_values(req, http::field::sec_websocket_protocol);
  const bool offered = !protocols.empty();
  const bool mqtt_offered =
      std::any_of(protocols.begin(), protocols.end(), [](std::string_view v) { return offers_token(v, "mqtt"); });
  if (offered && !mqtt_offered)
    co_return co_await refuse(http::status::bad_request, "subprotocol mqtt not offered");

  impl->beast_ws.set_option(websocket::stream_base::decorator([offered](websocket::response_type& res) {
    if (offered) res.set(http::field::sec_websocket_protocol, "mqtt");
  }));
  auto [aec] = co_await impl->beast_ws.async_accept(req, kAwait);
  if (aec) co_return Error("WebSocket handshake failed: " + aec.message());
  guard.cancel();
  // Frames a client sent right behind its upgrade request are the stream's first bytes.
  impl->start_with(buf.data());
  co_return ok();
}

rt::Task<Result<std::unique_ptr<WsStream>>> WsStream::connect(rt::Executor ex, std::string host, std::uint16_t port,
                                                               std::string path, WsFailure* failure) {
  auto failed = [failure](WsFailure f, std::string text) {
    if (failure) *failure = f;
    return Error(std::move(text));
  };
  // The Host header names an IPv6 literal in brackets; the resolver takes it without them.
  const std::string authority = host_with_port(host, port);
  tcp::resolver resolver(ex);
  auto [rec, results] = co_await resolver.async_resolve(bare_host(host), std::to_string(port), kAwait);
  if (rec) co_return failed(WsFailure::Transport, "cannot resolve " + host + ": " + rec.message());
  tcp::socket sock(ex);
  auto [cec, ep] = co_await asio::async_connect(sock, results, kAwait);
  (void)ep;
  if (cec) co_return failed(WsFailure::Transport, "cannot connect to " + authority + ": " + cec.message());
  sock.set_option(tcp::no_delay(true));
  auto impl = std::make_unique<Impl>(std::move(sock), true);
  const std::string key = ws::new_handshake_key();
  http::request<http::empty_body> req{http::verb::get, path, 11};
  req.set(http::field::host, authority);
  req.set(http::field::upgrade, "websocket");
  req.set(http::field::connection, "Upgrade");
  req.set(http::field::sec_websocket_key, key);
  req.set(http::field::sec_websocket_version, "13");
  req.set(http::field::sec_websocket_protocol, "mqtt");
  auto [wec, wn] = co_await http::async_write(impl->sock(), req, kAwait);
  (void)wn;
  if (wec) co_return failed(WsFailure::Transport, "WebSocket handshake failed: " + wec.message());
  beast::flat_buffer buf;
  http::response_parser<http::empty_body> parser;
  parser.header_limit(kMaxUpgradeRequest);
  parser.skip(true);  // a 101 answer has no body
  auto [hec, hn] = co_await http::async_read_header(impl->sock(), buf, parser, kAwait);
  (void)hn;
  if (hec) co_return failed(WsFailure::Transport, "WebSocket handshake failed: " + hec.message());
  const auto& res = parser.get();
  auto accepted = res.find(http::field::sec_websocket_accept);
  if (res.result() != http::status::switching_protocols || !beast::iequals(res[http::field::upgrade], "websocket") ||
      accepted == res.end() ||
      std::string_view(accepted->value().data(), accepted->value().size()) != ws::handshake_accept(key))
    co_return failed(WsFailure::WebSocket, "WebSocket handshake failed: upgrade declined");
  // Frames the server sent right behind its answer are the stream's first bytes.
  impl->start_with(buf.data());
  co_return std::make_unique<WsStream>(std::move(impl));
}

rt::Task<Result<std::size_t>> WsStream::read_some(std::string& out) {
  auto& im = *impl_;
  for (;;) {
    const std::size_t n = co_await im.take_frames(out);
    if (n > 0) co_return n;
    if (im.ended) co_return Error(*im.ended);
    im.make_room();
    auto [ec, got] = co_await im.sock().async_read_some(asio::buffer(im.in.data() + im.iend, kReadChunk), kAwait);
    im.iend += got;
    if (ec) {
      im.end(ec == asio::error::eof ? "connection closed by peer" : "connection lost: " + ec.message(),
             WsFailure::Transport);
      co_return Error(*im.ended);
    }
  }
}

rt::Task<Status> WsStream::write(std::string_view bytes) {
  auto& im = *impl_;
  im.header.clear();
  std::array<asio::const_buffer, 2> bufs;
  if (im.client) {
    const ws::MaskKey k = ws::new_mask_key();
    ws::encode_header(im.header, ws::Opcode::Binary, bytes.size(), &k);
    im.masked_payload.assign(bytes);
    ws::apply_mask(im.masked_payload.data(), bytes.size(), k, 0);
    bufs = {asio::buffer(im.header), asio::buffer(im.masked_payload)};
  } else {
    ws::encode_header(im.header, ws::Opcode::Binary, bytes.size());
    bufs = {asio::buffer(im.header), asio::buffer(bytes.data(), bytes.size())};
  }
  auto ec = co_await im.send(bufs);
  if (im.masked_payload.capacity() > kReadChunk) im.masked_payload = std::string();
  if (ec) {
    im.last_failure = WsFailure::Transport;
    co_return Error("write failed: " + ec.message());
  }
  co_return ok();
}

bool WsStream::write_now(std::string_view bytes) {
  auto& im = *impl_;
  // A write waiting at the gate goes first (its header is built already).
  if (im.client || im.writing || im.gate_waiters > 0 || !im.rest.empty()) return false;
  boost::system::error_code ec;
  // Only this call writes without waiting; the stream's own reads and writes wait in the reactor
  // whatever this flag says.
  if (!im.sock().non_blocking()) im.sock().non_blocking(true, ec);
  if (ec) return false;
  std::string header;
  ws::encode_header(header, ws::Opcode::Binary, bytes.size());
  const std::array<asio::const_buffer, 2> bufs = {asio::buffer(header), asio::buffer(bytes.data(), bytes.size())};
  const std::size_t n = im.sock().write_some(bufs, ec);
  if (ec || n == 0) return false;
  if (n < header.size()) {
    im.rest.assign(header, n);
    im.rest.append(bytes);
  } else if (n < header.size() + bytes.size()) {
    im.rest.assign(bytes.substr(n - header.size()));
  }
  return true;
}

bool WsStream::holds_rest() const { return !impl_->rest.empty(); }

rt::Task<Status> WsStream::flush() {
  auto& im = *impl_;
  if (im.rest.empty()) co_return ok();
  auto ec = co_await im.send({asio::const_buffer(), asio::const_buffer()});
  if (ec) {
    im.last_failure = WsFailure::Transport;
    co_return Error("write failed: " + ec.message());
  }
  co_return ok();
}

rt::Task<void> WsStream::close() {
  auto& im = *impl_;
  if (!im.sock().is_open()) co_return;
  asio::steady_timer guard(im.beast_ws.get_executor(), std::chrono::seconds(1));
  guard.async_wait([&im](boost::system::error_code ec) {
    if (!ec) im.close_socket();
  });
  if (!im.close_sent && !im.ended) {
    im.close_sent = true;
    auto ec = co_await im.send_control(ws::Opcode::Close, ws::close_payload(1000));  // normal closure
    // The peer's close frame (data before it is dropped), or the end of the connection.
    std::string drop;
    while (!ec && !im.ended) {
      drop.clear();
      auto r = co_await read_some(drop);
      if (!r) break;
    }
  }
  guard.cancel();
  im.close_socket();
}

void WsStream::shutdown_now() {
  impl_->close_socket();
  impl_->gate.cancel();
}

}  // namespace vel::mqtt
