// Minimal stand-ins for components whose modules have not provided their real factory yet.  Each
// stand-in does the least that lets the service start, serve and stop.  A module that adds its
// real factory deletes its block here.
#include <chrono>
#include <memory>

#include "services/container/factories.hpp"

namespace vel::service {


// ---- mqttd: no broker; port 0 ----
namespace {
class NoBrokerService final : public MqttdServiceInterface {
 public:
  std::uint16_t get_port() override { return 0; }
};
}  // namespace
std::shared_ptr<MqttdServiceInterface> make_mqttd_service() {
  return std::make_shared<NoBrokerService>();
}

// ---- mqtt client: no connection; every call returns at once ----
namespace {
class NoMqttClientService final : public mqtt::MqttClientServiceInterface {
 public:
  void set_broker_port(std::uint16_t) override {}
  rt::Task<Status> connect() override { co_return ok(); }
  rt::Task<Status> register_online(std::string) override { co_return ok(); }
  rt::Task<void> shutdown(std::chrono::milliseconds) override { co_return; }
};
}  // namespace
std::shared_ptr<mqtt::MqttClientServiceInterface> make_mqtt_client_service(
    mqtt::MqttClientServiceParameters) {
  return std::make_shared<NoMqttClientService>();
}

// ---- library_scan: nothing to scan ----
rt::Task<Status> scan_system_lib_dir_once(ConnectionHandle) { co_return ok(); }

}  // namespace vel::service
