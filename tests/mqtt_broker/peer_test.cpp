// Real MQTT clients (paho-mqtt over WebSocket, MQTT.js over ws://) against the broker started
// through MqttdService.  Each case runs in its own test process, so each gets a fresh broker.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "process.hpp"
#include "services/mqttd/interface.hpp"

namespace {

namespace fs = std::filesystem;
using vel::testing::Process;

std::uint16_t broker_port() {
  static auto svc = vel::service::make_mqttd_service();
  return svc->get_port();
}

// The first executable called `name` on PATH (empty when there is none).
fs::path on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream ss(path ? path : "");
  std::string dir;
  while (std::getline(ss, dir, ':')) {
    fs::path p = fs::path(dir) / name;
    if (!dir.empty() && ::access(p.c_str(), X_OK) == 0) return p;
  }
  return {};
}

struct PeerCase {
  const char* peer;  // "paho" or "mqttjs"
  const char* scenario;
};

void PrintTo(const PeerCase& c, std::ostream* os) { *os << c.peer << " " << c.scenario; }

class BrokerPeer : public ::testing::TestWithParam<PeerCase> {};

TEST_P(BrokerPeer, ScenarioHolds) {
  const PeerCase c = GetParam();
  const fs::path dir = PEER_SCRIPT_DIR;
  Process::Options o;
  if (std::string(c.peer) == "paho") {
    o.exe = "/usr/bin/python3";  // Debian's python, which has python3-paho-mqtt
    o.args = {(dir / "peer_paho.py").string(), c.scenario, std::to_string(broker_port())};
  } else {
    o.exe = on_path("node");
    ASSERT_FALSE(o.exe.empty()) << "node not found on PATH";
    o.args = {(dir / "peer_mqttjs.cjs").string(), c.scenario, std::to_string(broker_port())};
  }
  Process p(o);
  auto status = p.wait(std::chrono::seconds(100));
  ASSERT_TRUE(status.has_value()) << "peer did not end; stderr:\n" << p.err();
  EXPECT_EQ(*status, 0) << p.err();
}

const PeerCase kCases[] = {
    {"paho", "pubsub"},     {"paho", "keepalive"},   {"paho", "takeover"},   {"paho", "dynamic"},
    {"paho", "origin"},     {"paho", "mqtt5"},       {"mqttjs", "pubsub"},    {"mqttjs", "keepalive"},
    {"mqttjs", "takeover"}, {"mqttjs", "dynamic"},   {"mqttjs", "origin"},    {"mqttjs", "limit"},
    {"mqttjs", "mqtt5"},
};

INSTANTIATE_TEST_SUITE_P(Peers, BrokerPeer, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PeerCase>& i) {
                           return std::string(i.param.peer) + "_" + i.param.scenario;
                         });

}  // namespace
