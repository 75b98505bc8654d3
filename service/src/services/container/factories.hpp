// How the container builds each component.  Each factory is defined by the module that owns the
// component.
#pragma once

#include <memory>

#include "mqtt/client_service_interface.hpp"
#include "mqtt_log/interface.hpp"
#include "services/database/interface.hpp"
#include "services/mcp_server_service/interface.hpp"
#include "services/mqttd/interface.hpp"
#include "telemetry/service.hpp"

namespace vel::service {

struct DatabaseServiceParameters;  // services/database: holds the DatabaseManager

std::shared_ptr<McpServiceInterface> make_mcp_server_service();                    // mcp_server_service
std::shared_ptr<telemetry::ITelemetryService> make_telemetry_service(
    telemetry::TelemetryServiceParameters params);                               // telemetry package
std::shared_ptr<MqttdServiceInterface> make_mqttd_service();                      // mqttd
std::shared_ptr<MqttLogServiceInterface> make_mqtt_log_service();                 // mqtt_log
std::shared_ptr<mqtt::MqttClientServiceInterface> make_mqtt_client_service(
    mqtt::MqttClientServiceParameters params);                                   // mqtt package
std::shared_ptr<DatabaseServiceInterface> make_database_service(
    DatabaseServiceParameters params);                                           // database

// Not a component: the library scan that start-up awaits once, given the database connection.
rt::Task<Status> scan_system_lib_dir_once(ConnectionHandle connection);            // library_scan

}  // namespace vel::service
