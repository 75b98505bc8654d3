// The stages of a connection that read: the wait for a kept-alive connection's next request, its
// head, the go-ahead, its body with its room in the table, and the refusal that closes.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <cstring>

#include "connection.hpp"

namespace vel::mcp {

namespace asio = boost::asio;

namespace {

constexpr auto kAsTuple = asio::as_tuple(asio::use_awaitable);

}  // namespace

HttpReply busy_reply(const HttpSettings& settings, std::string text, const Json& id) {
  HttpReply r = rpc_error_reply(503, -32000, std::move(text), id);
  r.headers.emplace_back("Retry-After", std::to_string(settings.busy_retry_after));
  return r;
}

Connection::Connection(tcp::socket socket, HttpRouter& router, std::shared_ptr<ConnectionTable> table,
                       ConnectionSlot& slot, ShedCell& cell, const rt::Executor& ex, rt::Executor shared)
    : socket_(std::move(socket)),
      dog_(socket_, ex),
      room_(ex),
      ex_(ex),
      shared_(std::move(shared)),
      router_(router),
      settings_(router.settings()),
      table_(std::move(table)),
      slot_(slot),
      cell_(cell),
      reader_(settings_.request) {}

Clock::duration Connection::header_time() const {
  return table_->pressed() ? std::min(settings_.header_timeout, settings_.stall_time) : settings_.header_timeout;
}

rt::Task<void> Connection::run(Clock::time_point accepted) {
  cell_.conn = this;
  slot_.watch(socket_.native_handle());
  struct Unwatch {
    ConnectionSlot& slot;
    ~Unwatch() { slot.watch(-1); }
  } unwatch{slot_};
  if (settings_.send_buffer) {
    error_code ignored;
    socket_.set_option(asio::socket_base::send_buffer_size(static_cast<int>(settings_.send_buffer)), ignored);
  }
  auto header_deadline = accepted + header_time();
  for (bool first = true;; first = false) {
    if (!first) {
      reader_.reset();
      if (!co_await next_request()) break;
      header_deadline = Clock::now() + header_time();
    }
    if (!co_await read_head(header_deadline)) break;
    if (reader_.status() == RequestReader::Status::Body) {
      if (!co_await go_ahead() || !co_await read_body()) break;
    }
    if (!co_await answer()) break;
  }
  enter(Stage::Closing);  // what it was asked is answered: a newcomer may have its place
  error_code ignored;
  if (!dog_.was_shed()) socket_.shutdown(tcp::socket::shutdown_send, ignored);
}

// Kept alive: waits for the first byte of the next request, unless it is here already.
rt::Task<bool> Connection::next_request() {
  if (begin_ == end_) {
    enter(Stage::Idle);
    dog_.expires_after(settings_.connection_idle_timeout);
    auto [ec, n] = co_await read_some();
    dog_.idle();
    if (ec) co_return false;  // closed, shed or idle too long: nothing to answer
  }
  enter(Stage::Headers);
  co_return true;
}

rt::Task<bool> Connection::read_head(Clock::time_point deadline) {
  feed();
  while (reader_.status() == RequestReader::Status::Head) {
    dog_.expires_at(deadline, /*answer_on_expiry=*/true);
    auto [ec, n] = co_await read_some();
    dog_.idle();
    if (ec) {
      // Something of a request came, not all of its headers: tell the client why it is closed.
      if (dog_.expired() && reader_.started())
        co_await send_final(rpc_error_reply(408, kInvalidRequest, "Request Timeout"));
      co_return false;
    }
    progress();
    feed();
  }
  co_return co_await refused_or_on();
}

// `Expect: 100-continue`: tells the client now whether to send its body, with the refusal it
// would get anyway or with 100.  A client that has started sending needs no go-ahead.
rt::Task<bool> Connection::go_ahead() {
  enter(Stage::Body);
  if (!reader_.expects_continue()) co_return true;
  if (auto refused = router_.refusal(reader_.request())) {
    co_await refuse(std::move(*refused));
    co_return false;
  }
  if (begin_ != end_) co_return true;
  static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
  dog_.expires_after(settings_.write_grace);
  auto [ec, n] = co_await asio::async_write(socket_, asio::buffer(kContinue), kAsTuple);
  dog_.idle();
  co_return !ec;
}

// The body must keep arriving at its minimum rate: its deadline moves on with what arrives.
// Before each read it gets room in the table for what the read may add.
rt::Task<bool> Connection::read_body() {
  const auto start = Clock::now();
  feed();
  while (reader_.status() == RequestReader::Status::Body) {
    const auto deadline = start + settings_.body_due(reader_.body_bytes()) + settings_.body_grace;
    if (!co_await body_room(deadline)) co_return false;
    dog_.expires_at(deadline);
    auto [ec, n] = co_await read_some();
    dog_.idle();
    if (ec) co_return false;  // closed, shed or too slow
    progress();
    feed();
  }
  table_->end_body(slot_);
  co_return co_await refused_or_on();
}

// Room for the body to take one more read: none to ask for while the room it holds takes the
// read; else what `HttpSettings::body_room` plans (a step ahead of what it has received, then a
// block mapped alone, doubling), at once when it fits (or when the body stays within a read
// buffer's size); else the body waits unread, until room is granted or its deadline passes.
// False when it did not get room (the client told so with a 503, and the connection closed), or
// the connection was shed.  So a client that declares
// megabytes and sends a byte a second holds one step, and cannot keep other bodies out; and a
// body grows by doubling, so it is copied only a few times on its way.
rt::Task<bool> Connection::body_room(Clock::time_point deadline) {
  const std::size_t want = settings_.body_room(reader_, kReadBuffer);
  if (want <= body_held_) co_return true;
  granted_ = false;
  if (!table_->claim(slot_, Part::Body, want - body_held_, want <= kReadBuffer)) {
    if (!co_await granted_by(deadline)) {
      table_->withdraw(slot_);
      // Its client is not to blame: it is told so, and the connection closes (what it still
      // sends cannot be read as a request).
      if (!dog_.was_shed()) co_await refuse(busy_reply(settings_, "Service Unavailable: no memory for the request now"));
      co_return false;
    }
  }
  body_held_ = want;
  reader_.reserve_body(want);
  table_->begun(slot_, Part::Body);
  co_return !dog_.was_shed();
}

// After the reader has stopped: false, once the refusal is answered, when it refused.
rt::Task<bool> Connection::refused_or_on() {
  if (reader_.status() != RequestReader::Status::Refused) co_return true;
  const RequestRefusal& r = reader_.refusal();
  co_await refuse(rpc_error_reply(r.status, kInvalidRequest, r.reason));
  co_return false;
}

// Answers a refusal, then reads and drops what the client is still sending (bounded in bytes
// and time) so that it sees the answer rather than a reset connection.  Nothing it sends is
// read as a request again.
rt::Task<void> Connection::refuse(HttpReply reply) {
  enter(Stage::Closing);
  if (!co_await send_final(std::move(reply))) co_return;
  error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_send, ignored);
  dog_.expires_after(std::chrono::seconds(5));
  std::uint64_t dropped = 0;
  while (dropped < 2 * settings_.request.max_body) {
    begin_ = end_ = 0;
    auto [ec, n] = co_await read_some();
    if (ec) break;
    dropped += n;
  }
  dog_.idle();
}

// Gives the reader what the buffer holds; what is left after a request belongs to the next.
// What the body grew by beyond its room (the bytes that came with its head) is held too.
void Connection::feed() {
  begin_ += reader_.read(std::string_view(buf_.data() + begin_, end_ - begin_));
  if (begin_ == end_) begin_ = end_ = 0;
  const std::size_t capacity = reader_.request().body.capacity();
  if (capacity > body_held_) {
    table_->hold(slot_, Part::Body, capacity - body_held_);
    body_held_ = capacity;
  }
}

rt::Task<std::tuple<boost::system::error_code, std::size_t>> Connection::read_some() {
  if (end_ == buf_.size()) {  // only pipelined bytes are kept; make room after them
    std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  auto [ec, n] = co_await socket_.async_read_some(asio::buffer(buf_.data() + end_, buf_.size() - end_), kAsTuple);
  end_ += n;
  co_return std::tuple{ec, n};
}

}  // namespace vel::mcp
