// The WebSocket byte-stream adapter: the HTTP upgrade goes through Boost.Beast's HTTP and
// WebSocket handshake types; the frames are read and written here, straight on the socket.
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
#include <boost/beast/websocket/detail/frame.hpp>
#include <boost/beast/websocket/detail/hybi13.hpp>
#include <boost/beast/websocket/detail/mask.hpp>
#include <boost/beast/websocket/detail/prng.hpp>
#include <boost/beast/websocket/detail/utf8_checker.hpp>
#include <array>
#include <cstring>
#include <tuple>
#include <vector>

#include "base/loopback_gate.hpp"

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

// Frame opcodes.
enum : std::uint8_t { kContinuation = 0, kText = 1, kBinary = 2, kClose = 8, kPing = 9, kPong = 10 };

// Appends a frame header with FIN set; `mask` (client frames) adds the masking key.
void put_header(std::string& out, std::uint8_t opcode, std::uint64_t len, const std::uint8_t* mask) {
  out.push_back(static_cast<char>(0x80 | opcode));
  const std::uint8_t m = mask ? 0x80 : 0;
  if (len < 126) {
    out.push_back(static_cast<char>(m | len));
  } else if (len <= 0xFFFF) {
    out.push_back(static_cast<char>(m | 126));
    for (int shift = 8; shift >= 0; shift -= 8) out.push_back(static_cast<char>((len >> shift) & 0xFF));
  } else {
    out.push_back(static_cast<char>(m | 127));
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((len >> shift) & 0xFF));
  }
  if (mask) out.append(reinterpret_cast<const char*>(mask), 4);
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
  Impl(tcp::socket s, bool is_client)
      : peer(endpoint_text(s)), ws(std::move(s)), client(is_client), gate(ws.get_executor(), Clock::time_point::max()) {}
  std::string peer;
  // The socket; Beast answers the server side's upgrade on it, everything after is done here.
  websocket::stream<tcp::socket> ws;
  bool client;
  WsFailure last_failure = WsFailure::Transport;

  // Input: bytes received and not yet taken apart are in[ipos, iend).
  std::string in;
  std::size_t ipos = 0;
  std::size_t iend = 0;
  // The frame being read: its opcode, payload bytes still to come and masking key.
  bool in_frame = false;
  std::uint8_t opcode = 0;
  bool fin = false;
  std::uint64_t remain = 0;
  std::array<std::uint8_t, 4> key{};
  std::size_t key_pos = 0;
  bool masked = false;
  // A data message whose last frame has not come yet; a text message's UTF-8 is checked.
  bool in_message = false;
  bool text = false;
  websocket::detail::utf8_checker utf8;
  std::string control;  // the payload of the control frame being read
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

  tcp::socket& sock() { return ws.next_layer(); }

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
  rt::Task<boost::system::error_code> send_control(std::uint8_t op, std::string_view payload) {
    std::string frame;
    if (client) {
      std::array<std::uint8_t, 4> k = new_key();
      put_header(frame, op, payload.size(), k.data());
      const std::size_t at = frame.size();
      frame.append(payload);
      apply_mask(frame.data() + at, payload.size(), k, 0);
    } else {
      put_header(frame, op, payload.size(), nullptr);
      frame.append(payload);
    }
    co_return co_await send({asio::buffer(frame), asio::const_buffer()});
  }

  static std::array<std::uint8_t, 4> new_key() {
    const std::uint32_t v = websocket::detail::make_prng(true)();
    std::array<std::uint8_t, 4> k;
    std::memcpy(k.data(), &v, 4);
    return k;
  }
  static void apply_mask(char* p, std::size_t n, const std::array<std::uint8_t, 4>& k, std::size_t pos) {
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<char>(static_cast<std::uint8_t>(p[i]) ^ k[(pos + i) & 3]);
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
      const std::uint8_t code[2] = {0x03, 0xEA};  // 1002
      (void)co_await send_control(kClose, std::string_view(reinterpret_cast<const char*>(code), 2));
    }
    close_socket();
  }

  void close_socket() {
    boost::system::error_code ignored;
    sock().shutdown(tcp::socket::shutdown_both, ignored);
    sock().close(ignored);
  }

  // Parses the frame header at `ipos`.  Returns false when it is not complete yet; sets `ended`
  // (through `bad`) when it breaks the protocol.
  bool parse_header(std::string& bad) {
    const std::size_t avail = iend - ipos;
    if (avail < 2) return false;
    const auto* p = reinterpret_cast<const std::uint8_t*>(in.data() + ipos);
    const bool f = p[0] & 0x80;
    const std::uint8_t op = p[0] & 0x0F;
    const bool m = p[1] & 0x80;
    const std::uint8_t len7 = p[1] & 0x7F;
    const std::size_t need = 2 + (len7 == 126 ? 2 : len7 == 127 ? 8 : 0) + (m ? 4 : 0);
    if (avail < need) return false;
    if (p[0] & 0x70) return bad = "reserved bits set", true;
    const bool is_control = op >= 8;
    if (op != kContinuation && op != kText && op != kBinary && op != kClose && op != kPing && op != kPong)
      return bad = "unknown opcode", true;
    if (is_control && (!f || len7 > 125)) return bad = "bad control frame", true;
    if (!client && !m) return bad = "unmasked frame from a client", true;
    if (client && m) return bad = "masked frame from a server", true;
    if (op == kContinuation && !in_message) return bad = "continuation frame without a message", true;
    if ((op == kText || op == kBinary) && in_message) return bad = "new message before the last one ended", true;
    std::uint64_t len = len7;
    std::size_t at = 2;
    if (len7 == 126) {
      len = (std::uint64_t{p[2]} << 8) | p[3];
      if (len < 126) return bad = "frame length not in its shortest form", true;
      at = 4;
    } else if (len7 == 127) {
      len = 0;
      for (int i = 0; i < 8; ++i) len = (len << 8) | p[2 + i];
      if (len >> 63) return bad = "frame too long", true;
      if (len <= 0xFFFF) return bad = "frame length not in its shortest form", true;
      at = 10;
    }
    masked = m;
    if (m) std::memcpy(key.data(), p + at, 4);
    key_pos = 0;
    ipos += need;
    in_frame = true;
    opcode = op;
    fin = f;
    remain = len;
    if (op == kText || op == kBinary) {
      text = op == kText;
      if (text) utf8.reset();
    }
    if (is_control) control.clear();
    else in_message = !fin;
    return true;
  }

  // The control frame just read in full.
  rt::Task<void> on_control() {
    if (opcode == kPing) {
      if (!close_sent) (void)co_await send_control(kPong, control);
      co_return;
    }
    if (opcode == kPong) co_return;
    // Close: answered with the peer's code, then the connection is closed.
    websocket::close_reason reason;
    boost::system::error_code ec;
    websocket::detail::read_close(reason, asio::buffer(control), ec);
    if (ec) co_return co_await fail("bad close frame");
    end("connection closed by peer", WsFailure::Transport);
    if (!close_sent) {
      close_sent = true;
      std::string_view code = std::string_view(control).substr(0, std::min<std::size_t>(2, control.size()));
      (void)co_await send_control(kClose, code);
    }
    close_socket();
  }

  // Takes apart the frames received so far, appending data to `out`.  Returns the bytes appended.
  rt::Task<std::size_t> take_frames(std::string& out) {
    std::size_t appended = 0;
    while (!ended) {
      if (!in_frame) {
        std::string bad;
        if (!parse_header(bad)) break;
        if (!bad.empty()) {
          co_await fail(bad);
          break;
        }
      }
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remain, iend - ipos));
      const bool is_control = opcode >= 8;
      std::string& dest = is_control ? control : out;
      const std::size_t at = dest.size();
      dest.append(in.data() + ipos, n);
      if (masked) apply_mask(dest.data() + at, n, key, key_pos);
      key_pos += n;
      ipos += n;
      remain -= n;
      if (!is_control) {
        if (text && !utf8.write(reinterpret_cast<const std::uint8_t*>(dest.data() + at), n)) {
          dest.resize(at);  // the bad text is not handed over
          co_await fail("text frame not valid UTF-8");
          break;
        }
        appended += n;
      }
      if (remain > 0) break;  // the rest of the payload is still to come
      in_frame = false;
      if (is_control) {
        co_await on_control();
      } else if (fin && text && !utf8.finish()) {
        co_await fail("text frame not valid UTF-8");
      }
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

  impl->ws.set_option(websocket::stream_base::decorator([offered](websocket::response_type& res) {
    if (offered) res.set(http::field::sec_websocket_protocol, "mqtt");
  }));
  auto [aec] = co_await impl->ws.async_accept(req, kAwait);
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
  auto impl = std::make_unique<Impl>(std::move(sock), true);
  websocket::detail::sec_ws_key_type key;
  websocket::detail::make_sec_ws_key(key);
  http::request<http::empty_body> req{http::verb::get, path, 11};
  req.set(http::field::host, host + ":" + std::to_string(port));
  req.set(http::field::upgrade, "websocket");
  req.set(http::field::connection, "Upgrade");
  req.set(http::field::sec_websocket_key, std::string_view(key.data(), key.size()));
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
  websocket::detail::sec_ws_accept_type accept;
  websocket::detail::make_sec_ws_accept(accept, std::string_view(key.data(), key.size()));
  auto accepted = res.find(http::field::sec_websocket_accept);
  if (res.result() != http::status::switching_protocols || !beast::iequals(res[http::field::upgrade], "websocket") ||
      accepted == res.end() || std::string_view(accepted->value().data(), accepted->value().size()) !=
                                   std::string_view(accept.data(), accept.size()))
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
    const auto k = Impl::new_key();
    put_header(im.header, kBinary, bytes.size(), k.data());
    im.masked_payload.assign(bytes);
    Impl::apply_mask(im.masked_payload.data(), bytes.size(), k, 0);
    bufs = {asio::buffer(im.header), asio::buffer(im.masked_payload)};
  } else {
    put_header(im.header, kBinary, bytes.size(), nullptr);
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
  put_header(header, kBinary, bytes.size(), nullptr);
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
  asio::steady_timer guard(im.ws.get_executor(), std::chrono::seconds(1));
  guard.async_wait([&im](boost::system::error_code ec) {
    if (!ec) im.close_socket();
  });
  if (!im.close_sent && !im.ended) {
    im.close_sent = true;
    const std::uint8_t code[2] = {0x03, 0xE8};  // 1000, normal closure
    auto ec = co_await im.send_control(kClose, std::string_view(reinterpret_cast<const char*>(code), 2));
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
