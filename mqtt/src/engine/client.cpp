#include "mqtt/client.hpp"

// GCC 12 reports asio's coroutine frame allocator as a mismatched new/delete when a coroutine
// creates other coroutines inline (a false positive: both sides are asio's own operators).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "mqtt/ws_stream.hpp"

namespace vel::mqtt {

namespace asio = boost::asio;
using boost::system::error_code;
using RequestChannel = asio::experimental::concurrent_channel<void(error_code, Request)>;
using WakeChannel = asio::experimental::concurrent_channel<void(error_code)>;
using BytesChannel = asio::experimental::concurrent_channel<void(error_code, std::string)>;
constexpr auto kAwait = asio::as_tuple(asio::use_awaitable);

// What the handles and the loop share: the bounded request queue and the loop's wake-up signal.
// Producers put data where the loop looks for it first, then signal; a lost signal costs
// nothing because the loop always looks before it waits.
struct ClientShared {
  ClientShared(const rt::Executor& ex, std::size_t capacity, std::size_t max_outgoing)
      : requests(ex, capacity), wake(ex, 1), max_outgoing_packet(max_outgoing) {}
  RequestChannel requests;
  WakeChannel wake;
  std::size_t max_outgoing_packet;
  void signal() { wake.try_send(error_code{}); }
};

// One live connection: the stream and the bytes its reader has received.
struct EventLoop::Conn {
  std::unique_ptr<WsStream> ws;
  BytesChannel inbox;
  Conn(std::unique_ptr<WsStream> w, const rt::Executor& ex) : ws(std::move(w)), inbox(ex, 16) {}
};

namespace {

// Reads from the stream until it fails, handing the bytes to the loop.  An error is handed over
// as a non-zero code with its text.  Ends when the stream or the inbox is closed.
asio::awaitable<void> read_loop(std::shared_ptr<EventLoop::Conn> conn, std::shared_ptr<ClientShared> shared);

ConnectionErrorKind kind_of(WsFailure f) {
  return f == WsFailure::WebSocket ? ConnectionErrorKind::WebSocket : ConnectionErrorKind::Io;
}

}  // namespace

std::string_view connection_error_kind_name(ConnectionErrorKind k) {
  switch (k) {
    case ConnectionErrorKind::Io: return "I/O error";
    case ConnectionErrorKind::Refused: return "connection refused";
    case ConnectionErrorKind::Timeout: return "timeout";
    case ConnectionErrorKind::WebSocket: return "WebSocket error";
    case ConnectionErrorKind::Protocol: return "protocol error";
  }
  return "error";
}

// ---- AsyncClient ----

rt::Task<Status> AsyncClient::send(Request r) const {
  if (!s_) co_return Error("client not created");
  if (auto problem = request_problem(r, s_->max_outgoing_packet)) co_return Error(*problem);
  auto [ec] = co_await s_->requests.async_send(error_code{}, std::move(r), kAwait);
  if (ec) co_return Error("request queue closed: the event loop has stopped");
  s_->signal();
  co_return ok();
}

rt::Task<Status> AsyncClient::publish(std::string topic, QoS qos, bool retain, std::string payload) const {
  return send(PublishRequest{std::move(topic), std::move(payload), qos, retain});
}

rt::Task<Status> AsyncClient::subscribe(std::string filter, QoS qos) const {
  return send(SubscribeRequest{std::move(filter), qos});
}

// ---- EventLoop ----

std::pair<AsyncClient, std::unique_ptr<EventLoop>> make_client(ClientOptions opts, const rt::Executor& ex) {
  auto shared = std::make_shared<ClientShared>(ex, opts.request_capacity, opts.session.max_outgoing_packet);
  auto loop = std::make_unique<EventLoop>(std::move(opts), shared);
  return {AsyncClient(shared), std::move(loop)};
}

EventLoop::EventLoop(ClientOptions opts, std::shared_ptr<ClientShared> shared)
    : shared_(std::move(shared)), opts_(std::move(opts)), session_(opts_.session) {}

EventLoop::~EventLoop() {
  clean();
  shared_->requests.close();
  shared_->requests.cancel();
}

void EventLoop::clean() {
  if (conn_) {
    conn_->ws->shutdown_now();
    conn_->inbox.close();
    conn_.reset();
  }
  events_.clear();
  connection_only_.clear();
  tracked_.reset();
}

void EventLoop::track(PublishRequest r) {
  tracked_ = std::move(r);
  tracked_id_.reset();
  shared_->signal();
}

void EventLoop::hand_over_for_connection(Request r) {
  connection_only_.push_back(std::move(r));
  shared_->signal();
}

rt::Task<Status> EventLoop::write(const std::string& bytes) {
  auto st = co_await conn_->ws->write(bytes);
  if (!st) {
    last_error_kind_ = kind_of(conn_->ws->last_failure());
    clean();
  }
  co_return st;
}

rt::Task<Status> EventLoop::flush_outbox() {
  for (auto& bytes : session_.take_outbox()) {
    auto st = co_await write(bytes);
    if (!st) co_return st;
  }
  co_return ok();
}

rt::Task<Result<ClientEvent>> EventLoop::connect() {
  auto ex = co_await asio::this_coro::executor;
  if (opts_.tls)
    co_return failed(ConnectionErrorKind::Io,
                     Error("TLS transport (wss) is not available; refusing to connect in the clear"));
  WsFailure failure = WsFailure::Transport;
  auto ws = co_await WsStream::connect(ex, opts_.host, opts_.port, opts_.path, &failure);
  if (!ws) co_return failed(kind_of(failure), std::move(ws).error());
  conn_ = std::make_shared<Conn>(std::move(*ws), ex);
  auto st = co_await write(session_.connect_packet(std::chrono::steady_clock::now()));
  if (!st) co_return st.error();
  // Until the CONNACK the stream is read here; the reader takes over after it.
  std::string buf;
  for (;;) {
    buf.clear();
    auto n = co_await conn_->ws->read_some(buf);
    if (!n) {
      last_error_kind_ = kind_of(conn_->ws->last_failure());
      clean();
      co_return std::move(n).error();
    }
    auto evs = session_.on_bytes(buf, std::chrono::steady_clock::now());
    if (!evs) {
      clean();
      co_return failed(session_error_kind(), std::move(evs).error());
    }
    if (evs->empty()) continue;
    for (std::size_t i = 1; i < evs->size(); ++i) events_.push_back(std::move((*evs)[i]));
    asio::co_spawn(ex, read_loop(conn_, shared_), asio::detached);
    auto fl = co_await flush_outbox();
    if (!fl) co_return fl.error();
    co_return std::move((*evs)[0]);
  }
}

Result<std::optional<Request>> EventLoop::next_request() {
  if (!connection_only_.empty()) {
    Request r = std::move(connection_only_.front());
    connection_only_.pop_front();
    return std::optional<Request>(std::move(r));
  }
  if (tracked_) {
    Request r = std::move(*tracked_);
    tracked_.reset();
    taking_tracked_ = true;
    return std::optional<Request>(std::move(r));
  }
  std::optional<Request> got;
  shared_->requests.try_receive([&](error_code ec, Request r) {
    if (!ec) got = std::move(r);
  });
  return got;
}

rt::Task<Result<ClientEvent>> EventLoop::poll() {
  using Clock = std::chrono::steady_clock;
  if (!conn_) {
    auto ex = co_await asio::this_coro::executor;
    std::optional<Result<ClientEvent>> out;
    auto attempt = [&]() -> rt::Task<void> { out.emplace(co_await connect()); };
    const bool in_time = co_await rt::with_timeout(attempt(), opts_.connection_timeout);
    if (!in_time || !out) {
      clean();
      co_return failed(ConnectionErrorKind::Timeout,
                       Error("connection attempt timed out after " +
                             std::to_string(opts_.connection_timeout.count()) + "ms"));
    }
    (void)ex;
    co_return std::move(*out);
  }
  for (;;) {
    if (!events_.empty()) {
      ClientEvent ev = std::move(events_.front());
      events_.pop_front();
      co_return ev;
    }
    // Bytes from the broker.
    bool got_bytes = false;
    std::optional<Error> read_error;
    conn_->inbox.try_receive([&](error_code ec, std::string bytes) {
      if (ec) {
        // The reader stopped on a failed read of this stream (or failed itself: Io).
        read_error = failed(ec == asio::error::eof ? kind_of(conn_->ws->last_failure()) : ConnectionErrorKind::Io,
                            Error(std::move(bytes)));
        return;
      }
      got_bytes = true;
      auto evs = session_.on_bytes(bytes, Clock::now());
      if (!evs) {
        read_error = failed(session_error_kind(), std::move(evs).error());
        return;
      }
      for (auto& e : *evs) events_.push_back(std::move(e));
    });
    if (read_error) {
      clean();
      co_return std::move(*read_error);
    }
    if (got_bytes) {
      auto st = co_await flush_outbox();
      if (!st) co_return st.error();
      continue;
    }
    // Requests, while the in-flight window has room.
    if (session_.can_take_request()) {
      auto r = next_request();
      if (*r) {
        auto [bytes, ev] = session_.take_request(std::move(**r), Clock::now());
        if (std::exchange(taking_tracked_, false)) tracked_id_ = std::get<Publish>(ev.packet).packet_id;
        auto st = co_await write(bytes);
        if (!st) co_return st.error();
        co_return ev;
      }
    }
    // Keep-alive.
    auto due = session_.ping_due();
    if (due && Clock::now() >= *due) {
      auto ping = session_.on_ping_due(Clock::now());
      if (!ping) {
        clean();
        co_return failed(ConnectionErrorKind::Protocol, std::move(ping).error());
      }
      auto st = co_await write(ping->first);
      if (!st) co_return st.error();
      co_return std::move(ping->second);
    }
    // Nothing to do: wait for a signal or the next ping.
    auto wait_signal = [](ClientShared& s) -> rt::Task<void> {
      auto [ec] = co_await s.wake.async_receive(kAwait);
      (void)ec;
    };
    if (due) {
      co_await rt::race(wait_signal(*shared_), rt::sleep(*due - Clock::now()));
    } else {
      co_await wait_signal(*shared_);
    }
  }
}

namespace {

asio::awaitable<void> read_loop(std::shared_ptr<EventLoop::Conn> conn, std::shared_ptr<ClientShared> shared) {
  try {
    for (;;) {
      std::string buf;
      auto n = co_await conn->ws->read_some(buf);
      if (!n) {
        // Waits for room, so the error is never lost behind a full inbox.
        co_await conn->inbox.async_send(asio::error::eof, n.error().text(), kAwait);
        shared->signal();
        co_return;
      }
      auto [ec] = co_await conn->inbox.async_send(error_code{}, std::move(buf), kAwait);
      if (ec) co_return;  // the loop dropped this connection
      shared->signal();
    }
  } catch (...) {
    // The connection is gone either way; the loop notices when it next looks.
    conn->inbox.try_send(asio::error::operation_aborted, std::string("connection reader failed"));
    shared->signal();
  }
}

}  // namespace

}  // namespace vel::mqtt
