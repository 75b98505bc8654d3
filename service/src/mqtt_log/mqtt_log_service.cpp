#include "mqtt_log/mqtt_log_service.hpp"

#include "services/container/factories.hpp"

namespace vel::service {

std::shared_ptr<MqttLogServiceInterface> make_mqtt_log_service() {
  return std::make_shared<MqttLogService>();
}

}  // namespace vel::service
