// One client connection of the broker: the shell that owns the socket around the session machine.
//
// It upgrades the WebSocket, reads bytes into packets for the machine, writes what the machine
// appended to `out` (all that waits goes in one WebSocket message), pauses reading while too much
// waits, and closes the connection when the client stays silent too long (the CONNECT deadline,
// then keep-alive).  `shut_down` ends every wait at once, so `serve` ends soon after it.
//
// Thread safety: none; the broker's single thread runs the connection.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>

#include "base/runtime.hpp"
#include "mqtt/ws_stream.hpp"
#include "services/mqttd/session_machine.hpp"

namespace vel::service::mqttd {

class Connection final : public Link, public std::enable_shared_from_this<Connection> {
 public:
  Connection(boost::asio::io_context& ctx, SessionMachine& machine, const BrokerConfig& config,
             boost::asio::ip::tcp::socket socket);

  // Serves the connection until it closes, then tells the machine.  Ends only once its reader,
  // writer and watchdog have all ended.
  rt::Task<void> serve();

  void wake_writer() override {
    if (writer_waiting_) wake_.cancel();
  }
  void shut_down() override;
  void connected() override { watchdog_.cancel(); }  // the watchdog re-arms for keep-alive

 private:
  using Clock = std::chrono::steady_clock;
  rt::Task<void> read_loop();
  rt::Task<void> write_loop();
  rt::Task<void> watch();

  SessionMachine& machine_;
  const BrokerConfig& config_;
  std::unique_ptr<mqtt::WsStream> ws_;
  std::string wbuf_;                    // the batch being written
  boost::asio::steady_timer wake_;      // the writer waits here for `out`
  bool writer_waiting_ = false;
  boost::asio::steady_timer drained_;   // the reader waits here while `out` is above the high-water mark
  boost::asio::steady_timer watchdog_;
  Clock::time_point connect_deadline_;
  Clock::time_point last_rx_;
};

}  // namespace vel::service::mqttd
