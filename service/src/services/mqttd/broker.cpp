// The broker's listener: accepts connections on the bound socket and hands each to a connection
// shell over the one session machine; stopping ends the accept loop and every connection.
#include "services/mqttd/broker.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <optional>
#include <unordered_set>

#include "base/log.hpp"
#include "services/mqttd/connection.hpp"
#include "services/mqttd/session_machine.hpp"

namespace vel::service::mqttd {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {
constexpr auto kAwait = asio::as_tuple(asio::use_awaitable);
}  // namespace

struct Broker::Impl : std::enable_shared_from_this<Broker::Impl> {
  Impl(asio::io_context& c, BrokerConfig cfg)
      : ctx(c), config(cfg), machine(config), pause(c), all_ended(c, Clock::time_point::max()) {}

  asio::io_context& ctx;
  const BrokerConfig config;
  SessionMachine machine;
  std::optional<tcp::acceptor> acceptor;
  bool stopped = false;
  std::unordered_set<std::shared_ptr<Connection>> connections;
  std::shared_ptr<SendBatch> batch = std::make_shared<SendBatch>();
  asio::steady_timer pause;       // between accepts, and after a failed accept
  asio::steady_timer all_ended;   // woken when the last connection ends after `stop`

  rt::Task<Status> accept_loop() {
    while (!stopped) {
      auto [ec, sock] = co_await acceptor->async_accept(kAwait);
      if (stopped) break;
      if (ec) {
        if (ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor) break;
        // Out of descriptors or a connection reset before accept: wait a little and go on.
        log::warn(kLogTarget, "MQTT broker accept failed: " + ec.message());
        pause.expires_after(std::chrono::milliseconds(100));
        co_await pause.async_wait(kAwait);
        continue;
      }
      if (connections.size() >= config.max_connections) {
        log::warn(kLogTarget, "MQTT connection limit reached, connection refused",
                  {{"max_connections", static_cast<std::uint64_t>(config.max_connections)}});
        boost::system::error_code ignored;
        sock.close(ignored);
      } else {
        auto conn = std::make_shared<Connection>(ctx, machine, config, batch, std::move(sock));
        connections.insert(conn);
        asio::co_spawn(ctx, serve(conn), [](std::exception_ptr e) {
          if (!e) return;
          try {
            std::rethrow_exception(e);
          } catch (const std::exception& ex) {
            log::error(kLogTarget, std::string("MQTT connection task failed: ") + ex.what());
          } catch (...) {
            log::error(kLogTarget, "MQTT connection task failed");
          }
        });
      }
      if (config.accept_pause.count() > 0) {
        pause.expires_after(config.accept_pause);
        co_await pause.async_wait(kAwait);
      }
    }
    // After `stop` every connection is shut down; their tasks end at their next resumption.
    while (stopped && !connections.empty()) {
      all_ended.expires_at(Clock::time_point::max());
      co_await all_ended.async_wait(kAwait);
    }
    co_return ok();
  }

  // One connection's task: the shell's work, then the listener's count.
  rt::Task<void> serve(std::shared_ptr<Connection> conn) {
    auto self = shared_from_this();
    struct Forget {
      Impl& impl;
      std::shared_ptr<Connection>& conn;
      ~Forget() {
        conn->shut_down();
        impl.connections.erase(conn);
        if (impl.stopped && impl.connections.empty()) impl.all_ended.cancel();
      }
    } forget{*this, conn};
    co_await conn->serve();
  }

  void stop() {
    stopped = true;
    pause.cancel();
    if (acceptor) {
      boost::system::error_code ignored;
      acceptor->close(ignored);
    }
    auto all = connections;
    for (const auto& c : all) c->shut_down();
    if (connections.empty()) all_ended.cancel();
  }
};

Broker::Broker(asio::io_context& ctx, BrokerConfig config) : impl_(std::make_shared<Impl>(ctx, config)) {}
Broker::~Broker() = default;

rt::Task<Status> Broker::run(tcp::acceptor acceptor) {
  auto impl = impl_;
  impl->acceptor.emplace(std::move(acceptor));
  co_return co_await impl->accept_loop();
}

void Broker::stop() { impl_->stop(); }

std::size_t Broker::connection_count() const { return impl_->connections.size(); }

}  // namespace vel::service::mqttd
