// Compiles every component header on its own, so a broken interface or factory declaration
// fails early.
#include "mqtt/client_service_interface.hpp"
#include "mqtt_log/interface.hpp"
#include "services/context/interface.hpp"
#include "services/database/interface.hpp"
#include "services/database/parameters.hpp"
#include "services/mcp_server_service/interface.hpp"
#include "services/mqttd/interface.hpp"
#include "telemetry/service.hpp"
