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


}  // namespace vel::service
