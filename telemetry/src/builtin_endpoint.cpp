// The collector URL compiled into the program.  Kept alone in this file so that a test build of
// the program can link a definition of its own in its place.
#include "telemetry/types.hpp"

#ifndef VEL_COLLECTOR_ENDPOINT
#define VEL_COLLECTOR_ENDPOINT "https://127.0.0.1:5080/api/default"
#endif

namespace vel::telemetry {

std::string builtin_collector_endpoint() { return VEL_COLLECTOR_ENDPOINT; }

}  // namespace vel::telemetry
