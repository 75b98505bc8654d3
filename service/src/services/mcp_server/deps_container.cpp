#include "services/container/container.hpp"
#include "services/mcp_server/deps.hpp"

namespace vel::service {

namespace {

// The published container, or the error text the tools answer with when there is none.  Checked
// first so that a call made before start-up has published the container fails only that call.
Result<std::shared_ptr<const ServiceContainer>> published() {
  auto g = ServiceContainer::global();
  if (!g) return Error("Container not initialized: " + g.error().display());
  return std::move(g).value();
}

}  // namespace

McpDeps McpDeps::from_container() {
  McpDeps d;
  d.database = []() -> Result<std::shared_ptr<DatabaseServiceInterface>> {
    auto g = published();
    if (!g) return std::move(g).error();
    return ServiceContainer::database_service_obj();
  };
  d.context = []() -> Result<std::shared_ptr<IContext>> {
    auto g = published();
    if (!g) return std::move(g).error();
    return ServiceContainer::context_service();
  };
  d.mqttd = []() -> Result<std::shared_ptr<MqttdServiceInterface>> {
    auto g = published();
    if (!g) return std::move(g).error();
    return (*g)->resolve<MqttdServiceInterface>();
  };
  return d;
}

}  // namespace vel::service
