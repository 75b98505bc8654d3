/*
 * Builds the container's context component, a `ContextService` handed out as `IContext`.
 */
#include "services/context/context_service.hpp"

namespace vel::service {

std::shared_ptr<IContext> make_context_service(ContextServiceParameters params) {
  return std::make_shared<ContextService>(params);
}

}  // namespace vel::service
