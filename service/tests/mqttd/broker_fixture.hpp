// A broker on its own thread and a blocking WebSocket MQTT client for in-process broker tests.
#pragma once

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "mqtt/codec.hpp"
#include "services/mqttd/broker.hpp"

namespace vel::service::mqttd::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using namespace vel::mqtt;

// A broker serving 127.0.0.1 at a free port until destroyed.
class RunningBroker {
 public:
  explicit RunningBroker(BrokerConfig cfg) : broker_(ctx_, [&] {
    cfg.accept_pause = std::chrono::milliseconds(0);
    return cfg;
  }()) {
    tcp::acceptor acc(ctx_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    port_ = acc.local_endpoint().port();
    asio::co_spawn(ctx_, broker_.run(std::move(acc)), [](std::exception_ptr, Status) {});
    thread_ = std::thread([this] {
      ctx_.run();
      drained_.set_value();
    });
  }
  // Stops the broker and lets its connections wind down, so no coroutine is left suspended when
  // the context goes; a broker that does not drain within the bound is cut off.
  ~RunningBroker() {
    asio::post(ctx_, [this] { broker_.stop(); });
    if (drained_.get_future().wait_for(std::chrono::seconds(5)) != std::future_status::ready)
      ctx_.stop();
    thread_.join();
  }
  std::uint16_t port() const { return port_; }
  // Open connections, read on the broker's thread.
  std::size_t connections() {
    std::promise<std::size_t> p;
    asio::post(ctx_, [&] { p.set_value(broker_.connection_count()); });
    return p.get_future().get();
  }

 private:
  asio::io_context ctx_;
  Broker broker_;
  std::uint16_t port_ = 0;
  std::promise<void> drained_;
  std::thread thread_;
};

// A blocking client; every read gives up after `timeout` (a bound, not a measured time).
class Client {
 public:
  explicit Client(std::uint16_t port, std::string origin = {}, std::chrono::seconds timeout = std::chrono::seconds(10))
      : ws_(ctx_), timeout_(timeout) {
    boost::system::error_code ec;
    ws_.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
    if (ec) {
      error_ = ec.message();
      return;
    }
    ws_.set_option(beast::websocket::stream_base::decorator([origin](beast::websocket::request_type& req) {
      req.set(beast::http::field::sec_websocket_protocol, "mqtt");
      if (!origin.empty()) req.set(beast::http::field::origin, origin);
    }));
    ws_.handshake("127.0.0.1", "/mqtt", ec);
    if (ec) {
      error_ = ec.message();
      return;
    }
    ws_.binary(true);
    open_ = true;
  }
  bool open() const { return open_; }
  const std::string& error() const { return error_; }

  void send(const Packet& p) { send_raw(encode(p)); }
  void send_raw(std::string_view bytes) {
    boost::system::error_code ec;
    ws_.write(asio::buffer(bytes.data(), bytes.size()), ec);
  }

  // CONNECT and the CONNACK's return code (nullopt when none came).
  std::optional<Connack> connect(Connect c) {
    send(c);
    auto p = recv();
    if (!p) return std::nullopt;
    if (auto* a = std::get_if<Connack>(&*p)) return *a;
    return std::nullopt;
  }
  std::optional<Connack> connect(std::string id, bool clean = true, std::uint16_t keep_alive = 0) {
    return connect(Connect{.clean_session = clean, .keep_alive = keep_alive, .client_id = std::move(id)});
  }
  // SUBSCRIBE and the SUBACK's return codes.
  std::vector<std::uint8_t> subscribe(std::vector<Subscription> subs, std::uint16_t id = 1) {
    send(Subscribe{id, std::move(subs)});
    auto p = recv();
    if (p)
      if (auto* a = std::get_if<Suback>(&*p)) return a->return_codes;
    return {};
  }

  // The next packet; nullopt when the connection ended or the bound ran out.
  std::optional<Packet> recv() {
    for (;;) {
      if (!pending_.empty()) {
        Packet p = std::move(pending_.front());
        pending_.pop_front();
        return p;
      }
      if (!open_) return std::nullopt;
      beast::flat_buffer buf;
      boost::system::error_code ec;
      bool done = false;
      ws_.async_read(buf, [&](boost::system::error_code e, std::size_t) {
        ec = e;
        done = true;
      });
      ctx_.restart();
      ctx_.run_for(timeout_);
      if (!done) {  // the bound ran out: give up on this connection
        boost::system::error_code ignored;
        ws_.next_layer().close(ignored);
        ctx_.restart();
        ctx_.run();
        open_ = false;
        closed_by_peer_ = false;
        return std::nullopt;
      }
      if (ec) {
        open_ = false;
        closed_by_peer_ = true;
        return std::nullopt;
      }
      auto d = buf.data();
      dec_.feed(std::string_view(static_cast<const char*>(d.data()), d.size()));
      for (;;) {
        auto r = dec_.next();
        if (!r || !*r) break;
        pending_.push_back(std::move(**r));
      }
    }
  }
  // The next packet, which must be a `P`.
  template <class P>
  std::optional<P> recv_as() {
    auto p = recv();
    if (!p) return std::nullopt;
    if (auto* x = std::get_if<P>(&*p)) return *x;
    ADD_FAILURE() << "unexpected " << to_string(*p);
    return std::nullopt;
  }
  // True when the broker closes the connection (reading until then); false when the bound ran out.
  bool closed_by_broker() {
    while (recv()) {
    }
    return closed_by_peer_;
  }
  void close() {
    boost::system::error_code ec;
    ws_.next_layer().close(ec);
    open_ = false;
  }

 private:
  asio::io_context ctx_;
  beast::websocket::stream<tcp::socket> ws_;
  Decoder dec_;
  std::deque<Packet> pending_;
  bool open_ = false;
  bool closed_by_peer_ = false;
  std::string error_;
  std::chrono::seconds timeout_;
};

}  // namespace vel::service::mqttd::test
