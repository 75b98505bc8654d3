// The context service's component parameters and the container's factory.
#pragma once

#include <cstdint>
#include <memory>

#include "services/context/interface.hpp"

namespace vel::service {

// The component's parameters.  Start-up gives none, so these defaults apply: no port yet, and the
// stdio transport may start at once.
struct ContextServiceParameters {
  std::uint16_t mcp_port = 0;
  bool allow_stdio = true;
};

// The container's factory for this component.
std::shared_ptr<IContext> make_context_service(ContextServiceParameters params);

}  // namespace vel::service
