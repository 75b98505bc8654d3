// Test support for the MQTT client: a scripted broker built from the codec and the WebSocket
// adapter, a listener that never answers, a meter that counts, a handler that collects, and
// bounded waits.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>

#include "base/runtime.hpp"
#include "mqtt/mqtt_service.hpp"
#include "mqtt/codec.hpp"
#include "telemetry/api.hpp"

namespace vel::mqtt {
class MqttServiceImpl;  // mqtt/engine.hpp
}  // namespace vel::mqtt

namespace vel::mqtt::testing {

using namespace std::chrono_literals;

// Polls `pred` until it holds or `timeout` passes; returns its last answer.
bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 10s);

// A free TCP port on 127.0.0.1, or the loopback `address` given (bound and released at once).
std::uint16_t free_port(const std::string& address = "127.0.0.1");

// Whether this machine has the IPv6 loopback address ::1 to listen on.
bool ipv6_loopback();

// Runs `t` on `rt` from a plain thread and returns its value (bounded: fails the test and throws
// after `timeout`).
template <class T>
T run(rt::Runtime& rt, rt::Task<T> t, std::chrono::milliseconds timeout = 30s);
void run(rt::Runtime& rt, rt::Task<void> t, std::chrono::milliseconds timeout = 30s);

// One packet a client sent to the scripted broker, with the number of the connection (1, 2, ...).
struct Received {
  int conn = 0;
  Packet packet;
};

// An MQTT broker over WebSocket on 127.0.0.1 (or the loopback `address` given) that records what
// it gets, the Host of each upgrade request included, and answers by a script:
// CONNACK (unless `answer_connect` is false), SUBACK, PUBACK (unless `ack_publish` is false),
// PINGRESP.  A QoS 0/1 PUBLISH that
// `refuse_publish` selects closes the publishing connection, as a broker does with a message it
// will not route.  It delivers nothing to anybody.
// Thread safety: all members may be used from any thread.
class ScriptedBroker {
 public:
  explicit ScriptedBroker(const std::string& address = "127.0.0.1");
  ~ScriptedBroker();
  std::uint16_t port() const { return port_; }

  std::atomic<bool> answer_connect{true};
  std::atomic<bool> ack_publish{true};
  void set_refuse_publish(std::function<bool(const Publish&)> f);

  std::vector<Received> received() const;
  // Publishes received so far (all connections), in arrival order.
  std::vector<Publish> publishes() const;
  int connects() const;  // CONNECT packets received
  int accepted() const;  // TCP connections accepted
  // The Host header of each upgrade request, as sent, in arrival order.
  std::vector<std::string> upgrade_hosts() const;
  // Waits until the received packets satisfy `pred`.
  bool wait_for(const std::function<bool(const std::vector<Received>&)>& pred, std::chrono::milliseconds timeout = 10s);
  // Closes every open connection.
  void drop_all();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::uint16_t port_ = 0;
};

// A TCP listener on 127.0.0.1 that accepts connections and never reads or writes a byte.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  std::uint16_t port() const { return port_; }
  int accepted() const { return accepted_.load(); }

 private:
  boost::asio::io_context ctx_;
  boost::asio::ip::tcp::acceptor acc_;
  std::vector<boost::asio::ip::tcp::socket> held_;
  std::thread thread_;
  std::atomic<int> accepted_{0};
  std::uint16_t port_ = 0;
};

// A meter provider whose counters and histograms sum up per instrument name.
// Thread safety: all members may be used from any thread.
class CountingMeterProvider : public otel::MeterProvider {
 public:
  std::shared_ptr<otel::Meter> meter(std::string_view) override;
  std::uint64_t count(const std::string& name) const;
  std::uint64_t recordings(const std::string& name) const;  // histogram recordings
  void reset();

  struct Data {
    mutable std::mutex mu;
    std::map<std::string, std::uint64_t> sums;
    std::map<std::string, std::uint64_t> records;
  };

 private:
  std::shared_ptr<Data> data_ = std::make_shared<Data>();
};

// Installed once per test binary; counts the engine's instruments.
CountingMeterProvider& counting_meter();

// A handler that collects (topic, payload) pairs.
class Collector {
 public:
  struct Message {
    std::string topic, payload;
  };
  std::unique_ptr<MqttMessageHandler> handler();
  std::vector<Message> messages() const;
  // Waits until a message on `topic` has arrived and returns the first such one.
  std::optional<Message> wait_topic(const std::string& topic, std::chrono::milliseconds timeout = 10s) const;
  std::size_t size() const;

  struct Data {
    mutable std::mutex mu;
    std::vector<Message> msgs;
  };

 private:
  std::shared_ptr<Data> data_ = std::make_shared<Data>();
};

// Engine parameters for a broker at ws://127.0.0.1:`port` that reconnect quickly and keep trying.
MqttServiceImplParameters params_for(std::uint16_t port, std::string id,
                                     std::chrono::milliseconds initial_backoff = 20ms);

// Publishes `topic` from `engine` until `collector` has seen it: proves the subscription is live.
bool await_own_echo(rt::Runtime& rt, MqttServiceImpl& engine, const Collector& collector, const std::string& topic);

// ---- template implementation ----

template <class T>
T run(rt::Runtime& rt, rt::Task<T> t, std::chrono::milliseconds timeout) {
  std::optional<T> out;
  auto wrap = [](rt::Task<T> inner, std::optional<T>* o) -> rt::Task<void> { o->emplace(co_await std::move(inner)); };
  run(rt, wrap(std::move(t), &out), timeout);
  return std::move(*out);
}

}  // namespace vel::mqtt::testing
