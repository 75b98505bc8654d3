#include "support.hpp"

// GCC 12 false positive on asio coroutine frames (see the engine sources).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <gtest/gtest.h>

#include "mqtt/engine.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>

#include "mqtt/ws_stream.hpp"

namespace vel::mqtt::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;

// The predicate is tested before the clock, so it runs at least once even with a zero timeout, and
// once more after the last sleep.
bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(5ms);
  }
}

// Port 0 lets the system choose. The acceptor closes on return, so the port is released for the
// caller to bind but is not reserved.
std::uint16_t free_port(const std::string& address) {
  asio::io_context ctx;
  tcp::acceptor a(ctx, tcp::endpoint(asio::ip::make_address(address), 0));
  return a.local_endpoint().port();
}

// Binds for real instead of only opening a socket: a system may support IPv6 and still have no ::1
// assigned. Errors land in ec, so either case gives false and no exception.
bool ipv6_loopback() {
  asio::io_context ctx;
  tcp::acceptor a(ctx);
  boost::system::error_code ec;
  const tcp::endpoint ep(asio::ip::make_address("::1"), 0);
  a.open(ep.protocol(), ec);
  if (!ec) a.bind(ep, ec);
  return !ec;
}

// Blocks the calling thread until the task ends. A failure is both recorded and thrown, because a
// gtest assertion in a helper would leave only the helper, not the test that called it.
void run(rt::Runtime& rt, rt::Task<void> t, std::chrono::milliseconds timeout) {
  rt::TaskHandle h = rt::spawn(rt.executor(), std::move(t));
  auto outcome = h.wait_for(timeout);
  if (!outcome) {
    ADD_FAILURE() << "task did not end within " << timeout.count() << "ms";
    // The task may refer to objects of the test that the throw is about to destroy, so it gets up
    // to 5 seconds to unwind first.
    h.cancel();
    h.wait_for(5s);
    throw std::runtime_error("task timed out");
  }
  if (outcome->kind != rt::TaskOutcome::Kind::Finished) {
    ADD_FAILURE() << "task ended as " << outcome->debug();
    throw std::runtime_error("task failed");
  }
}

// ---- ScriptedBroker ----

struct ScriptedBroker::Impl {
  // Declared before the acceptor, which is built on its context and must be destroyed before it.
  rt::Runtime rt{2};
  tcp::acceptor acc{rt.context()};
  // Guards the records, the refusal predicate, the task handles and both counters below.
  mutable std::mutex mu;
  std::condition_variable cv;
  std::vector<Received> got;
  std::vector<std::string> hosts;
  std::function<bool(const Publish&)> refuse;
  // Slot 0 holds the accept loop and the connections follow; drop_all() and the destructor rely on
  // that.
  std::vector<rt::TaskHandle> conns;
  // Counts CONNECT packets, while accepted counts TCP connections: a socket whose upgrade fails
  // raises only the latter.
  int connects = 0;
  int accepted = 0;
  ScriptedBroker* owner = nullptr;

  // Called before the reply is written, so a client that has its answer can count on the packet
  // being on record.
  void record(int conn, const Packet& p) {
    std::lock_guard lk(mu);
    got.push_back({conn, p});
    if (std::holds_alternative<Connect>(p)) ++connects;
    cv.notify_all();
  }

  // Records the Host of the upgrade request, read without taking it from the socket: the
  // WebSocket adapter reads the request next and puts its own gate on it.  Waits at most about a
  // second for the request's header to arrive in full.
  rt::Task<void> note_host(tcp::socket& sock) {
    for (int tries = 0; tries < 1000; ++tries) {
      // Peeked bytes stay in the socket, so wait_read completes at once on the next try. The pause
      // keeps a half-arrived header from turning this into a busy loop.
      if (tries > 0) {
        asio::steady_timer pause(sock.get_executor(), 1ms);
        co_await pause.async_wait(asio::as_tuple(asio::use_awaitable));
      }
      auto [wec] = co_await sock.async_wait(tcp::socket::wait_read, asio::as_tuple(asio::use_awaitable));
      if (wec) co_return;
      char buf[4096];
      boost::system::error_code ec;
      const std::size_t n = sock.receive(asio::buffer(buf), tcp::socket::message_peek, ec);
      if (ec || n == 0) co_return;
      // A fresh parser for each try, since every peek starts again at the first byte. An
      // incomplete header shows as not done, whatever ec says.
      beast::http::request_parser<beast::http::empty_body> parser;
      parser.put(asio::buffer(buf, n), ec);
      if (!parser.is_header_done()) continue;
      std::lock_guard lk(mu);
      hosts.emplace_back(parser.get()[beast::http::field::host]);
      co_return;
    }
  }

  // Serves one connection until a read, a decode or a write fails, or a publish is refused. The
  // host is noted first because accept() consumes the request.
  rt::Task<void> serve(tcp::socket sock, int conn) {
    co_await note_host(sock);
    auto ws = co_await WsStream::accept(std::move(sock));
    if (!ws) co_return;
    auto& s = **ws;
    Decoder dec(1 << 20);
    std::string buf;
    for (;;) {
      buf.clear();
      auto n = co_await s.read_some(buf);
      if (!n) co_return;
      dec.feed(buf);
      // One read can bring several packets or just part of one, so the decoder is drained before
      // the next read.
      for (;;) {
        auto next = dec.next();
        // Two levels of result: a failed outer one means undecodable input and ends the
        // connection, an empty inner one means more bytes are needed.
        if (!next || !*next) {
          if (!next) co_return;
          break;
        }
        Packet p = std::move(**next);
        record(conn, p);
        std::string out;
        if (std::holds_alternative<Connect>(p)) {
          // With answer_connect off, the CONNECT is on record but the client gets no reply.
          if (owner->answer_connect.load()) out = encode(Connack{});
        } else if (auto* sub = std::get_if<Subscribe>(&p)) {
          Suback a;
          a.packet_id = sub->packet_id;
          // One code per filter, in the order of the request, granting the QoS that was asked for.
          for (auto& f : sub->subscriptions) a.return_codes.push_back(static_cast<std::uint8_t>(f.qos));
          out = encode(a);
        } else if (auto* pub = std::get_if<Publish>(&p)) {
          std::function<bool(const Publish&)> refuse_now;
          {
            // Copied out so that the predicate runs without the lock. It may then call the
            // broker's own accessors, which take the same mutex.
            std::lock_guard lk(mu);
            refuse_now = refuse;
          }
          // A refused publish is already recorded, but the connection drops without a PUBACK.
          if (refuse_now && refuse_now(*pub)) {
            s.shutdown_now();
            co_return;
          }
          if (pub->qos == QoS::AtLeastOnce && owner->ack_publish.load()) out = encode(Puback{pub->packet_id});
        } else if (std::holds_alternative<Pingreq>(p)) {
          out = encode(Pingresp{});
        }
        if (!out.empty()) {
          auto st = co_await s.write(out);
          if (!st) co_return;
        }
      }
    }
  }

  rt::Task<void> accept_loop() {
    for (;;) {
      auto [ec, sock] = co_await acc.async_accept(asio::as_tuple(asio::use_awaitable));
      if (ec) co_return;
      int n;
      {
        std::lock_guard lk(mu);
        // Connections are numbered from 1, and this number is the one stored with each received
        // packet.
        n = ++accepted;
      }
      auto h = rt::spawn(rt.executor(), serve(std::move(sock), n));
      std::lock_guard lk(mu);
      conns.push_back(h);
    }
  }
};

// The socket listens before the runtime starts, so a client can connect as soon as the constructor
// returns. The accept loop's handle has to be the first in the list.
ScriptedBroker::ScriptedBroker(const std::string& address) : impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
  tcp::endpoint ep(asio::ip::make_address(address), 0);
  impl_->acc.open(ep.protocol());
  impl_->acc.bind(ep);
  impl_->acc.listen();
  port_ = impl_->acc.local_endpoint().port();
  impl_->rt.start();
  impl_->conns.push_back(rt::spawn(impl_->rt.executor(), impl_->accept_loop()));
}

ScriptedBroker::~ScriptedBroker() {
  // The accept loop goes first: a client still running (one that reconnects as soon as its
  // connection drops) must not add a connection to the list while it is taken down.
  rt::TaskHandle accept_loop;
  {
    std::lock_guard lk(impl_->mu);
    accept_loop = impl_->conns.front();
  }
  accept_loop.cancel();
  accept_loop.wait_for(5s);
  std::vector<rt::TaskHandle> conns;
  {
    std::lock_guard lk(impl_->mu);
    // Taken out under the lock but awaited without it, because a connection still finishing may
    // need the mutex to record a packet.
    conns.swap(impl_->conns);
  }
  // All are cancelled before the first wait, so they wind down side by side.
  for (auto& h : conns) h.cancel();
  for (auto& h : conns) h.wait_for(5s);
  impl_->rt.stop();
}

void ScriptedBroker::set_refuse_publish(std::function<bool(const Publish&)> f) {
  std::lock_guard lk(impl_->mu);
  impl_->refuse = std::move(f);
}

std::vector<Received> ScriptedBroker::received() const {
  std::lock_guard lk(impl_->mu);
  return impl_->got;
}

std::vector<Publish> ScriptedBroker::publishes() const {
  std::vector<Publish> out;
  for (auto& r : received())
    if (auto* p = std::get_if<Publish>(&r.packet)) out.push_back(*p);
  return out;
}

int ScriptedBroker::connects() const {
  std::lock_guard lk(impl_->mu);
  return impl_->connects;
}

int ScriptedBroker::accepted() const {
  std::lock_guard lk(impl_->mu);
  return impl_->accepted;
}

// A connection whose header never arrived leaves no entry, so positions here need not match
// connection numbers.
std::vector<std::string> ScriptedBroker::upgrade_hosts() const {
  std::lock_guard lk(impl_->mu);
  return impl_->hosts;
}

// The predicate runs with the mutex held, so it must look only at its argument: calling received()
// or another accessor from it would deadlock.
bool ScriptedBroker::wait_for(const std::function<bool(const std::vector<Received>&)>& pred,
                              std::chrono::milliseconds timeout) {
  std::unique_lock lk(impl_->mu);
  return impl_->cv.wait_for(lk, timeout, [&] { return pred(impl_->got); });
}

// Cuts the current connections but keeps the accept loop, so clients can reconnect to the same
// port.
void ScriptedBroker::drop_all() {
  std::vector<rt::TaskHandle> hs;
  {
    std::lock_guard lk(impl_->mu);
    hs.assign(impl_->conns.begin() + 1, impl_->conns.end());  // the first is the accept loop
    impl_->conns.resize(1);
  }
  for (auto& h : hs) h.cancel();
  for (auto& h : hs) h.wait_for(5s);
}

// ---- SilentListener ----

SilentListener::SilentListener() : acc_(ctx_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
  port_ = acc_.local_endpoint().port();
  struct Loop {
    SilentListener* self;
    void operator()(boost::system::error_code ec, tcp::socket s) {
      if (ec) return;
      // Keeping the socket holds the connection open; if it were destroyed here, the client would
      // see a close instead of silence.
      self->held_.push_back(std::move(s));
      ++self->accepted_;
      // Each accept queues the next, which also keeps the context supplied with work.
      self->acc_.async_accept(Loop{self});
    }
  };
  acc_.async_accept(Loop{this});
  // Started after the first accept is queued, since run() returns at once when there is nothing to
  // do.
  thread_ = std::thread([this] { ctx_.run(); });
}

SilentListener::~SilentListener() {
  // Posted so that the sockets are closed on the thread that uses them. Closing the acceptor fails
  // the pending accept, the loop does not renew it, run() returns and the join can finish.
  asio::post(ctx_, [this] {
    boost::system::error_code e;
    acc_.close(e);
    for (auto& s : held_) s.close(e);
  });
  thread_.join();
}

// ---- CountingMeterProvider ----

namespace {

// Adds to a sum kept under its name, so counters of the same name share one total. Attributes are
// ignored.
struct CountingCounter : otel::Counter {
  std::shared_ptr<CountingMeterProvider::Data> d;
  std::string name;
  void add(std::uint64_t v, const otel::Attributes&) override {
    std::lock_guard lk(d->mu);
    d->sums[name] += v;
  }
};
// Counts how often a value is recorded and drops the value itself.
struct CountingHistogram : otel::Histogram {
  std::shared_ptr<CountingMeterProvider::Data> d;
  std::string name;
  void record(double, const otel::Attributes&) override {
    std::lock_guard lk(d->mu);
    d->records[name] += 1;
  }
};
struct NullUpDown : otel::UpDownCounter {
  void add(std::int64_t, const otel::Attributes&) override {}
};
struct NullGauge : otel::Gauge {
  void record(double, const otel::Attributes&) override {}
};
struct CountingMeter : otel::Meter {
  std::shared_ptr<CountingMeterProvider::Data> d;
  std::shared_ptr<otel::Counter> u64_counter(std::string name, std::string, std::string) override {
    auto c = std::make_shared<CountingCounter>();
    c->d = d;
    c->name = std::move(name);
    return c;
  }
  std::shared_ptr<otel::UpDownCounter> i64_up_down_counter(std::string, std::string, std::string) override {
    return std::make_shared<NullUpDown>();
  }
  std::shared_ptr<otel::Histogram> f64_histogram(std::string name, std::string, std::string) override {
    auto h = std::make_shared<CountingHistogram>();
    h->d = d;
    h->name = std::move(name);
    return h;
  }
  std::shared_ptr<otel::Gauge> f64_gauge(std::string, std::string, std::string) override {
    return std::make_shared<NullGauge>();
  }
};

}  // namespace

// The meter's name is ignored: all meters write to the same data.
std::shared_ptr<otel::Meter> CountingMeterProvider::meter(std::string_view) {
  auto m = std::make_shared<CountingMeter>();
  m->d = data_;
  return m;
}

std::uint64_t CountingMeterProvider::count(const std::string& name) const {
  std::lock_guard lk(data_->mu);
  auto it = data_->sums.find(name);
  return it == data_->sums.end() ? 0 : it->second;
}

std::uint64_t CountingMeterProvider::recordings(const std::string& name) const {
  std::lock_guard lk(data_->mu);
  auto it = data_->records.find(name);
  return it == data_->records.end() ? 0 : it->second;
}

// Instruments hold a name rather than a pointer to their entry, so existing ones go on counting
// from zero.
void CountingMeterProvider::reset() {
  std::lock_guard lk(data_->mu);
  data_->sums.clear();
  data_->records.clear();
}

// Installed as the global provider on the first call and kept for the whole process, so counts
// carry over between tests unless reset() is called.
CountingMeterProvider& counting_meter() {
  static std::shared_ptr<CountingMeterProvider> p = [] {
    auto m = std::make_shared<CountingMeterProvider>();
    otel::set_meter_provider(m);
    return m;
  }();
  return *p;
}

// ---- Collector ----

namespace {
// Shares the data with its Collector, so messages stay readable after the engine has destroyed the
// handler.
struct CollectingHandler : MqttMessageHandler {
  std::shared_ptr<Collector::Data> d;
  rt::Task<void> on_message(std::string topic, std::string payload) override {
    std::lock_guard lk(d->mu);
    d->msgs.push_back({std::move(topic), std::move(payload)});
    co_return;
  }
};
}  // namespace

// Each call makes a new handler over the same list, so one Collector can serve several
// subscriptions.
std::unique_ptr<MqttMessageHandler> Collector::handler() {
  auto h = std::make_unique<CollectingHandler>();
  h->d = data_;
  return h;
}

std::vector<Collector::Message> Collector::messages() const {
  std::lock_guard lk(data_->mu);
  return data_->msgs;
}

std::size_t Collector::size() const {
  std::lock_guard lk(data_->mu);
  return data_->msgs.size();
}

// Returns the earliest match and removes nothing, so asking again for the same topic gives the
// same message at once.
std::optional<Collector::Message> Collector::wait_topic(const std::string& topic, std::chrono::milliseconds timeout) const {
  std::optional<Message> found;
  wait_until(
      [&] {
        std::lock_guard lk(data_->mu);
        for (auto& m : data_->msgs)
          if (m.topic == topic) {
            found = m;
            return true;
          }
        return false;
      },
      timeout);
  return found;
}

MqttServiceImplParameters params_for(std::uint16_t port, std::string id, std::chrono::milliseconds initial_backoff) {
  MqttServiceImplParameters p;
  p.client_id = std::move(id);
  p.mqtt_url = "ws://127.0.0.1:" + std::to_string(port);
  // Short backoffs and a high failure limit let an engine ride out a broker restart without
  // slowing the test.
  p.reconnect.initial_backoff = initial_backoff;
  p.reconnect.max_backoff = 200ms;
  p.reconnect.max_failures = 1000;
  return p;
}

// A QoS 0 publish can be lost while the link or the subscription is not ready, so it is repeated
// up to 100 times with a 100 ms wait after each. The topic must match one of the collector's
// filters and be new to it: an earlier message on the same topic would count as the echo.
bool await_own_echo(rt::Runtime& rt, MqttServiceImpl& engine, const Collector& collector, const std::string& topic) {
  for (int i = 0; i < 100; ++i) {
    (void)run(rt, engine.publish(topic, "probe", QoS::AtMostOnce));
    if (collector.wait_topic(topic, 100ms)) return true;
  }
  return false;
}

}  // namespace vel::mqtt::testing
