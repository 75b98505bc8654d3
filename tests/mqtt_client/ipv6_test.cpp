// The client against a broker on the IPv6 loopback address: the upgrade names the broker as
// "[::1]:port", which the broker's loopback gate lets through, whether the address comes from a
// URL or from the client's options with or without brackets.
#include <gtest/gtest.h>

// GCC 12 takes asio's coroutine frame allocator for a mismatched new/delete (a false positive).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <boost/asio/this_coro.hpp>

#include "mqtt/client.hpp"
#include "mqtt/engine.hpp"
#include "support.hpp"

namespace vel::mqtt {
namespace {

using namespace vel::mqtt::testing;

class Ipv6Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ipv6_loopback()) GTEST_SKIP() << "this machine has no IPv6 loopback address (::1) to listen on";
    counting_meter();
    rt_.start();
    broker_.emplace("::1");
  }
  std::string host_header() const { return "[::1]:" + std::to_string(broker_->port()); }
  rt::Runtime rt_{2};
  std::optional<ScriptedBroker> broker_;
};

TEST_F(Ipv6Loopback, EngineConnectsThroughABracketedUrl) {
  MqttServiceImpl engine;
  auto p = params_for(broker_->port(), "v6-engine");
  p.mqtt_url = "ws://[::1]:" + std::to_string(broker_->port());
  ASSERT_TRUE(run(rt_, engine.start(p)).ok());
  // A CONNECT arrives only through an upgrade the gate accepted.
  EXPECT_TRUE(broker_->wait_for([](auto& got) { return !got.empty(); }));
  EXPECT_EQ(broker_->connects(), 1);
  const auto hosts = broker_->upgrade_hosts();
  ASSERT_FALSE(hosts.empty());
  EXPECT_EQ(hosts.front(), host_header());
  EXPECT_FALSE(run(rt_, engine.shutdown(5s)).has_value());
}

TEST_F(Ipv6Loopback, ClientOptionsTakeTheAddressWithOrWithoutBrackets) {
  for (const char* host : {"[::1]", "::1"}) {
    SCOPED_TRACE(host);
    const auto event = run(rt_, [](std::string h, std::uint16_t port) -> rt::Task<Result<ClientEvent>> {
      ClientOptions o;
      o.session.client_id = "v6-client";
      o.host = std::move(h);
      o.port = port;
      auto [client, loop] = make_client(o, co_await boost::asio::this_coro::executor);
      co_return co_await loop->poll();
    }(host, broker_->port()));
    ASSERT_TRUE(event.ok()) << event.error().text();
    EXPECT_TRUE(std::holds_alternative<Connack>(event->packet));
  }
  EXPECT_EQ(broker_->upgrade_hosts(), std::vector<std::string>(2, host_header()));
}

}  // namespace
}  // namespace vel::mqtt
