// The MQTT client over WebSocket: a cheap-to-copy client handle that queues requests, and the
// event loop that owns the connection and is the only one to take requests out of the queue.
//
//   auto [client, loop] = make_client(options, executor);
//   co_await client.publish("a/b", QoS::AtLeastOnce, false, "hi");   // queued only
//   for (;;) {
//     auto ev = co_await loop->poll();     // connects when needed; one event or an error
//     if (!ev) { ...back off...; continue; }
//   }
//
// Requests leave the queue only while the event loop is polled.  Destroying the event loop
// closes the queue: waiting and later requests then fail.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/runtime.hpp"
#include "mqtt/client_session.hpp"

namespace vel::mqtt {

struct ClientOptions {
  SessionOptions session;
  std::string host;  // as a URL writes it: an IPv6 literal in brackets ("[::1]"), or without them
  std::uint16_t port = 1883;
  std::string path = "/mqtt";
  // A TLS transport was asked for (wss).  There is none, and nothing is sent in the clear in its
  // place: every connection attempt fails.
  bool tls = false;
  std::chrono::milliseconds connection_timeout{5000};
  std::size_t request_capacity = 10;
};

// What a failed poll ran into.  Callers that back off by kind tell a broker that cannot be
// reached or refuses them (`Io`, `Refused`) from a connection that broke down (the rest).
enum class ConnectionErrorKind : std::uint8_t {
  Io,         // no connection could be made, or it was reset or closed; a send failed
  Refused,    // the broker's CONNACK refused the connection
  Timeout,    // the connection attempt did not complete in time
  WebSocket,  // the WebSocket upgrade or framing failed
  Protocol,   // the broker broke the protocol (malformed, unexpected or oversized packet, no PINGRESP)
};

// "I/O error", "connection refused", "timeout", "WebSocket error", "protocol error".
std::string_view connection_error_kind_name(ConnectionErrorKind k);

struct ClientShared;

// A handle on the event loop's request queue.
// Thread safety: copies may be used from any task at the same time.
class AsyncClient {
 public:
  AsyncClient() = default;
  explicit AsyncClient(std::shared_ptr<ClientShared> s) : s_(std::move(s)) {}

  // Queues a PUBLISH, waiting while the queue is full.  Fails at once for a topic that is not a
  // valid topic name (it holds '+' or '#', or is empty) or a packet over the size limit, and when
  // the queue is closed.  Success means only that the request was queued.
  rt::Task<Status> publish(std::string topic, QoS qos, bool retain, std::string payload) const;
  // Queues a SUBSCRIBE for one filter, with the same waiting and failures.
  rt::Task<Status> subscribe(std::string filter, QoS qos) const;

  explicit operator bool() const { return static_cast<bool>(s_); }

 private:
  rt::Task<Status> send(Request r) const;
  std::shared_ptr<ClientShared> s_;
};

// Owns the connection.  Thread safety: one task polls it; not shared.
class EventLoop {
 public:
  EventLoop(ClientOptions opts, std::shared_ptr<ClientShared> shared);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Connects when there is no connection (the CONNACK is the event), then yields the next event:
  // a packet from the broker, or a packet written (a request taken from the queue, a PINGREQ).
  // An error means the connection is gone; the next poll connects anew.  Cancelling a poll leaves
  // the connection in an unknown state: `clean` it (or drop the loop) afterwards.
  rt::Task<Result<ClientEvent>> poll();

  // The kind of the error the last failed poll returned.
  ConnectionErrorKind last_error_kind() const { return last_error_kind_; }

  // Drops the connection and its state, so that the next poll connects anew.
  void clean();

  // Hands a request to the current connection without the queue: it goes out ahead of the queue,
  // in the order handed, and is dropped when the connection is cleaned (for requests that only
  // make sense on this connection, such as subscribing again after a new session).  Never waits,
  // so the loop's own task may use it.
  void hand_over_for_connection(Request r);
  // Hands one publish to the current connection like `hand_over_for_connection`, after the
  // requests handed that way, and follows it: `tracked_id()` is its packet id from the moment the
  // session took it (even when writing it then failed), until the next `track`.
  void track(PublishRequest r);
  std::optional<std::uint16_t> tracked_id() const { return tracked_id_; }
  // Unacknowledged publishes the last new connection dropped (see ClientSession::connect_packet).
  std::size_t dropped_inflight() const { return session_.dropped_inflight(); }

  struct Conn;  // one live connection (client.cpp)

 private:
  rt::Task<Result<ClientEvent>> connect();
  // Records the kind of a poll's error and passes the error on.
  Error failed(ConnectionErrorKind k, Error e) {
    last_error_kind_ = k;
    return e;
  }
  // The kind of a session error: the broker's refusal or a protocol fault.
  ConnectionErrorKind session_error_kind() const {
    return session_.refused() ? ConnectionErrorKind::Refused : ConnectionErrorKind::Protocol;
  }
  rt::Task<Status> write(const std::string& bytes);
  rt::Task<Status> flush_outbox();
  Result<std::optional<Request>> next_request();
  std::shared_ptr<ClientShared> shared_;
  ClientOptions opts_;
  ClientSession session_;
  std::shared_ptr<Conn> conn_;
  std::deque<ClientEvent> events_;
  std::deque<Request> connection_only_;
  std::optional<PublishRequest> tracked_;       // handed to `track`, not yet taken
  std::optional<std::uint16_t> tracked_id_;
  bool taking_tracked_ = false;                 // the request just taken is the tracked one
  ConnectionErrorKind last_error_kind_ = ConnectionErrorKind::Io;
};

// A new client handle and its event loop.  The loop's connection runs on `ex`, which must be the
// executor of the task that polls it.
std::pair<AsyncClient, std::unique_ptr<EventLoop>> make_client(ClientOptions opts, const rt::Executor& ex);

}  // namespace vel::mqtt
