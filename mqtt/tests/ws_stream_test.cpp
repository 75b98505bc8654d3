// The WebSocket byte-stream adapter against a real loopback socket, and its Origin/Host gate on upgrade.
#include <gtest/gtest.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include "mqtt/codec.hpp"
#include "mqtt/ws_stream.hpp"

namespace vel::mqtt {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

// Runs `body` on a fresh io_context with a bounded wait.
template <class F>
void run_bounded(F body) {
  asio::io_context ctx;
  bool done = false;
  asio::co_spawn(ctx, body(ctx), [&](std::exception_ptr e) {
    done = true;
    if (e) std::rethrow_exception(e);
  });
  ctx.run_for(std::chrono::seconds(20));
  ASSERT_TRUE(done) << "test did not finish in time";
}

// Accepts one connection on `acc` and runs the server-side upgrade.
asio::awaitable<Result<std::unique_ptr<WsStream>>> accept_one(tcp::acceptor& acc) {
  auto [ec, sock] = co_await acc.async_accept(asio::as_tuple(asio::use_awaitable));
  if (ec) co_return Error(ec.message());
  co_return co_await WsStream::accept(std::move(sock));
}

// Reads from `ws` into a decoder until `count` packets arrived or the stream fails.
asio::awaitable<std::vector<Packet>> read_packets(WsStream& ws, std::size_t count) {
  Decoder dec;
  std::vector<Packet> got;
  std::string in;
  while (got.size() < count) {
    in.clear();
    auto n = co_await ws.read_some(in);
    if (!n) break;
    dec.feed(in);
    for (;;) {
      auto r = dec.next();
      if (!r || !*r) break;
      got.push_back(std::move(**r));
    }
  }
  co_return got;
}

TEST(MqttWsStream, PacketsSpanFramesAndFramesHoldSeveralPackets) {
  run_bounded([](asio::io_context& ctx) -> asio::awaitable<void> {
    tcp::acceptor acc(ctx, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    const auto port = acc.local_endpoint().port();
    std::vector<Packet> want = {
        Publish{.qos = QoS::AtLeastOnce, .topic = "a/b", .packet_id = 1, .payload = std::string(5000, 'x')},
        Pingreq{}, Subscribe{2, {{"a/#", QoS::ExactlyOnce}}}, Disconnect{}};
    std::string stream;
    for (const auto& p : want) encode(p, stream);

    Result<std::unique_ptr<WsStream>> server = Error("not accepted");
    bool accepted = false;
    asio::co_spawn(ctx, [&]() -> asio::awaitable<void> {
      server = co_await accept_one(acc);
      accepted = true;
    }, asio::detached);
    auto client = co_await WsStream::connect(ctx.get_executor(), "127.0.0.1", port);
    EXPECT_TRUE(client.ok()) << client.error().text();
    if (!client) co_return;
    while (!accepted) {
      asio::steady_timer t(ctx, std::chrono::milliseconds(1));
      co_await t.async_wait(asio::use_awaitable);
    }
    EXPECT_TRUE(server.ok()) << server.error().text();
    if (!server) co_return;
    // Frame 1: the first 3 bytes; frame 2: the rest of the PUBLISH and the PINGREQ and part of the
    // SUBSCRIBE; frame 3: everything else.
    const std::size_t cut2 = stream.size() - 6;
    EXPECT_TRUE((co_await (*client)->write(std::string_view(stream).substr(0, 3))).ok());
    EXPECT_TRUE((co_await (*client)->write(std::string_view(stream).substr(3, cut2 - 3))).ok());
    EXPECT_TRUE((co_await (*client)->write(std::string_view(stream).substr(cut2))).ok());
    auto got = co_await read_packets(**server, want.size());
    EXPECT_EQ(got, want);

    // And back: the server writes, the client reads, then the client closes and the server's
    // next read reports the end of the stream.
    EXPECT_TRUE((co_await (*server)->write(encode(Pingresp{}))).ok());
    auto back = co_await read_packets(**client, 1);
    EXPECT_EQ(back, std::vector<Packet>{Pingresp{}});
    bool ended = false;
    asio::co_spawn(ctx, [&]() -> asio::awaitable<void> {
      std::string rest;
      auto end = co_await (*server)->read_some(rest);
      EXPECT_FALSE(end.ok());
      ended = true;
    }, asio::detached);
    co_await (*client)->close();
    while (!ended) {
      asio::steady_timer t(ctx, std::chrono::milliseconds(1));
      co_await t.async_wait(asio::use_awaitable);
    }
  });
}

// A raw Beast client that sends `origin` (when not empty) and the given Host, followed by a second
// Host line `extra_host` when that is not empty.
asio::awaitable<boost::system::error_code> raw_handshake(asio::io_context& ctx, std::uint16_t port,
                                                        std::string origin, std::string host,
                                                        std::string protocol, std::string extra_host) {
  beast::websocket::stream<tcp::socket> ws(ctx);
  auto [cec] = co_await ws.next_layer().async_connect(
      tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), asio::as_tuple(asio::use_awaitable));
  if (cec) co_return cec;
  ws.set_option(beast::websocket::stream_base::decorator([=](beast::websocket::request_type& req) {
    if (!origin.empty()) req.set(beast::http::field::origin, origin);
    if (!protocol.empty()) req.set(beast::http::field::sec_websocket_protocol, protocol);
    if (!extra_host.empty()) req.insert(beast::http::field::host, extra_host);
  }));
  auto [hec] = co_await ws.async_handshake(host, "/mqtt", asio::as_tuple(asio::use_awaitable));
  co_return hec;
}

TEST(MqttWsStream, UpgradeGateRefusesForeignOriginsAndHosts) {
  struct Case {
    const char* name;
    const char* origin;
    const char* host;
    const char* protocol;
    bool accepted;
    const char* extra_host = "";
  };
  const Case cases[] = {
      {"native_client_no_origin", "", "127.0.0.1", "mqtt", true},
      {"loopback_origin", "http://localhost:5173", "127.0.0.1", "mqtt", true},
      {"no_subprotocol", "", "localhost", "", true},
      {"several_subprotocols", "", "localhost", "mqttv3.1, mqtt", true},
      {"foreign_origin", "http://evil.example", "127.0.0.1", "mqtt", false},
      {"null_origin", "null", "127.0.0.1", "mqtt", false},
      {"rebinding_host", "", "evil.example", "mqtt", false},
      {"other_subprotocol", "", "127.0.0.1", "mqttv3.1", false},
      {"two_hosts", "", "127.0.0.1", "mqtt", false, "127.0.0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    run_bounded([&c](asio::io_context& ctx) -> asio::awaitable<void> {
      tcp::acceptor acc(ctx, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
      Result<std::unique_ptr<WsStream>> server = Error("not accepted");
      asio::co_spawn(ctx, [&]() -> asio::awaitable<void> { server = co_await accept_one(acc); }, asio::detached);
      auto ec = co_await raw_handshake(ctx, acc.local_endpoint().port(), c.origin, c.host, c.protocol,
                                       c.extra_host);
      EXPECT_EQ(!ec, c.accepted) << ec.message();
      if (!c.accepted) {
        // Let the server side finish writing its refusal.
        asio::steady_timer t(ctx, std::chrono::milliseconds(1));
        while (server.ok() || server.error().text() == "not accepted") {
          co_await t.async_wait(asio::use_awaitable);
          t.expires_after(std::chrono::milliseconds(1));
        }
        EXPECT_NE(server.error().text().find("refused"), std::string::npos) << server.error().text();
      }
    });
  }
}

}  // namespace
}  // namespace vel::mqtt
