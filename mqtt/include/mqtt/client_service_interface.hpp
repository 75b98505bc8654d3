// The service's own MQTT client.
// Thread safety: shared by start-up and the entry point; every operation may run on any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "base/runtime.hpp"

namespace vel::mqtt {

class MqttClientServiceInterface {
 public:
  virtual ~MqttClientServiceInterface() = default;
  // Remembers the broker port for `connect`; only the first value counts.
  virtual void set_broker_port(std::uint16_t port) = 0;
  virtual rt::Task<Status> connect() = 0;
  virtual rt::Task<Status> register_online(std::string module_name) = 0;
  // Shuts the engine down within `timeout`; reports its own failures in the log.
  virtual rt::Task<void> shutdown(std::chrono::milliseconds timeout) = 0;
};

}  // namespace vel::mqtt
