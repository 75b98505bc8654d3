// How the MCP server reaches the other services.  In the service the three getters go through
// the process-wide container; tests hand in fakes.
#pragma once

#include <functional>
#include <memory>

#include "base/result.hpp"
#include "services/context/interface.hpp"
#include "services/database/interface.hpp"
#include "services/mqttd/interface.hpp"

namespace vel::service {

struct McpDeps {
  std::function<Result<std::shared_ptr<DatabaseServiceInterface>>()> database;
  std::function<Result<std::shared_ptr<IContext>>()> context;
  std::function<Result<std::shared_ptr<MqttdServiceInterface>>()> mqttd;

  // Getters that resolve the services through the process-wide container, anew on every call.
  static McpDeps from_container();
};

}  // namespace vel::service
