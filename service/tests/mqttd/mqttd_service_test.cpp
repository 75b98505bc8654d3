// MqttdService: one port, bound once, served by one broker over WebSocket only.
#include <gtest/gtest.h>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <thread>

#include "broker_fixture.hpp"
#include "services/mqttd/mqttd_service.hpp"

namespace vel::service::mqttd::test {
namespace {

TEST(MqttdService, ConcurrentFirstCallsShareOnePortAndBrokerServesIt) {
  auto svc = make_mqttd_service();
  std::vector<std::uint16_t> ports(8);
  std::vector<std::thread> threads;
  for (auto& p : ports) threads.emplace_back([&svc, &p] { p = svc->get_port(); });
  for (auto& t : threads) t.join();
  for (auto p : ports) EXPECT_EQ(p, ports[0]);
  EXPECT_NE(ports[0], 0);
  EXPECT_EQ(svc->get_port(), ports[0]);

  // Connections made right away wait in the backlog of the socket bound by get_port.
  Client sub(ports[0]), pub(ports[0]);
  ASSERT_TRUE(sub.open() && pub.open()) << sub.error() << pub.error();
  EXPECT_EQ(sub.connect("s")->return_code, ConnectReturnCode::Accepted);
  EXPECT_EQ(pub.connect("p")->return_code, ConnectReturnCode::Accepted);
  EXPECT_EQ(sub.subscribe({{"a/#", QoS::AtMostOnce}}), std::vector<std::uint8_t>{0});
  pub.send(Publish{.topic = "a/b", .payload = "hello"});
  auto got = sub.recv_as<Publish>();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->payload, "hello");

  // A plain TCP MQTT client is not spoken to: the port serves WebSocket only.
  asio::io_context ctx;
  tcp::socket raw(ctx);
  raw.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), ports[0]));
  asio::write(raw, asio::buffer(encode(Connect{.client_id = "raw"})));
  std::array<char, 64> buf{};
  boost::system::error_code ec;
  std::size_t n = raw.read_some(asio::buffer(buf), ec);
  // Either closed, or an HTTP error answer: never a CONNACK.
  if (!ec) {
    EXPECT_EQ(std::string_view(buf.data(), std::min<std::size_t>(n, 4)), "HTTP");
  }
}

}  // namespace
}  // namespace vel::service::mqttd::test
