// Compiles every service interface header on its own, so a broken interface fails early.
#include "mqtt_log/interface.hpp"
#include "services/context/interface.hpp"
#include "services/database/interface.hpp"
#include "services/mcp_server_service/interface.hpp"
#include "services/mqttd/interface.hpp"
#include "services/container/factories.hpp"
