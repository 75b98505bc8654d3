// The embedded MQTT 3.1.1 broker over WebSocket.
//
// By role: the listener (broker.cpp) accepts on the socket it is given; a connection shell per
// client (connection.hpp) does the WebSocket I/O and the writes; one session machine without I/O
// (session_machine.hpp) runs the protocol over the sessions, the topic tree (topic_tree.hpp) and
// the retained messages (retained_store.hpp).
//
// One broker serves one listening socket on one io_context run by a single thread, so its state
// needs no locks.  Every structure a client can grow is bounded: connections, stored sessions,
// subscriptions per client, the set of filters ever subscribed, queued messages (in count and
// in bytes), in-flight messages, retained messages and packet sizes.
//
// Thread safety: construct, run and stop the broker on its io_context's thread; `stop` may also
// be posted from elsewhere with asio::post.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstddef>
#include <memory>

#include "base/result.hpp"
#include "base/runtime.hpp"
#include "services/mqttd/broker_config.hpp"

namespace vel::service::mqttd {

class Broker {
 public:
  Broker(boost::asio::io_context& ctx, BrokerConfig config);
  ~Broker();
  Broker(const Broker&) = delete;
  Broker& operator=(const Broker&) = delete;

  // Serves `acceptor` (bound and listening) until `stop`, then returns once every connection's
  // task has ended; nothing of the broker is left running on the io_context.
  rt::Task<Status> run(boost::asio::ip::tcp::acceptor acceptor);

  // Stops accepting and closes every connection at once; `run` returns soon after.
  void stop();

  // Open connections (for tests and metrics).
  std::size_t connection_count() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace vel::service::mqttd
