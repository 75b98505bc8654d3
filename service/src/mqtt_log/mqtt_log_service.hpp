// `MqttLogService`: the container component of the MQTT traffic logger.  Nothing in the service
// starts it.
#pragma once

#include <memory>

#include "mqtt_log/interface.hpp"
#include "mqtt_log/seams.hpp"

namespace vel::service {

// Thread safety: holds only its seams, never changed; share it freely.  Each `start_logging` task
// owns its connection, file and counters.
class MqttLogService final : public MqttLogServiceInterface {
 public:
  MqttLogService() : MqttLogService(mqtt_log::default_seams()) {}
  explicit MqttLogService(mqtt_log::LoggerSeams seams) : seams_(std::move(seams)) {}

  rt::Task<void> start_logging(std::string broker_host, std::uint16_t port) override;

 private:
  mqtt_log::LoggerSeams seams_;
};

}  // namespace vel::service
