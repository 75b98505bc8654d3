// Throughput and latency of MQTT over WebSocket: N publishers and M subscribers on one topic tree,
// QoS 0 and QoS 1, against the embedded broker (started through MqttdService, in a process of its
// own) and against mosquitto with a WebSocket listener, in the same run.
//
//   build/bench/mqtt_broker_bench [--benchmark_filter=...] [--benchmark_repetitions=5]
//
// Every subscriber subscribes to "bench/#"; each publisher publishes `kPerPublisher` messages of
// 64 bytes per iteration on "bench/<n>", QoS 1 publishers keep at most `kWindow` unacknowledged.
// msgs_per_s counts messages delivered to subscribers per second, from the first publish to the
// last delivery; latency is publish-to-delivery; delivered_pct shows what the queue limits (256
// in flight and 256 queued per client, on both brokers) dropped when publishers outrun a
// subscriber.  At full speed the latency is mostly the length of the queues: while any one of
// the busy threads (a publisher, the broker, a subscriber) waits for a CPU, messages pile up
// behind it, the more the faster the rest goes.  So after the timed iterations the same clients
// run at a fixed load (`kPacedRate` deliveries per second in every shape), where the latency is
// the time through the broker: paced_p50_us and paced_p99_us.
//
// Each shape runs against both brokers back to back; after the run a table sets ours beside
// mosquitto per QoS and shape (the median over --benchmark_repetitions when given): the throughput
// ratio (ours / mosquitto, above 1 is faster) and the p99 ratios (below 1 is better).  On a busy
// machine, other programs' slices show in the p99s; `nice -n -10` keeps most of them out.
//
// Every client runs on a thread of its own with an io_context of its own, as separate client
// programs would.  (Clients sharing a pool of threads waited for each other: a subscriber's
// handler sat behind a publisher's on the same thread, and the pool's threads woke each other onto
// one CPU, so the figures showed the bench's own scheduling.)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <thread>

#include "mqtt/codec.hpp"
#include "mqtt/ws_stream.hpp"
#include "process.hpp"
#include "services/mqttd/interface.hpp"

namespace {

namespace asio = boost::asio;
using namespace vel::mqtt;
using Clock = std::chrono::steady_clock;

constexpr int kPerPublisher = 2000;
constexpr int kWindow = 16;
constexpr std::size_t kPayload = 64;
// The latency at a fixed load: in every shape the publishers together deliver `kPacedRate`
// messages per second (each publishes at kPacedRate / (pubs * subs)), `kPacedDeliveries` per
// round, well below what either broker carries.
constexpr double kPacedRate = 20'000;
constexpr int kPacedDeliveries = 6000;
constexpr int kPacedRounds = 3;

// Our broker in a process of its own, as mosquitto is: this program started again with
// `kServeBroker`, which starts the broker, prints its port and serves until its input closes.
constexpr const char* kServeBroker = "--serve-broker";

[[noreturn]] void serve_broker() {
  auto svc = vel::service::make_mqttd_service();
  std::printf("%u\n", unsigned{svc->get_port()});
  std::fflush(stdout);
  char buf[256];
  while (::read(STDIN_FILENO, buf, sizeof buf) > 0) {
  }
  // The broker's thread is still running: end without destroying what it may use.
  std::_Exit(0);
}

class Velmaris {
 public:
  Velmaris() : proc_(vel::testing::Process::Options{.exe = "/proc/self/exe", .args = {kServeBroker}}) {
    auto line = proc_.read_line(std::chrono::seconds(10));
    if (line) port_ = static_cast<std::uint16_t>(std::stoul(*line));
  }
  std::uint16_t port() const { return port_; }

 private:
  vel::testing::Process proc_;
  std::uint16_t port_ = 0;
};

std::uint16_t velmaris_port() {
  static Velmaris v;
  return v.port();
}

std::uint16_t free_port() {
  asio::io_context ctx;
  asio::ip::tcp::acceptor a(ctx, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  return a.local_endpoint().port();
}

bool port_open(std::uint16_t port) {
  asio::io_context ctx;
  asio::ip::tcp::socket s(ctx);
  boost::system::error_code ec;
  s.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
  return !ec;
}

// mosquitto on 127.0.0.1 with a plain TCP listener beside the WebSocket one (it needs both).
class Mosquitto {
 public:
  Mosquitto() {
    const char* exe = "/usr/sbin/mosquitto";
    if (::access(exe, X_OK) != 0) return;
    const std::uint16_t tcp = free_port();
    ws_port_ = free_port();
    vel::testing::write_file(dir_ / "mosquitto.conf",
                             "per_listener_settings false\nallow_anonymous true\npersistence false\n"
                             "log_dest stderr\nlog_type error\nmax_inflight_messages 256\n"
                             "max_queued_messages 256\n"
                             "listener " + std::to_string(tcp) + " 127.0.0.1\n"
                             "listener " + std::to_string(ws_port_) + " 127.0.0.1\nprotocol websockets\n");
    proc_.emplace(vel::testing::Process::Options{.exe = exe, .args = {"-c", (dir_ / "mosquitto.conf").string()}});
    for (int i = 0; i < 500 && !port_open(ws_port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!port_open(ws_port_)) ws_port_ = 0;
  }
  std::uint16_t port() const { return ws_port_; }

 private:
  vel::testing::TempDir dir_;
  std::optional<vel::testing::Process> proc_;
  std::uint16_t ws_port_ = 0;
};

Mosquitto& mosquitto() {
  static Mosquitto m;
  return m;
}

struct Conn {
  std::unique_ptr<WsStream> ws;
  Decoder dec;
  std::string in;
};

// Reads until one packet is decoded.
asio::awaitable<std::optional<Packet>> next_packet(Conn& c) {
  for (;;) {
    auto r = c.dec.next();
    if (!r) co_return std::nullopt;
    if (*r) co_return std::move(**r);
    c.in.clear();
    auto n = co_await c.ws->read_some(c.in);
    if (!n) co_return std::nullopt;
    c.dec.feed(c.in);
  }
}

// A connected client, or null.
asio::awaitable<std::unique_ptr<Conn>> open_conn(asio::any_io_executor ex, std::uint16_t port, std::string id) {
  auto ws = co_await WsStream::connect(ex, "127.0.0.1", port);
  if (!ws) co_return nullptr;
  auto c = std::make_unique<Conn>();
  c->ws = std::move(*ws);
  // (Packets are encoded outside the co_await expression: GCC 12 mishandles temporaries there.)
  const std::string hello = encode(Connect{.client_id = id});
  auto st = co_await c->ws->write(hello);
  if (!st) co_return nullptr;
  auto ack = co_await next_packet(*c);
  if (!ack || !std::holds_alternative<Connack>(*ack)) co_return nullptr;
  co_return std::move(c);
}

// SUBSCRIBE to "bench/#"; true once the SUBACK arrived.
asio::awaitable<bool> subscribe_all(Conn& c, QoS qos) {
  Subscribe sub;
  sub.packet_id = 1;
  sub.subscriptions.push_back(Subscription{std::string("bench/#"), qos});
  const std::string wire = encode(sub);
  auto st = co_await c.ws->write(wire);
  if (!st) co_return false;
  auto ack = co_await next_packet(c);
  co_return ack && std::holds_alternative<Suback>(*ack);
}

std::int64_t now_ns() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

struct Shared {
  std::atomic<std::uint64_t> received{0};
  std::atomic<std::int64_t> last_delivery_ns{0};
  std::atomic<bool> stop{false};
};

// The thread of one client: a single-threaded io_context of its own, as a client program of its
// own would have, so that no client's work waits for another client's thread.
class ClientThread {
 public:
  ClientThread() : guard_(asio::make_work_guard(ctx_)), thread_([this] { ctx_.run(); }) {}
  ~ClientThread() { finish(); }
  asio::io_context::executor_type executor() { return ctx_.get_executor(); }
  // Runs `f` on the client's thread and waits for it.
  template <class F>
  void run_here(F f) {
    std::promise<void> done;
    asio::post(ctx_, [&] {
      f();
      done.set_value();
    });
    done.get_future().wait();
  }
  // Lets the thread end once its work is done (every connection closed), and waits for it.
  void finish() {
    guard_.reset();
    if (thread_.joinable()) thread_.join();
  }

 private:
  asio::io_context ctx_{1};
  asio::executor_work_guard<asio::io_context::executor_type> guard_;
  std::thread thread_;
};

struct Subscriber {
  ClientThread io;
  std::unique_ptr<Conn> conn;
  std::vector<std::uint32_t> latency_us;  // touched only by its own thread while running
};

asio::awaitable<void> subscriber_loop(Subscriber& s, Shared& sh) {
  Conn& c = *s.conn;
  std::string acks;
  while (!sh.stop.load(std::memory_order_relaxed)) {
    c.in.clear();
    auto n = co_await c.ws->read_some(c.in);
    if (!n) co_return;
    c.dec.feed(c.in);
    const std::int64_t now = now_ns();
    std::uint64_t got = 0;
    for (;;) {
      auto r = c.dec.next();
      if (!r || !*r) break;
      if (auto* p = std::get_if<Publish>(&**r)) {
        std::int64_t sent = 0;
        if (p->payload.size() >= sizeof sent) std::memcpy(&sent, p->payload.data(), sizeof sent);
        s.latency_us.push_back(static_cast<std::uint32_t>(std::max<std::int64_t>(0, now - sent) / 1000));
        if (p->qos == QoS::AtLeastOnce) encode(Puback{p->packet_id}, acks);
        ++got;
      }
    }
    if (!acks.empty()) {
      auto st = co_await c.ws->write(acks);
      acks.clear();
      if (!st) co_return;
    }
    if (got > 0) {
      sh.last_delivery_ns.store(now, std::memory_order_relaxed);
      sh.received.fetch_add(got, std::memory_order_release);
    }
  }
}

struct Publisher {
  ClientThread io;
  std::unique_ptr<Conn> conn;
  int inflight = 0;
  std::optional<asio::steady_timer> acked;  // the writer waits here while the window is full
  std::optional<asio::steady_timer> pace;   // and here until the next message is due
};

asio::awaitable<void> ack_reader(Publisher& p) {
  for (;;) {
    auto pk = co_await next_packet(*p.conn);
    if (!pk) co_return;
    if (std::holds_alternative<Puback>(*pk)) {
      --p.inflight;
      p.acked->cancel();
    }
  }
}

// Publishes `n` messages: as fast as the window lets, or one every `interval` when it is not zero
// (a message that is late goes at once).
asio::awaitable<void> publish_batch(Publisher& p, int n, QoS qos, std::string topic, Shared& sh,
                                    Clock::duration interval = {}) {
  std::uint16_t id = 0;
  std::string payload(kPayload, 'x');
  std::string wire;
  const auto start = Clock::now();
  for (int i = 0; i < n; ++i) {
    if (interval > Clock::duration::zero() && Clock::now() < start + i * interval) {
      if (sh.stop.load()) co_return;
      p.pace->expires_at(start + i * interval);
      co_await p.pace->async_wait(asio::as_tuple(asio::use_awaitable));
    }
    while (qos == QoS::AtLeastOnce && p.inflight >= kWindow) {
      if (sh.stop.load()) co_return;
      p.acked->expires_at(Clock::time_point::max());
      co_await p.acked->async_wait(asio::as_tuple(asio::use_awaitable));
    }
    const std::int64_t t = now_ns();
    std::memcpy(payload.data(), &t, sizeof t);
    if (++id == 0) id = 1;
    wire.clear();
    encode(Publish{.qos = qos, .topic = topic, .packet_id = qos == QoS::AtMostOnce ? std::uint16_t{0} : id,
                   .payload = payload},
           wire);
    if (qos == QoS::AtLeastOnce) ++p.inflight;
    auto st = co_await p.conn->ws->write(wire);
    if (!st) co_return;
  }
}

// Waits until `expected` messages arrived since `start`, or nothing moved for two seconds (QoS 0
// may drop).  The subscribers note when their last delivery came, so this thread need not look
// often.
void wait_delivered(Shared& sh, std::uint64_t start, std::uint64_t expected) {
  std::uint64_t last = start;
  auto last_change = Clock::now();
  while (sh.received.load() - start < expected) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::uint64_t now = sh.received.load();
    if (now != last) {
      last = now;
      last_change = Clock::now();
    } else if (Clock::now() - last_change > std::chrono::seconds(2)) {
      break;
    }
  }
}

// Runs `task` on `ex` and waits for its result.
template <class T>
T run_on(asio::io_context::executor_type ex, asio::awaitable<T> task) {
  std::promise<T> pr;
  asio::co_spawn(ex, std::move(task), [&pr](std::exception_ptr, T r) { pr.set_value(std::move(r)); });
  return pr.get_future().get();
}

void BM_Broker(benchmark::State& state, bool use_mosquitto, QoS qos) {
  const int pubs = static_cast<int>(state.range(0));
  const int subs = static_cast<int>(state.range(1));
  const std::uint16_t port = use_mosquitto ? mosquitto().port() : velmaris_port();
  if (port == 0) {
    state.SkipWithError(use_mosquitto ? "mosquitto is not available" : "our broker did not start");
    return;
  }
  Shared sh;
  // Every client on a thread of its own (constructed in place: a client does not move).
  std::deque<Subscriber> sv(subs);
  std::deque<Publisher> pv(pubs);
  bool setup_ok = true;
  static std::atomic<int> run_id{0};
  const int run = run_id++;
  for (int i = 0; i < subs && setup_ok; ++i) {
    auto ex = sv[i].io.executor();
    sv[i].conn = run_on(ex, open_conn(ex, port, "bench-sub-" + std::to_string(run) + "-" + std::to_string(i)));
    setup_ok = sv[i].conn && run_on(ex, subscribe_all(*sv[i].conn, qos));
  }
  for (int i = 0; i < pubs && setup_ok; ++i) {
    auto ex = pv[i].io.executor();
    pv[i].conn = run_on(ex, open_conn(ex, port, "bench-pub-" + std::to_string(run) + "-" + std::to_string(i)));
    setup_ok = pv[i].conn != nullptr;
    pv[i].acked.emplace(ex, Clock::time_point::max());
    pv[i].pace.emplace(ex);
  }
  if (!setup_ok) {
    state.SkipWithError("could not connect the clients");
  } else {
    for (auto& s : sv) asio::co_spawn(s.io.executor(), subscriber_loop(s, sh), asio::detached);
    for (auto& p : pv) asio::co_spawn(p.io.executor(), ack_reader(p), asio::detached);

    const std::uint64_t per_iteration = std::uint64_t(pubs) * kPerPublisher * subs;
    std::uint64_t delivered = 0;
    for (auto _ : state) {
      const std::uint64_t start = sh.received.load();
      const auto t0 = Clock::now();
      for (int i = 0; i < pubs; ++i)
        asio::co_spawn(pv[i].io.executor(), publish_batch(pv[i], kPerPublisher, qos, "bench/" + std::to_string(i), sh),
                       asio::detached);
      wait_delivered(sh, start, per_iteration);
      delivered += sh.received.load() - start;
      // The iteration lasts until the last delivery (not the idle wait that follows a drop).
      const std::int64_t end_ns = sh.last_delivery_ns.load(std::memory_order_relaxed);
      const std::int64_t t0_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t0.time_since_epoch()).count();
      state.SetIterationTime(double(std::max<std::int64_t>(end_ns - t0_ns, 1)) * 1e-9);
    }
    // Every subscriber's latencies so far, sorted; the subscribers start afresh.
    auto take_latencies = [&] {
      std::vector<std::uint32_t> all;
      for (auto& s : sv)
        s.io.run_here([&] {
          all.insert(all.end(), s.latency_us.begin(), s.latency_us.end());
          s.latency_us.clear();
        });
      std::sort(all.begin(), all.end());
      return all;
    };
    auto pct = [](const std::vector<std::uint32_t>& all, double q) {
      return all.empty() ? 0.0 : double(all[std::size_t(q * (all.size() - 1))]);
    };
    const std::vector<std::uint32_t> full = take_latencies();
    // The same clients at the fixed load, after the timed iterations.
    const int paced_n = kPacedDeliveries / (pubs * subs);
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(double(pubs) * subs / kPacedRate));
    for (int round = 0; round < kPacedRounds; ++round) {
      const std::uint64_t start = sh.received.load();
      for (int i = 0; i < pubs; ++i)
        asio::co_spawn(pv[i].io.executor(),
                       publish_batch(pv[i], paced_n, qos, "bench/" + std::to_string(i), sh, interval), asio::detached);
      wait_delivered(sh, start, std::uint64_t(paced_n) * pubs * subs);
    }
    const std::vector<std::uint32_t> paced = take_latencies();
    sh.stop = true;
    state.counters["msgs_per_s"] = benchmark::Counter(double(delivered), benchmark::Counter::kIsRate);
    state.counters["delivered_pct"] =
        100.0 * double(delivered) / double(per_iteration * std::max<std::int64_t>(1, state.iterations()));
    state.counters["lat_p50_us"] = pct(full, 0.50);
    state.counters["lat_p99_us"] = pct(full, 0.99);
    state.counters["paced_p50_us"] = pct(paced, 0.50);
    state.counters["paced_p99_us"] = pct(paced, 0.99);
  }
  // Close every connection on its own thread, then let the threads finish.
  for (auto& s : sv)
    if (s.conn) s.io.run_here([&] { s.conn->ws->shutdown_now(); });
  for (auto& p : pv)
    if (p.conn)
      p.io.run_here([&] {
        p.conn->ws->shutdown_now();
        p.acked->cancel();
        p.pace->cancel();
      });
  for (auto& s : sv) s.io.finish();
  for (auto& p : pv) p.io.finish();
}

// Prints the runs as usual, then one line per QoS and shape: ours against mosquitto.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      // Single runs, or the medians when only aggregates are reported.
      const bool median_run = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.error_occurred || (r.run_type != Run::RT_Iteration && !median_run)) continue;
      auto c = [&](const char* k) { return r.counters.count(k) ? double(r.counters.at(k)) : 0.0; };
      // "BM_Broker/<broker>_qos<n>/pubs:<p>/subs:<s>/..."
      const std::string name = r.benchmark_name();
      const bool ours = name.find("velmaris_") != std::string::npos;
      const auto q = name.find("_qos");
      const auto shape_at = name.find("/pubs:");
      const auto shape_end = name.find("/iterations");
      if (q == std::string::npos || shape_at == std::string::npos) continue;
      Key key{name.substr(q + 1, 4), name.substr(shape_at + 1, shape_end - shape_at - 1)};
      Samples& s = figures_[key][(ours ? 0 : 1) + (median_run ? 2 : 0)];
      s.rate.push_back(c("msgs_per_s"));
      s.p50.push_back(c("lat_p50_us"));
      s.p99.push_back(c("lat_p99_us"));
      s.delivered.push_back(c("delivered_pct"));
      s.paced_p50.push_back(c("paced_p50_us"));
      s.paced_p99.push_back(c("paced_p99_us"));
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-5s %-15s  %-46s  %-46s  %s\n", "", "", "velmaris: full speed     at a fixed load",
                "mosquitto: full speed     at a fixed load", "ours / mosquitto");
    std::printf("%-5s %-15s  %-46s  %-46s  %s\n", "qos", "shape", "  msg/s    p50    p99  dlv%    p50    p99",
                "  msg/s    p50    p99  dlv%    p50    p99", "msg/s   p99   fixed-load p99");
    for (const auto& [key, f] : figures_) {
      const Samples& o = f[0].rate.empty() ? f[2] : f[0];
      const Samples& p = f[1].rate.empty() ? f[3] : f[1];
      auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
      auto figures = [](const Samples& x) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%7.0f %6.0f %6.0f %5.1f %6.0f %6.0f", median(x.rate), median(x.p50), median(x.p99),
                      median(x.delivered), median(x.paced_p50), median(x.paced_p99));
        return std::string(buf);
      };
      std::printf("%-5s %-15s  %-46s  %-46s  %5.2fx %5.2fx %5.2fx\n", key.first.c_str(), key.second.c_str(),
                  figures(o).c_str(), figures(p).c_str(), ratio(median(o.rate), median(p.rate)),
                  ratio(median(o.p99), median(p.p99)), ratio(median(o.paced_p99), median(p.paced_p99)));
    }
    std::printf("(latencies in us; msg/s above 1 is faster, p99 below 1 is better)\n");
  }

 private:
  struct Samples {
    std::vector<double> rate, p50, p99, delivered, paced_p50, paced_p99;
  };
  using Key = std::pair<std::string, std::string>;  // ("qos0", "pubs:1/subs:8")
  static double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  std::map<Key, std::array<Samples, 4>> figures_;  // ours, peer; from single runs, then medians
};

}  // namespace

// Each shape against both brokers back to back, so that a change of load on the machine shows
// in both figures of a pair alike.
int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == kServeBroker) serve_broker();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::pair<int, int> shapes[] = {{1, 1}, {4, 4}, {8, 1}, {1, 8}};
  for (QoS qos : {QoS::AtMostOnce, QoS::AtLeastOnce}) {
    const std::string q = qos == QoS::AtMostOnce ? "qos0" : "qos1";
    for (auto [pubs, subs] : shapes) {
      for (bool use_mosquitto : {false, true}) {
        const std::string name = "BM_Broker/" + std::string(use_mosquitto ? "mosquitto_" : "velmaris_") + q;
        benchmark::RegisterBenchmark(name.c_str(), BM_Broker, use_mosquitto, qos)
            ->ArgNames({"pubs", "subs"})
            ->Args({pubs, subs})
            ->Iterations(5)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
