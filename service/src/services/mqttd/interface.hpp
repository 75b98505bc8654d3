// The embedded MQTT broker.
// Thread safety: `get_port` may be called from any thread; the broker starts once per process.
#pragma once

#include <cstdint>
#include <memory>

namespace vel::service {

class MqttdServiceInterface {
 public:
  virtual ~MqttdServiceInterface() = default;
  // The broker's WebSocket port on 127.0.0.1.  The first call binds the listener and starts the
  // broker on its own thread; later calls return the same port.
  virtual std::uint16_t get_port() = 0;
};

// The container's factory: a broker not yet started.
std::shared_ptr<MqttdServiceInterface> make_mqttd_service();

}  // namespace vel::service
