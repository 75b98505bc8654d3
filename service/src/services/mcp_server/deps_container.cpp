#include "services/mcp_server/deps.hpp"

#include "services/container/container.hpp"

namespace vel::service {

namespace {

// The component behind `I` in the published container, or the container's error as text.
template <class I>
Result<std::shared_ptr<I>> from_published() {
  auto g = ServiceContainer::global();
  if (!g) return Error(g.error().display());
  return g.value()->resolve<I>();
}

}  // namespace

McpDeps McpDeps::from_container() {
  McpDeps d;
  d.database = [] { return from_published<DatabaseServiceInterface>(); };
  d.context = [] { return from_published<IContext>(); };
  d.mqttd = [] { return from_published<MqttdServiceInterface>(); };
  return d;
}

}  // namespace vel::service
