// The same client against a broker nobody here wrote: Debian's mosquitto with a WebSocket
// listener on 127.0.0.1, or on ::1 (and the plain TCP listener its configuration needs beside it).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "mqtt/engine.hpp"
#include "process.hpp"
#include "mqtt/client_service.hpp"
#include "support.hpp"

namespace vel::mqtt {
namespace {

using namespace vel::mqtt::testing;
using nlohmann::json;
namespace fs = std::filesystem;

// Checked with fs::exists before a Mosquitto object is built, so a machine without the broker
// skips these tests instead of failing to start a process.
constexpr const char* kMosquitto = "/usr/sbin/mosquitto";

// Owns one broker process and the directory holding its configuration. The ports and the file are
// fixed at construction, so stop() followed by start() brings the broker back at the same address,
// where a client can find it again.
class Mosquitto {
 public:
  explicit Mosquitto(const std::string& ws_address = "127.0.0.1")
      : tcp_port_(free_port()), ws_port_(free_port(ws_address)) {
    // The order of lines matters: "protocol websockets" applies to the listener above it, so the
    // first listener stays plain MQTT. Logging to stderr is what lets start() see that the broker
    // is up, and with persistence off a restart begins with no stored sessions.
    vel::testing::write_file(dir_ / "mosquitto.conf",
                             "per_listener_settings false\n"
                             "allow_anonymous true\n"
                             "persistence false\n"
                             "log_dest stderr\n"
                             "log_type all\n"
                             "listener " + std::to_string(tcp_port_) + " 127.0.0.1\n"
                             "listener " + std::to_string(ws_port_) + " " + ws_address + "\n"
                             "protocol websockets\n");
    start();
  }
  // A broker that does not report " running" within 10 seconds leaves ready_ false and throws
  // nothing here, so callers assert ready() after each start.
  void start() {
    proc_.emplace(vel::testing::Process::Options{.exe = kMosquitto, .args = {"-c", (dir_ / "mosquitto.conf").string()}});
    ready_ = proc_->wait_err(" running", 10s);
  }
  // Needs a started process. Waiting for the exit before the reset gives the old process time to
  // release the ports that the next start() binds again.
  void stop() {
    proc_->signal(SIGTERM);
    proc_->wait(10s);
    proc_.reset();
  }
  bool ready() const { return ready_; }
  std::uint16_t ws_port() const { return ws_port_; }

 private:
  vel::testing::TempDir dir_;
  std::uint16_t tcp_port_, ws_port_;
  std::optional<vel::testing::Process> proc_;
  bool ready_ = false;
};

class MosquittoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kMosquitto)) GTEST_SKIP() << "mosquitto is not installed";
    rt_.start();
    broker_.emplace();
    ASSERT_TRUE(broker_->ready());
  }
  // Runs after a skipped SetUp too, when watcher_ is still null. The engine is shut down here
  // while the runtime and the broker are both alive.
  void TearDown() override {
    if (watcher_) (void)run(rt_, watcher_->shutdown(5s));
  }
  MqttServiceImpl& watcher() {
    if (!watcher_) watcher_ = std::make_shared<MqttServiceImpl>();
    return *watcher_;
  }
  // Members are destroyed in reverse order, so the runtime outlives the broker and the engine that
  // ran on it.
  rt::Runtime rt_{2};
  std::optional<Mosquitto> broker_;
  std::shared_ptr<MqttServiceImpl> watcher_;
};

TEST_F(MosquittoTest, RegistrationEventsAndStatusReachASubscriber) {
  Collector seen;
  ASSERT_TRUE(run(rt_, watcher().start(params_for(broker_->ws_port(), "watcher", 50ms))).ok());
  ASSERT_TRUE(run(rt_, watcher().subscribe("tamro/system/#", QoS::AtLeastOnce, seen.handler())).ok());
  // The echo proves that the subscription is in force. Without it, the service below could publish
  // before the broker knows of the watcher.
  ASSERT_TRUE(await_own_echo(rt_, watcher(), seen, "tamro/system/probe"));

  MqttClientService svc({.client_id = "tamro-velmaris-" + std::to_string(::getpid()), .broker_host = "127.0.0.1"});
  svc.set_broker_port(broker_->ws_port());
  // Whole seconds, cut down rather than rounded: with t0 taken at 100.2 and a registration at
  // 100.9 both sides read 100, and the lower bound still holds.
  const auto t0 = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  ASSERT_TRUE(run(rt_, svc.connect()).ok());
  ASSERT_TRUE(run(rt_, svc.register_online("tamro-velmaris")).ok());
  ASSERT_TRUE(run(rt_, svc.publish_event("build.done", json{{"n", 1}}, std::nullopt)).ok());
  ASSERT_TRUE(run(rt_, svc.publish_status("ready", json{{"s", "ok"}}, std::string("c-7"))).ok());

  auto reg = seen.wait_topic("tamro/system/service/register/tamro-velmaris");
  ASSERT_TRUE(reg);
  auto body = json::parse(reg->payload);
  const auto ts = body.at("startup_ts").get<std::int64_t>();
  EXPECT_GE(ts, t0);
  EXPECT_LE(ts, t0 + 60);
  // Compares raw text, so key order and spacing count as well as values. The timestamp is spliced
  // in from the message itself because its exact second can't be known beforehand; the range check
  // above bounds it.
  EXPECT_EQ(reg->payload, R"({"module":"tamro-velmaris","version":"0.660.447","commit_hash":"unknown","pid":)" +
                              std::to_string(::getpid()) + R"(,"startup_ts":)" + std::to_string(ts) +
                              R"(,"status":"online","transport":"ws"})");

  auto ev = seen.wait_topic("tamro/system/event");
  ASSERT_TRUE(ev);
  auto e = json::parse(ev->payload);
  EXPECT_EQ(e["type"], "build.done");
  EXPECT_EQ(e["source"], "tamro-velmaris");
  EXPECT_EQ(e["payload"], (json{{"n", 1}}));
  auto st = seen.wait_topic("tamro/system/status");
  ASSERT_TRUE(st);
  EXPECT_EQ(json::parse(st->payload)["correlationId"], "c-7");
  run(rt_, svc.shutdown(5s));
}

// Subscribes from inside its own handler, then lets the message through.
struct SubscribingHandler : MqttMessageHandler {
  // Neither pointer is owned. The test sets both before it hands the handler over, and both
  // targets must outlive it.
  MqttServiceImpl* engine;
  Collector* sink;
  // Shared, because the test gives the handler away and still has to read the count.
  std::shared_ptr<std::atomic<int>> subscribed = std::make_shared<std::atomic<int>>(0);
  rt::Task<void> on_message(std::string, std::string) override {
    // Awaited in the middle of a delivery: if the engine could not complete a subscription while a
    // handler runs, this would never resume and the count would stay 0.
    Status st = co_await engine->subscribe("second/#", QoS::AtLeastOnce, sink->handler());
    if (st) ++*subscribed;
  }
};

TEST_F(MosquittoTest, AHandlerMaySubscribe) {
  Collector first, second;
  ASSERT_TRUE(run(rt_, watcher().start(params_for(broker_->ws_port(), "sub-in-handler", 50ms))).ok());
  ASSERT_TRUE(run(rt_, watcher().subscribe("first/#", QoS::AtLeastOnce, first.handler())).ok());
  auto h = std::make_unique<SubscribingHandler>();
  h->engine = &watcher();
  h->sink = &second;
  auto subscribed = h->subscribed;
  ASSERT_TRUE(run(rt_, watcher().subscribe("first/#", QoS::AtLeastOnce, std::move(h))).ok());
  ASSERT_TRUE(await_own_echo(rt_, watcher(), first, "first/go"));
  // At least one rather than exactly one, since await_own_echo may publish "first/go" several
  // times and each delivery subscribes again.
  ASSERT_TRUE(wait_until([&] { return subscribed->load() >= 1; }));
  ASSERT_TRUE(await_own_echo(rt_, watcher(), second, "second/x"));
}

TEST_F(MosquittoTest, ReconnectsAndSubscribesAgainAfterTheBrokerRestarts) {
  Collector seen;
  ASSERT_TRUE(run(rt_, watcher().start(params_for(broker_->ws_port(), "restart", 50ms))).ok());
  ASSERT_TRUE(run(rt_, watcher().subscribe("r/#", QoS::AtLeastOnce, seen.handler())).ok());
  ASSERT_TRUE(await_own_echo(rt_, watcher(), seen, "r/before"));

  broker_->stop();
  broker_->start();
  ASSERT_TRUE(broker_->ready());
  // The new session knows no subscription until the engine subscribes again.
  ASSERT_TRUE(await_own_echo(rt_, watcher(), seen, "r/after"));
}

// Stands outside the fixture because that one starts its broker on 127.0.0.1.
TEST(MosquittoOnIpv6, TheEngineReachesItThroughABracketedUrl) {
  if (!fs::exists(kMosquitto)) GTEST_SKIP() << "mosquitto is not installed";
  if (!ipv6_loopback()) GTEST_SKIP() << "this machine has no IPv6 loopback address (::1) to listen on";
  rt::Runtime rt(2);
  rt.start();
  Mosquitto broker("::1");
  ASSERT_TRUE(broker.ready());
  MqttServiceImpl engine;
  auto p = params_for(broker.ws_port(), "v6-watcher", 50ms);
  p.mqtt_url = "ws://[::1]:" + std::to_string(broker.ws_port());
  Collector seen;
  ASSERT_TRUE(run(rt, engine.start(p)).ok());
  ASSERT_TRUE(run(rt, engine.subscribe("v6/#", QoS::AtLeastOnce, seen.handler())).ok());
  EXPECT_TRUE(await_own_echo(rt, engine, seen, "v6/probe"));
  EXPECT_FALSE(run(rt, engine.shutdown(5s)).has_value());
}

}  // namespace
}  // namespace vel::mqtt
