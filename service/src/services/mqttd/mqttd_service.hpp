// `MqttdService`: starts the embedded broker on demand and reports its port.
//
// Thread safety: `get_port` may be called from any thread by several callers at once; the port
// is bound exactly once and exactly one broker thread is ever started.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "services/mqttd/interface.hpp"

namespace vel::service {

class MqttdService final : public MqttdServiceInterface {
 public:
  MqttdService() = default;
  // The broker's WebSocket port on 127.0.0.1.  The first call binds and listens on
  // 127.0.0.1:0 and hands that open socket to a new broker thread, so the port is held from the
  // moment it is chosen (clients that connect before the broker accepts wait in the backlog).
  // Ends the process with "failed to bind to an ephemeral port" or "failed to spawn thread".
  std::uint16_t get_port() override;

 private:
  void ensure_started();

  std::once_flag port_once_;  // the port cell
  std::uint16_t port_ = 0;
  int listen_fd_ = -1;
  std::once_flag started_once_;  // the started flag
  std::atomic<bool> started_{false};
};

}  // namespace vel::service
