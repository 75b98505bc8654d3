// The MQTT traffic logger (a container component that start-up does not start).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/runtime.hpp"

namespace vel::service {

class MqttLogServiceInterface {
 public:
  virtual ~MqttLogServiceInterface() = default;
  // A task that connects to the broker at `broker_host` (an address; `port` where it names none),
  // subscribes to every topic and writes one line per message to "mqtt_log.txt" in the working
  // directory, reconnecting for as long as it runs.  The caller runs it; it never ends by itself,
  // and cancelling it at any wait closes the file and drops the connection.
  virtual rt::Task<void> start_logging(std::string broker_host, std::uint16_t port) = 0;
};

// The container's factory: a logger that has not started.
std::shared_ptr<MqttLogServiceInterface> make_mqtt_log_service();

}  // namespace vel::service
