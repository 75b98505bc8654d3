// Envelope, registration JSON, the registry and the in-memory lifecycle client.
#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <set>

#include "envelope/envelope.hpp"
#include "envelope/registration.hpp"
#include "envelope/topics.hpp"
#include "lifecycle/lifecycle_client.hpp"

namespace vel::mqtt {
namespace {

using nlohmann::json;

std::vector<std::string> keys_in_order(const std::string& text) {
  std::vector<std::string> keys;
  auto j = nlohmann::ordered_json::parse(text);
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST(Envelope, KeysAndFormsWithoutCorrelationId) {
  auto e = create_envelope("build.done", "tamro-velmaris", json{{"b", 1}, {"a", "x"}}, std::nullopt);
  auto text = e.to_json();
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(keys_in_order(*text), (std::vector<std::string>{"id", "type", "version", "source", "ts", "payload"}));
  EXPECT_EQ(text->find(' '), std::string::npos);  // compact
  EXPECT_EQ(text->find("null"), std::string::npos);
  EXPECT_TRUE(std::regex_match(e.id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_TRUE(std::regex_match(e.ts, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)"))) << e.ts;
  EXPECT_EQ(e.version, "1.0.0");
  auto j = json::parse(*text);
  EXPECT_EQ(j["type"], "build.done");
  EXPECT_EQ(j["source"], "tamro-velmaris");
  EXPECT_EQ(j["payload"], (json{{"a", "x"}, {"b", 1}}));
}

TEST(Envelope, CorrelationIdSitsBetweenVersionAndSource) {
  auto e = create_envelope("t", "s", json::array({1, 2}), std::string("c-42"));
  auto text = e.to_json();
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(keys_in_order(*text),
            (std::vector<std::string>{"id", "type", "version", "correlationId", "source", "ts", "payload"}));
  EXPECT_NE(text->find(R"("correlationId":"c-42","source":"s")"), std::string::npos);
  auto back = TamroEnvelope::from_json(*text);
  ASSERT_TRUE(back.ok()) << back.error().text();
  EXPECT_EQ(*back, e);
}

TEST(Envelope, IdsDifferAndTimesCarryMilliseconds) {
  std::set<std::string> ids;
  for (int i = 0; i < 100; ++i) ids.insert(create_envelope("t", "s", nullptr, std::nullopt).id);
  EXPECT_EQ(ids.size(), 100u);
  using namespace std::chrono;
  const auto whole = system_clock::time_point(seconds(1769847302));  // 2026-01-31T08:15:02Z
  EXPECT_EQ(format_utc_millis(whole), "2026-01-31T08:15:02.000Z");
  EXPECT_EQ(format_utc_millis(whole + milliseconds(47)), "2026-01-31T08:15:02.047Z");
  EXPECT_EQ(format_utc_millis(whole + microseconds(999999)), "2026-01-31T08:15:02.999Z");
  EXPECT_EQ(format_utc_millis(system_clock::time_point{}), "1970-01-01T00:00:00.000Z");
}

TEST(Envelope, InvalidUtf8IsAWritingError) {
  auto e = create_envelope(std::string("bad\xff"), "s", nullptr, std::nullopt);
  EXPECT_FALSE(e.to_json().ok());
  auto p = create_envelope("t", "s", json(std::string("\xc3")), std::nullopt);
  EXPECT_FALSE(p.to_json().ok());
}

TEST(Topics, SystemChannel) {
  EXPECT_EQ(service_register_topic("tamro-velmaris"), "tamro/system/service/register/tamro-velmaris");
  EXPECT_EQ(service_register_topic(""), "tamro/system/service/register/");
  EXPECT_EQ(kEventTopic, "tamro/system/event");
  EXPECT_EQ(kStatusTopic, "tamro/system/status");
}

TEST(ServiceRegistration, ExactJson) {
  ServiceRegistration r{"tamro-velmaris", "0.660.447", "unknown", 4242, 1769847302, "online", "ws"};
  auto text = r.to_json();
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text,
            R"({"module":"tamro-velmaris","version":"0.660.447","commit_hash":"unknown","pid":4242,)"
            R"("startup_ts":1769847302,"status":"online","transport":"ws"})");
  auto back = ServiceRegistration::from_json(*text);
  ASSERT_TRUE(back.ok()) << back.error().text();
  EXPECT_EQ(*back, r);
  r.startup_ts = -5;
  r.pid = UINT32_MAX;
  auto neg = ServiceRegistration::from_json(*r.to_json());
  ASSERT_TRUE(neg.ok());
  EXPECT_EQ(*neg, r);
  EXPECT_FALSE(ServiceRegistration::from_json(R"({"module":"m"})").ok());
}

// Records publishes; refuses them when `fail` is set.
class RecordingService final : public MqttService {
 public:
  struct Call {
    std::string topic, payload;
    QoS qos;
  };
  std::vector<Call> calls;
  bool fail = false;
  rt::Task<Status> start(MqttServiceImplParameters) override { co_return ok(); }
  rt::Task<Status> publish(std::string topic, std::string payload, QoS qos) override {
    calls.push_back({std::move(topic), std::move(payload), qos});
    if (fail) co_return Error("refused");
    co_return ok();
  }
  rt::Task<Status> subscribe(std::string, QoS, std::unique_ptr<MqttMessageHandler>) override { co_return ok(); }
  rt::Task<std::optional<MqttError>> shutdown(std::chrono::milliseconds) override { co_return std::nullopt; }
};

TEST(ServiceRegistry, PublishesOnlineAtQos1OnTheModuleTopic) {
  rt::Runtime runtime(1);
  auto svc = std::make_shared<RecordingService>();
  ServiceRegistry<RecordingService> registry(svc);
  ServiceRegistration r{"m", "1.2.3", "abc", 7, 100, "offline", "ws"};
  Status st = runtime.block_on(registry.register_online(r));
  ASSERT_TRUE(st.ok());
  ASSERT_EQ(svc->calls.size(), 1u);
  EXPECT_EQ(svc->calls[0].topic, "tamro/system/service/register/m");
  EXPECT_EQ(svc->calls[0].qos, QoS::AtLeastOnce);
  EXPECT_EQ(keys_in_order(svc->calls[0].payload).front(), "module");
  EXPECT_EQ(json::parse(svc->calls[0].payload)["status"], "online");
  EXPECT_EQ(r.status, "offline");  // the caller's record is untouched

  svc->fail = true;
  st = runtime.block_on(registry.register_online(r));
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().text(), "refused");
}

TEST(RegistryReadHandler, HandsPayloadsToTheChannel) {
  rt::Runtime runtime(1);
  auto ch = std::make_shared<RegistryReadHandler::Channel>(runtime.executor(), 4);
  RegistryReadHandler h(ch);
  runtime.block_on(h.on_message("t", "one"));
  runtime.block_on(h.on_message("t", "two"));
  std::string got;
  ASSERT_TRUE(ch->try_receive([&](boost::system::error_code, std::string s) { got = s; }));
  EXPECT_EQ(got, "one");
  ASSERT_TRUE(ch->try_receive([&](boost::system::error_code, std::string s) { got = s; }));
  EXPECT_EQ(got, "two");
  ch->close();  // receiver gone: the payload is dropped without a report
  runtime.block_on(h.on_message("t", "three"));
}

TEST(StubMqttLifecycleClient, RecordsOnlyWhileConnected) {
  rt::Runtime runtime(1);
  StubMqttLifecycleClient c;
  EXPECT_FALSE(c.is_connected());
  Status st = runtime.block_on(c.publish("a", "1"));
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().text(), "StubMqttLifecycleClient: not connected");
  EXPECT_FALSE(runtime.block_on(c.subscribe("s", nullptr)).ok());
  ASSERT_TRUE(runtime.block_on(c.connect()).ok());
  EXPECT_TRUE(c.is_connected());
  ASSERT_TRUE(runtime.block_on(c.publish("a", "1")).ok());
  ASSERT_TRUE(runtime.block_on(c.publish("b", "2")).ok());
  ASSERT_TRUE(runtime.block_on(c.subscribe("s/#", nullptr)).ok());
  runtime.block_on(c.shutdown());
  EXPECT_FALSE(runtime.block_on(c.publish("c", "3")).ok());
  EXPECT_EQ(c.published(), (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", "2"}}));
  EXPECT_EQ(c.subscribed(), (std::vector<std::string>{"s/#"}));
}

}  // namespace
}  // namespace vel::mqtt
