// The container builds the telemetry component from the parameters it was given, else from fresh
// stores (start-up gives none), and hands it out as the shared `ITelemetryService`.
#include "services/container/factories.hpp"
#include "telemetry/service.hpp"

namespace vel::service {

std::shared_ptr<telemetry::ITelemetryService> make_telemetry_service(telemetry::TelemetryServiceParameters params) {
  return telemetry::make_service(std::move(params));
}

}  // namespace vel::service
