#include "services/mcp_server/deps.hpp"

namespace vel::service {

// Until the container is published, every getter reports it missing.
McpDeps McpDeps::from_container() {
  McpDeps d;
  d.database = []() -> Result<std::shared_ptr<DatabaseServiceInterface>> { return Error("Container not initialized"); };
  d.context = []() -> Result<std::shared_ptr<IContext>> { return Error("Container not initialized"); };
  d.mqttd = []() -> Result<std::shared_ptr<MqttdServiceInterface>> { return Error("Container not initialized"); };
  return d;
}

}  // namespace vel::service
