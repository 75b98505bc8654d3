// The telemetry service component.
#pragma once

#include <string>

#include "base/result.hpp"
#include "base/runtime.hpp"

namespace vel::telemetry {

class ITelemetryService {
 public:
  virtual ~ITelemetryService() = default;
  // Initialises the exporters and the process-wide tracer provider and log subscriber with the
  // default settings, the service name and collector endpoint replaced by the arguments.
  virtual rt::Task<Status> init_with_endpoint(std::string service_name, std::string endpoint) = 0;
  // Starts the periodic collection of the standard metrics on runtime tasks.
  virtual rt::Task<Status> start_collection() = 0;
};

}  // namespace vel::telemetry
