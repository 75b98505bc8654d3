// MQTT over WebSocket: a byte stream carried in binary WebSocket messages (subprotocol "mqtt").
//
// The stream does not know packets: `read_some` hands over whatever bytes arrived (a packet may
// span several frames, and one frame may hold several packets), so feed them to a `Decoder`.
//
//   auto ws = co_await WsStream::connect(executor, "127.0.0.1", port);   // client side
//   auto ws = co_await WsStream::accept(std::move(socket));              // server side
//   co_await (*ws)->write(encode(Pingreq{}));
//   std::string in;
//   auto n = co_await (*ws)->read_some(in);   // appends; an error when the stream has ended
//
// The server side refuses an upgrade (HTTP 403) that the loopback gate (base/loopback_gate.hpp)
// refuses: a Host that is not one loopback name, or an Origin that is present and not a loopback
// origin.  A web page must not reach the local broker, and DNS rebinding must not either.  Native
// clients send no Origin and are accepted.
//
// Thread safety: one WsStream is used from one executor (strand or single-thread context); one
// `read_some` and one `write` may be outstanding at the same time, never two of a kind.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/runtime.hpp"

namespace vel::mqtt {

// Which layer a failed operation ran into: the TCP connection (resolving, connecting, a reset or
// closed connection, a failed send) or the WebSocket protocol (the upgrade handshake, a bad frame).
enum class WsFailure : std::uint8_t { Transport, WebSocket };

class WsStream {
 public:
  struct Impl;
  explicit WsStream(std::unique_ptr<Impl> impl);
  ~WsStream();
  WsStream(const WsStream&) = delete;
  WsStream& operator=(const WsStream&) = delete;

  // Server side: reads the HTTP upgrade request from `socket` and completes the handshake,
  // selecting the subprotocol "mqtt".  Fails (after answering 403 or 400) when the gate above
  // refuses the request or the client offers subprotocols without "mqtt" (all the lines that
  // offer some are one list); a client that offers none is accepted.  A `timeout` above zero
  // bounds the whole upgrade: when it runs out the socket is closed and the upgrade fails.
  static rt::Task<Result<std::unique_ptr<WsStream>>> accept(
      boost::asio::ip::tcp::socket socket,
      std::chrono::steady_clock::duration timeout = std::chrono::steady_clock::duration::zero());

  // The same in two steps, so that `shutdown_now` can end an upgrade still in progress: a stream
  // over the accepted `socket`, then the upgrade.  Only `shutdown_now` and `peer` may be used
  // before `upgrade` has succeeded.
  static std::unique_ptr<WsStream> server(boost::asio::ip::tcp::socket socket);
  rt::Task<Status> upgrade(std::chrono::steady_clock::duration timeout = std::chrono::steady_clock::duration::zero());

  // Client side: connects to ws://host:port/path offering the subprotocol "mqtt".  An IPv6 `host`
  // may come with its brackets or without them ("[::1]", "::1"); the Host header names it in
  // brackets ("[::1]:port").  On failure `*failure` (when given) tells which layer failed.
  static rt::Task<Result<std::unique_ptr<WsStream>>> connect(rt::Executor ex, std::string host,
                                                             std::uint16_t port, std::string path = "/mqtt",
                                                             WsFailure* failure = nullptr);

  // Appends the bytes of every frame received so far (at least one byte; it waits for them) to
  // `out` and returns how many; an error when the peer closed the stream, the connection failed,
  // a frame broke the WebSocket protocol or `shutdown_now` was called.  A ping is answered with a
  // pong and a close frame with a close frame on the way.
  rt::Task<Result<std::size_t>> read_some(std::string& out);

  // Sends `bytes` as one binary message.
  rt::Task<Status> write(std::string_view bytes);

  // Server side: starts sending `bytes` as one binary message without waiting.  What the socket
  // takes at once goes out; the rest is held and goes out first on the next `write` or `flush`
  // (`holds_rest` tells).  Returns false and sends nothing while a write is in progress, while a
  // rest is held, when the socket takes nothing now, or on a failure (the next `write` reports it).
  bool write_now(std::string_view bytes);
  bool holds_rest() const;
  // Sends the rest `write_now` held, if any.
  rt::Task<Status> flush();

  // The layer the last failed `read_some` or `write` ran into.
  WsFailure last_failure() const;

  // The WebSocket closing handshake, then the TCP connection is closed.  Gives up waiting for the
  // peer's answer after one second.  It reads the answer itself (data still arriving is dropped),
  // so no `read_some` may be outstanding.
  rt::Task<void> close();

  // Closes the TCP connection at once; pending reads and writes end with an error.
  void shutdown_now();

  // The peer's address as "ip:port" (empty when unknown).
  const std::string& peer() const;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vel::mqtt
