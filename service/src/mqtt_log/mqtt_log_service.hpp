// `MqttLogService`: the container component of the MQTT traffic logger.  It holds no state and
// nothing in the service starts it.
#pragma once

#include <memory>

#include "mqtt_log/interface.hpp"

namespace vel::service {

// Thread safety: stateless; share it freely.
class MqttLogService final : public MqttLogServiceInterface {};

}  // namespace vel::service
