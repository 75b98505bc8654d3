// The Host/Origin gate: every loopback form passes, every look-alike fails closed.
#include "base/loopback_gate.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vel::net {
namespace {

using Kind = GateVerdict::Kind;

TEST(LoopbackGate, RequestsByHostAndOrigin) {
  struct Case {
    std::vector<std::string_view> hosts;
    std::vector<std::string_view> origins;
    Kind kind;
    std::optional<std::uint16_t> port = std::nullopt;
  };
  const Case cases[] = {
      // Every loopback form, with and without a port.
      {{"localhost"}, {}, Kind::Allowed},
      {{"LocalHost:8080"}, {}, Kind::Allowed, 8080},
      {{"LOCALHOST:50123"}, {}, Kind::Allowed, 50123},
      {{"127.0.0.1"}, {}, Kind::Allowed},
      {{"127.0.0.1:1883"}, {}, Kind::Allowed, 1883},
      {{"[::1]"}, {}, Kind::Allowed},
      {{"[::1]:9"}, {}, Kind::Allowed, 9},
      {{"127.0.0.1:65535"}, {}, Kind::Allowed, 65535},
      {{"127.0.0.1:0"}, {}, Kind::Allowed, 0},
      // Hosts that only look like loopback hosts.
      {{"localhost.evil.com"}, {}, Kind::ForeignHost},
      {{"127.0.0.1.nip.io"}, {}, Kind::ForeignHost},
      {{"127.0.0.1.nip.io:80"}, {}, Kind::ForeignHost},
      {{"[::1]x"}, {}, Kind::ForeignHost},
      {{"[::1]x:80"}, {}, Kind::ForeignHost},
      {{"[::1"}, {}, Kind::ForeignHost},
      {{"a@127.0.0.1"}, {}, Kind::ForeignHost},
      {{"a@127.0.0.1:80"}, {}, Kind::ForeignHost},
      {{"127.0.0.1:"}, {}, Kind::ForeignHost},
      {{"[::1]:"}, {}, Kind::ForeignHost},
      {{"127.0.0.1:65536"}, {}, Kind::ForeignHost},
      {{"127.0.0.1:99999"}, {}, Kind::ForeignHost},
      {{"127.0.0.1:050123"}, {}, Kind::ForeignHost},
      {{"127.0.0.1:x"}, {}, Kind::ForeignHost},
      {{"127.0.0.1:80:80"}, {}, Kind::ForeignHost},
      {{"127.0.0.2"}, {}, Kind::ForeignHost},
      {{"example.com"}, {}, Kind::ForeignHost},
      {{""}, {}, Kind::ForeignHost},
      {{}, {}, Kind::ForeignHost},
      {{"127.0.0.1", "127.0.0.1"}, {}, Kind::ForeignHost},
      {{"127.0.0.1", "evil.example"}, {}, Kind::ForeignHost},
      // Origins: loopback ones pass with any port, everything else is refused.
      {{"localhost"}, {"http://localhost"}, Kind::Allowed},
      {{"localhost"}, {"http://localhost:3000"}, Kind::Allowed},
      {{"localhost"}, {"https://127.0.0.1:8443"}, Kind::Allowed},
      {{"localhost"}, {"http://[::1]:80"}, Kind::Allowed},
      {{"localhost"}, {"HTTP://LOCALHOST"}, Kind::Allowed},
      {{"localhost"}, {"null"}, Kind::ForeignOrigin},
      {{"localhost"}, {""}, Kind::ForeignOrigin},
      {{"localhost"}, {"http://"}, Kind::ForeignOrigin},
      {{"localhost"}, {"file://localhost"}, Kind::ForeignOrigin},
      {{"localhost"}, {"http://evil.com"}, Kind::ForeignOrigin},
      {{"localhost"}, {"http://localhost.evil.com"}, Kind::ForeignOrigin},
      {{"localhost"}, {"http://127.0.0.1.nip.io"}, Kind::ForeignOrigin},
      {{"localhost"}, {"http://[::1]x"}, Kind::ForeignOrigin},
      {{"localhost"}, {"http://a@127.0.0.1"}, Kind::ForeignOrigin},
      {{"localhost"}, {"http://localhost:"}, Kind::ForeignOrigin},
      {{"localhost"}, {"http://localhost:70000"}, Kind::ForeignOrigin},
      {{"localhost"}, {"http://localhost:abc"}, Kind::ForeignOrigin},
      {{"localhost"}, {"http://localhost:80/x"}, Kind::ForeignOrigin},
      {{"localhost"}, {"http://localhost", "http://localhost"}, Kind::ForeignOrigin},
      // Host is judged first.
      {{"evil.example"}, {"http://evil.example"}, Kind::ForeignHost},
  };
  for (const auto& c : cases) {
    std::string label = "hosts:";
    for (auto h : c.hosts) label += " [" + std::string(h) + "]";
    label += " origins:";
    for (auto o : c.origins) label += " [" + std::string(o) + "]";
    SCOPED_TRACE(label);
    auto v = check_loopback_request(c.hosts, c.origins);
    EXPECT_EQ(v.kind, c.kind);
    EXPECT_EQ(v.host_port, c.port);
  }
}

}  // namespace
}  // namespace vel::net
