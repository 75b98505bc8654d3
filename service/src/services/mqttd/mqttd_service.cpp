// The broker service: binds the port once and runs the broker on a thread of its own.
#include "services/mqttd/mqttd_service.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "services/mqttd/broker.hpp"

namespace vel::service {
namespace {

// Binds and listens on 127.0.0.1:0; returns the descriptor and the chosen port, or -1.
int bind_loopback_ephemeral(std::uint16_t& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(addr.sin_port);
  return fd;
}

// The broker thread: serves the listening socket until the process ends.
void run_broker(int fd, std::uint16_t port) {
  namespace asio = boost::asio;
  asio::io_context ctx(1);
  asio::ip::tcp::acceptor acceptor(ctx);
  boost::system::error_code ec;
  acceptor.assign(asio::ip::tcp::v4(), fd, ec);
  if (ec) {
    log::error(mqttd::kLogTarget, "MQTT broker cannot use its listening socket: " + ec.message());
    ::close(fd);
    return;
  }
  mqttd::Broker broker(ctx, mqttd::BrokerConfig{});
  log::info(mqttd::kLogTarget, "MQTT broker starting at ws://127.0.0.1:" + std::to_string(port));
  std::optional<Status> result;
  asio::co_spawn(ctx, broker.run(std::move(acceptor)), [&](std::exception_ptr e, Status st) {
    result = e ? Status(Error("MQTT broker failed")) : std::move(st);
  });
  ctx.run();
  if (result && !result->ok()) log::error(mqttd::kLogTarget, "MQTT broker stopped: " + result->error().text());
}

}  // namespace

std::uint16_t MqttdService::get_port() {
  if (started_.load(std::memory_order_acquire)) return port_;
  ensure_started();
  return port_;
}

void MqttdService::ensure_started() {
  std::call_once(port_once_, [this] {
    std::uint16_t port = 0;
    int fd = bind_loopback_ephemeral(port);
    if (fd < 0) vel::fatal("failed to bind to an ephemeral port");
    listen_fd_ = fd;
    port_ = port;
  });
  std::call_once(started_once_, [this] {
    try {
      std::thread(run_broker, listen_fd_, port_).detach();
    } catch (const std::system_error&) {
      vel::fatal("failed to spawn thread");
    }
    started_.store(true, std::memory_order_release);
  });
}

std::shared_ptr<MqttdServiceInterface> make_mqttd_service() { return std::make_shared<MqttdService>(); }

}  // namespace vel::service
