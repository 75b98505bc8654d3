#include "mcp/http_server.hpp"

#include <array>
#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <iterator>

namespace vel::mcp {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr auto kAsTuple = asio::as_tuple(asio::use_awaitable);

http::response<http::string_body> to_beast(HttpReply r, unsigned version, bool keep_alive) {
  http::response<http::string_body> res{static_cast<http::status>(r.status), version};
  for (auto& [k, v] : r.headers) res.set(k, v);
  res.body() = std::move(r.body);
  res.keep_alive(keep_alive);
  res.prepare_payload();
  return res;
}

HttpRequest from_beast(http::request<http::string_body>&& req) {
  HttpRequest out;
  out.method = std::string(req.method_string());
  out.target = std::string(req.target());
  out.headers.reserve(static_cast<std::size_t>(std::distance(req.begin(), req.end())));
  for (const auto& f : req) out.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
  out.body = std::move(req.body());
  return out;
}

// The time limit of a connection's pending read or write.  When it passes, the socket is closed
// and the operation ends with an error, as a timed-out stream would.  One timer serves the whole
// connection and is moved only when the limit comes earlier than it is set for, or when it goes
// off early (it then waits again for the current limit): setting a limit per read and per write
// costs no system call.  The timer's handler runs on the connection task's executor, in turn with
// the task itself.
class Watchdog {
 public:
  using Clock = std::chrono::steady_clock;
  Watchdog(beast::tcp_stream& stream, const rt::Executor& task_ex)
      : stream_(stream), timer_(stream.get_executor()), ex_(task_ex), live_(std::make_shared<Watchdog*>(this)) {}
  ~Watchdog() { *live_ = nullptr; }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // The next operation must end within `d`.
  void expires_after(Clock::duration d) {
    deadline_ = Clock::now() + d;
    pending_ = true;
    if (!armed_ || deadline_ < timer_.expiry()) arm();
  }
  // No operation is pending: the limit does not run.
  void idle() { pending_ = false; }

 private:
  void arm() {
    armed_ = true;
    timer_.expires_at(deadline_);
    timer_.async_wait(asio::bind_executor(ex_, [live = live_](beast::error_code ec) {
      if (Watchdog* w = *live; w && !ec) w->fired();
    }));
  }
  void fired() {
    armed_ = false;
    if (!pending_) return;
    if (Clock::now() < deadline_) return arm();
    beast::error_code ignored;
    stream_.socket().close(ignored);
  }

  beast::tcp_stream& stream_;
  asio::steady_timer timer_;
  rt::Executor ex_;
  std::shared_ptr<Watchdog*> live_;  // cleared when the watchdog goes, before its timer's handler runs
  Clock::time_point deadline_{};
  bool pending_ = false;
  bool armed_ = false;
};

rt::Task<void> write_and_close(beast::tcp_stream& stream, HttpReply r) {
  auto res = to_beast(std::move(r), 11, false);
  stream.expires_after(std::chrono::seconds(10));
  co_await http::async_write(stream, res, kAsTuple);
}

// After a refusal sent before the body was read: stop sending, then read and drop what the
// client is still sending (bounded in bytes and time) so that it sees the reply rather than a
// reset connection.
rt::Task<void> drain(beast::tcp_stream& stream, std::size_t max_bytes) {
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream.expires_after(std::chrono::seconds(5));
  std::array<char, 16384> scratch;
  std::size_t total = 0;
  while (total < max_bytes) {
    auto [ec, n] = co_await stream.async_read_some(asio::buffer(scratch), kAsTuple);
    if (ec) break;
    total += n;
  }
}

rt::Task<void> connection(tcp::socket socket, std::shared_ptr<HttpRouter> router,
                          std::shared_ptr<std::atomic<std::size_t>> open) {
  struct Count {
    std::shared_ptr<std::atomic<std::size_t>> n;
    ~Count() { --*n; }
  } count{open};
  beast::tcp_stream stream(std::move(socket));
  Watchdog watchdog(stream, co_await asio::this_coro::executor);
  beast::flat_buffer buffer;
  const auto& settings = router->settings();
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(settings.max_body);
    parser.header_limit(16 * 1024);
    watchdog.expires_after(settings.connection_idle_timeout);
    auto [ec, n] = co_await http::async_read(stream, buffer, parser, kAsTuple);
    watchdog.idle();
    if (ec == http::error::end_of_stream) break;
    if (ec == http::error::body_limit) {
      co_await write_and_close(stream, rpc_error_reply(413, kInvalidRequest, "Payload Too Large"));
      co_await drain(stream, 2 * settings.max_body);
      break;
    }
    if (ec == http::error::header_limit) {
      co_await write_and_close(stream, rpc_error_reply(431, kInvalidRequest, "Request Header Fields Too Large"));
      break;
    }
    if (ec) {
      if (ec.category() == http::make_error_code(http::error::bad_target).category())
        co_await write_and_close(stream, rpc_error_reply(400, kInvalidRequest, "Bad Request: " + ec.message()));
      break;  // time-out, reset or a malformed request: the connection ends
    }
    auto req = parser.release();
    unsigned version = req.version();
    bool keep_alive = req.keep_alive();
    HttpReply reply = co_await router->route(from_beast(std::move(req)));
    keep_alive = keep_alive && !reply.close;
    auto res = to_beast(std::move(reply), version, keep_alive);
    watchdog.expires_after(std::chrono::seconds(30));
    auto [wec, wn] = co_await http::async_write(stream, res, kAsTuple);
    watchdog.idle();
    if (wec || !keep_alive) break;
  }
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

}  // namespace

rt::Task<Status> serve_http(tcp::acceptor& acceptor, std::shared_ptr<HttpRouter> router) {
  auto ex = co_await asio::this_coro::executor;
  auto open = std::make_shared<std::atomic<std::size_t>>(0);
  for (;;) {
    // Each connection keeps to one lane: its reads, its call and its answer stay on one thread.
    auto lane = rt::lane_executor(ex);
    auto [ec, socket] = co_await acceptor.async_accept(lane, kAsTuple);
    if (ec) {
      if (ec == asio::error::operation_aborted) throw boost::system::system_error(ec);
      // Out of descriptors and similar: keep serving the connections that are open.
      if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
          ec == asio::error::connection_aborted) {
        co_await rt::sleep(std::chrono::milliseconds(10));
        continue;
      }
      co_return Error(ec.message());
    }
    if (open->load() >= router->settings().max_connections) {
      beast::error_code ignored;
      socket.close(ignored);  // over the connection cap: refuse rather than starve the others
      continue;
    }
    ++*open;
    rt::spawn(lane, connection(std::move(socket), router, open));
  }
}

}  // namespace vel::mcp
