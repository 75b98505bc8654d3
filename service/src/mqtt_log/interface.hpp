// The MQTT traffic logger (a container component that start-up does not start).
#pragma once

namespace vel::service {

class MqttLogServiceInterface {
 public:
  virtual ~MqttLogServiceInterface() = default;
};

}  // namespace vel::service
