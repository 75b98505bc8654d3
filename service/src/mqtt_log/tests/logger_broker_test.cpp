// The traffic logger against the broker of MqttdService and a publishing client: lines in arrival
// order with a fixed clock, a payload that is not a message, and a reconnection that keeps the
// file.  The real client library underneath; only the clock, the file and the length of the
// waits are the test's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/log.hpp"
#include "broker_fixture.hpp"
#include "log_test_support.hpp"
#include "mqtt_log/mqtt_log_service.hpp"
#include "services/mqttd/interface.hpp"

namespace vel::service::mqtt_log {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using mqttd::test::Client;
using mqtt::Puback;
using mqtt::Publish;
using mqtt::QoS;

// The library's client, with each SUBACK counted: the subscription is active from then on.
class ObservedClient final : public LogClient {
 public:
  ObservedClient(std::unique_ptr<LogClient> inner, std::shared_ptr<std::atomic<int>> subacks)
      : inner_(std::move(inner)), subacks_(std::move(subacks)) {}
  rt::Task<Result<mqtt::ClientEvent>> poll() override {
    auto ev = co_await inner_->poll();
    if (ev && std::holds_alternative<mqtt::Suback>(ev->packet)) ++*subacks_;
    co_return ev;
  }
  mqtt::ConnectionErrorKind last_error_kind() const override { return inner_->last_error_kind(); }
  rt::Task<Status> subscribe(std::string filter, mqtt::QoS qos) override {
    return inner_->subscribe(std::move(filter), qos);
  }

 private:
  std::unique_ptr<LogClient> inner_;
  std::shared_ptr<std::atomic<int>> subacks_;
};

bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds bound = 10s) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return pred();
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t lines(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

TEST(LoggerAgainstBroker, LinesInArrivalOrderAndAReconnectionKeepsTheFile) {
  log::Capture capture;  // the logger's events stay out of the test's output
  const fs::path dir = fs::temp_directory_path() / ("mqtt_log_broker_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "mqtt_log.txt";
  auto broker = make_mqttd_service();
  const std::uint16_t port = broker->get_port();

  auto subacks = std::make_shared<std::atomic<int>>(0);
  LoggerSeams seams = default_seams();
  auto real = seams.make_client;
  seams.make_client = [real, subacks](const mqtt::ClientOptions& o, const rt::Executor& ex) -> std::unique_ptr<LogClient> {
    return std::make_unique<ObservedClient>(real(o, ex), subacks);
  };
  seams.wait = [](std::chrono::milliseconds) { return rt::sleep(1ms); };
  seams.now = [] { return testing::local_time(2024, 5, 1, 8, 30, 15) + 42ms; };
  seams.file = file;
  MqttLogService svc(seams);
  rt::Runtime rt(2);
  rt.start();
  auto task = rt::spawn(rt.executor(), svc.start_logging("127.0.0.1", port));
  ASSERT_TRUE(wait_until([&] { return *subacks >= 1; })) << "the logger did not subscribe";

  const std::string stamp = "2024-05-01 08:30:15.042: ";
  const std::string hi = R"({"text": "hi", "from": "velmaris", "to": "quessaril", "msg": {"VariableText": "a\"b"}})";
  const std::string hi_line = stamp + "a/b Msg { text: \"hi\", from: velmaris, to: quessaril, msg: VariableText(\"a\\\"b\") }\n";
  {
    Client pub(port);
    ASSERT_TRUE(pub.open()) << pub.error();
    ASSERT_TRUE(pub.connect("publisher"));
    pub.send(Publish{.topic = "a/b", .payload = hi});
    pub.send(Publish{.qos = QoS::AtLeastOnce, .topic = "c/d", .packet_id = 7, .payload = "not json"});
    pub.send(Publish{.topic = "a/b", .payload = R"(["2", "file", "odoo", {"Hosts": []}])"});
    ASSERT_TRUE(pub.recv_as<Puback>());
    ASSERT_TRUE(wait_until([&] { return lines(read_all(file)) == 3; })) << read_all(file);
  }
  const std::string first = hi_line + stamp + "c/d Unreadable(\"expected ident at line 1 column 2\")\n" + stamp +
                            "a/b Msg { text: \"2\", from: file, to: odoo, msg: Hosts([]) }\n";
  EXPECT_EQ(read_all(file), first);

  // A client with the logger's id takes its session over: the logger loses its connection,
  // connects again and goes on writing below the earlier lines.
  {
    Client usurper(port);
    ASSERT_TRUE(usurper.open()) << usurper.error();
    ASSERT_TRUE(usurper.connect("mqtt-log"));
    ASSERT_TRUE(wait_until([&] { return *subacks >= 2; })) << "the logger did not come back";
  }
  {
    Client pub(port);
    ASSERT_TRUE(pub.open()) << pub.error();
    ASSERT_TRUE(pub.connect("publisher-2"));
    pub.send(Publish{.qos = QoS::AtLeastOnce, .topic = "a/b", .packet_id = 1, .payload = hi});
    ASSERT_TRUE(pub.recv_as<Puback>());
    ASSERT_TRUE(wait_until([&] { return lines(read_all(file)) == 4; })) << read_all(file);
  }
  EXPECT_EQ(read_all(file), first + hi_line);

  task.cancel();
  auto out = task.wait_for(10s);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->kind, rt::TaskOutcome::Kind::Cancelled);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vel::service::mqtt_log
