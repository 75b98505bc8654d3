// For the test build of the service program only: its built-in collector URL is taken from
// VEL_TEST_COLLECTOR_ENDPOINT, so that a test can point it at a collector of its own.  Linked
// ahead of the telemetry library, this definition takes the place of the compiled-in one.
#include <cstdlib>

#include "telemetry/types.hpp"

namespace vel::telemetry {

std::string builtin_collector_endpoint() {
  const char* v = std::getenv("VEL_TEST_COLLECTOR_ENDPOINT");
  return v ? v : "https://127.0.0.1:5080/api/default";
}

}  // namespace vel::telemetry
