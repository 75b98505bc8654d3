// The container builds the telemetry component from fresh stores (start-up gives it no
// parameters) and hands it out as the shared `ITelemetryService`.
#include "services/container/factories.hpp"
#include "telemetry/service.hpp"

namespace vel::service {

std::shared_ptr<telemetry::ITelemetryService> make_telemetry_service() {
  return telemetry::make_service();
}

}  // namespace vel::service
