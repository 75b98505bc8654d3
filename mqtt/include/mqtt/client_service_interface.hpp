// The service's own MQTT client.
// Thread safety: shared by start-up and the entry point; every operation may run on any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "base/runtime.hpp"

namespace vel::mqtt {

// Parameters of the client component, given by start-up: `client_id` ("tamro-velmaris-<pid>"),
// the broker host ("127.0.0.1") and the broker port (unset until `set_broker_port`).  The client
// package may add the engine slot.
struct MqttClientServiceParameters {
  std::string client_id;
  std::string broker_host;
  std::optional<std::uint16_t> broker_port;
};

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
