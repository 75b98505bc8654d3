#include "di_module/mqtt_module.hpp"

#include "engine/engine.hpp"
#include "service/client_service.hpp"

namespace vel::mqtt {

MqttModule MqttModule::build() { return MqttModule{std::make_shared<MqttServiceImpl>()}; }

}  // namespace vel::mqtt

namespace vel::service {

// The container's factory of the MQTT client component (declared with the other factories in
// the service package): moves the parameters into a new component.
std::shared_ptr<mqtt::MqttClientServiceInterface> make_mqtt_client_service(mqtt::MqttClientServiceParameters params) {
  return std::make_shared<mqtt::MqttClientService>(std::move(params));
}

}  // namespace vel::service
