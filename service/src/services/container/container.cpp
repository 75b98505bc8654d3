#include "services/container/container.hpp"

#include <mutex>

#include "base/fatal.hpp"
#include "base/log.hpp"

namespace vel::service {

namespace {

// The process-wide slot.  It starts empty and is never emptied.  A C++ mutex cannot be left
// poisoned: nothing that can fail runs while it is held (only shared handles are copied), so the
// slot has no "poisoned" state to report.
struct Slot {
  std::mutex mu;
  std::shared_ptr<const ServiceContainer> container;
};

Slot& slot() {
  static Slot s;  // created once, even when several threads ask first at the same time
  return s;
}

// Stops the build: the component's parameter record has no default.
[[noreturn]] void no_default(const char* qualified_field) {
  fatal(std::string("There is no default value for `") + qualified_field + "`");
}

}  // namespace

ServiceContainer ServiceContainerBuilder::build() {
  ServiceContainer c;
  c.mcp_server_service = factories_.mcp_server_service();
  c.telemetry_service = factories_.telemetry_service(
      take<telemetry::TelemetryServiceParameters>().value_or(telemetry::TelemetryServiceParameters{}));
  c.mqttd_service = factories_.mqttd_service();
  c.mqtt_log_service = factories_.mqtt_log_service();

  auto mqtt_client = take<mqtt::MqttClientServiceParameters>();
  if (!mqtt_client) no_default("MqttClientService::client_id");
  c.mqtt_client_service = factories_.mqtt_client_service(std::move(*mqtt_client));

  auto config = take<ConfigServiceParameters>();
  if (!config) no_default("ConfigService::url");
  c.config_service = factories_.config_service(std::move(*config));

  auto database = take<DatabaseServiceParameters>();
  if (!database) no_default("DatabaseService::database_connection");
  c.database_service = factories_.database_service(std::move(*database));

  c.context = factories_.context_service(take<ContextServiceParameters>().value_or(ContextServiceParameters{}));
  return c;
}

std::optional<SystemError> ServiceContainer::init_container(ServiceContainer container) {
  auto fresh = std::make_shared<const ServiceContainer>(std::move(container));
  std::shared_ptr<const ServiceContainer> old;
  {
    std::lock_guard lk(slot().mu);
    old = std::exchange(slot().container, std::move(fresh));
  }
  // The replaced container is released outside the lock: its components may call back in.
  return std::nullopt;
}

SysResult<std::shared_ptr<const ServiceContainer>> ServiceContainer::global() {
  std::shared_ptr<const ServiceContainer> c;
  {
    std::lock_guard lk(slot().mu);
    c = slot().container;
  }
  if (!c) {
    log::warn(kContainerTarget, "Container not initialized - call init_container() first");
    return SystemError::container_not_initialized();
  }
  return c;
}

namespace {

std::shared_ptr<const ServiceContainer> global_or_fatal() {
  auto g = ServiceContainer::global();
  if (!g) fatal("Container not initialized: " + g.error().debug());
  return std::move(g).value();
}

}  // namespace

std::shared_ptr<IContext> ServiceContainer::context_service() {
  return global_or_fatal()->context;
}

std::shared_ptr<DatabaseServiceInterface> ServiceContainer::database_service_obj() {
  return global_or_fatal()->database_service;
}

}  // namespace vel::service
