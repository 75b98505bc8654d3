// `ServiceContainer`: the eight service components, each behind its interface, built once in a
// fixed order from per-component parameter records and published in one process-wide slot.
//
// Callers resolve an interface and never name the implementation.  The components do not receive
// each other at build time; they meet at run time through the accessors below.
//
// Thread safety: a built container is never changed, so it may be read from any thread.  The
// process-wide slot is guarded by a mutex held only while a handle is copied in or out.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <variant>

#include "base/system_error.hpp"
#include "mqtt/client_service_interface.hpp"
#include "mqtt_log/interface.hpp"
#include "services/config/parameters.hpp"
#include "services/context/parameters.hpp"
#include "services/database/parameters.hpp"
#include "services/mcp_server_service/interface.hpp"
#include "services/mqttd/interface.hpp"
#include "telemetry/service.hpp"

namespace vel::service {

inline constexpr const char* kContainerTarget = "sendraco::services::container";

// A value or a `SystemError`: what the container's accessors return.
template <class T>
class SysResult {
 public:
  SysResult(T v) : v_(std::in_place_index<0>, std::move(v)) {}          // NOLINT
  SysResult(SystemError e) : v_(std::in_place_index<1>, std::move(e)) {}  // NOLINT
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const SystemError& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, SystemError> v_;
};

struct ServiceContainer {
  // Field order is the build order.
  std::shared_ptr<McpServiceInterface> mcp_server_service;
  std::shared_ptr<telemetry::ITelemetryService> telemetry_service;
  std::shared_ptr<MqttdServiceInterface> mqttd_service;
  std::shared_ptr<MqttLogServiceInterface> mqtt_log_service;
  std::shared_ptr<mqtt::MqttClientServiceInterface> mqtt_client_service;
  std::shared_ptr<IConfigService> config_service;
  std::shared_ptr<DatabaseServiceInterface> database_service;
  std::shared_ptr<IContext> context;

  // A new shared handle to the component behind interface `I`.
  template <class I>
  std::shared_ptr<I> resolve() const;

  // Stores `container` in the process-wide slot, replacing one published before (its holders keep
  // using it).  Returns nullopt on success.
  static std::optional<SystemError> init_container(ServiceContainer container);
  // A new shared handle to the published container; `ContainerNotInitialized` (after a warning)
  // when nothing is published yet.
  static SysResult<std::shared_ptr<const ServiceContainer>> global();
  // The context component of the published container.  Without one the calling task ends with the
  // fatal message "Container not initialized" and the error's debug form (the process, when the
  // caller is the entry thread).
  static std::shared_ptr<IContext> context_service();
  // The database component of the published container; fails as `context_service` does.
  static std::shared_ptr<DatabaseServiceInterface> database_service_obj();
};

template <class I>
std::shared_ptr<I> ServiceContainer::resolve() const {
  if constexpr (std::is_same_v<I, McpServiceInterface>) return mcp_server_service;
  else if constexpr (std::is_same_v<I, telemetry::ITelemetryService>) return telemetry_service;
  else if constexpr (std::is_same_v<I, MqttdServiceInterface>) return mqttd_service;
  else if constexpr (std::is_same_v<I, MqttLogServiceInterface>) return mqtt_log_service;
  else if constexpr (std::is_same_v<I, mqtt::MqttClientServiceInterface>) return mqtt_client_service;
  else if constexpr (std::is_same_v<I, IConfigService>) return config_service;
  else if constexpr (std::is_same_v<I, DatabaseServiceInterface>) return database_service;
  else if constexpr (std::is_same_v<I, IContext>) return context;
  else static_assert(sizeof(I) == 0, "not a component interface of the container");
}

// How each component is built: the factories each component declares in its own header, or test
// doubles.  The container includes the components' headers; no component includes the container's.
struct ComponentFactories {
  std::function<std::shared_ptr<McpServiceInterface>()> mcp_server_service = make_mcp_server_service;
  std::function<std::shared_ptr<telemetry::ITelemetryService>(telemetry::TelemetryServiceParameters)>
      telemetry_service = telemetry::make_service;
  std::function<std::shared_ptr<MqttdServiceInterface>()> mqttd_service = make_mqttd_service;
  std::function<std::shared_ptr<MqttLogServiceInterface>()> mqtt_log_service =
      make_mqtt_log_service;
  std::function<std::shared_ptr<mqtt::MqttClientServiceInterface>(mqtt::MqttClientServiceParameters)>
      mqtt_client_service = mqtt::make_mqtt_client_service;
  std::function<std::shared_ptr<IConfigService>(ConfigServiceParameters)> config_service =
      make_config_service;
  std::function<std::shared_ptr<DatabaseServiceInterface>(DatabaseServiceParameters)>
      database_service = make_database_service;
  std::function<std::shared_ptr<IContext>(ContextServiceParameters)> context_service =
      make_context_service;
};

// Collects parameter records by type, then builds the container.  Records registered for a
// component are consumed by the build; a component without a registered record is built from
// the record's default, and a record without a default stops the build with
// "There is no default value for `<Component>::<first field>`".
class ServiceContainerBuilder {
 public:
  explicit ServiceContainerBuilder(ComponentFactories factories = {})
      : factories_(std::move(factories)) {}

  template <class P>
  ServiceContainerBuilder& with_component_parameters(P params) {
    params_[std::type_index(typeid(P))] = std::make_shared<P>(std::move(params));
    return *this;
  }
  // Builds the eight components in field order, each exactly once.
  ServiceContainer build();

 private:
  // The registered record of type P (removed from the registry), or nullopt.
  template <class P>
  std::optional<P> take() {
    auto it = params_.find(std::type_index(typeid(P)));
    if (it == params_.end()) return std::nullopt;
    auto p = std::static_pointer_cast<P>(it->second);
    params_.erase(it);
    return std::move(*p);
  }
  ComponentFactories factories_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> params_;
};

}  // namespace vel::service
