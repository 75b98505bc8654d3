#include "app/app_initializer.hpp"

#include <fmt/format.h>

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "base/platform.hpp"
#include "database/manager.hpp"
#include "telemetry/types.hpp"

namespace vel::app {

using service::ServiceContainer;

namespace {

// The published container; a container that cannot be fetched after start-up published it stops
// the calling task (the process, on the entry thread).
std::shared_ptr<const ServiceContainer> container_or_fatal() {
  auto g = ServiceContainer::global();
  if (!g) fatal("Container not initialized: " + g.error().debug());
  return std::move(g).value();
}

// The database key: `TAMRO_DB_KEY` when it is set, valid text and not empty.  There is no
// built-in key.  The key is held for the sequence and applied to nothing: the SQLite library
// here has no encryption.
std::optional<std::string> database_key() {
  auto key = platform::env_var("TAMRO_DB_KEY");
  if (key && key->empty()) key.reset();
  return key;
}

}  // namespace

service::ConfigServiceParameters AppInitializer::create_config_params(const Args& args) {
  service::ConfigServiceParameters p;
  p.url = args.url.value_or("127.0.0.1");
  p.port = args.port.value_or(3456);
  p.service_name = "velmaris";
  p.service_version = fmt::format("{}.{}.{}", 0, 378, 78);
  p.service_namespace = "velmaris";
  p.deployment_environment = "development";
  p.sample_rate = 1.0;
  p.batch_config = {.max_queue_size = 8,
                    .max_export_batch_size = 8,
                    .scheduled_delay_ms = 100,
                    .max_export_timeout_ms = 500};
  p.timeout_config = {.connect_timeout_secs = 10, .request_timeout_secs = 5};
  return p;
}

Result<std::filesystem::path> AppInitializer::resolve_db_path() {
  return db_path_beside(platform::current_exe());
}

Result<std::filesystem::path> db_path_beside(Result<std::filesystem::path> exe) {
  if (!exe) return std::move(exe).error();
  auto dir = platform::parent_dir(*exe);
  if (!dir) return Error("no parent dir");
  return *dir / "system.db";
}

rt::Task<Status> AppInitializer::initialize(const Args& args) {
  co_return co_await initialize_with(args, resolve_db_path(), StartupParts{});
}

rt::Task<Status> AppInitializer::initialize_with(const Args& args,
                                                 Result<std::filesystem::path> db_path,
                                                 StartupParts parts) {
  // 1-2: parameters and the database path.
  auto config_params = create_config_params(args);
  if (!db_path) co_return std::move(db_path).error();
  [[maybe_unused]] const auto db_key = database_key();

  // 3-4: open the catalogue in place; it is never created or migrated here.
  const std::string db_url = "sqlite://" + db_path->string();
  log::info(kAppTarget, "Database URL: " + db_url);
  auto connection = service::DatabaseManager::connect(db_path->string());
  if (!connection) {
    const Error& e = connection.error();
    log::error(kAppTarget, "Failed to connect to database: " + e.text());
    log::error(kAppTarget, "Please ensure system.db exists in the same directory as the executable.");
    log::error(kAppTarget, "If using encryption, verify TAMRO_DB_KEY is correct.");
    co_return Error("Database connection failed: " + e.text(), e.causes());
  }
  log::info(kAppTarget, "Database connected successfully");

  // 5-7: the manager, the container with the three records it cannot do without, publication.
  auto manager = service::DatabaseManager::make(std::move(connection).value());
  service::ServiceContainerBuilder builder(std::move(parts.factories));
  builder.with_component_parameters(std::move(config_params));
  builder.with_component_parameters(service::DatabaseServiceParameters{std::move(manager)});
  mqtt::MqttClientServiceParameters client_params;
  client_params.client_id = fmt::format("{}-{}", kModuleName, platform::process_id());
  client_params.broker_host = "127.0.0.1";
  builder.with_component_parameters(std::move(client_params));
  (void)ServiceContainer::init_container(builder.build());

  // 8-10: telemetry; its failures are logged and start-up goes on.
  {
    auto telemetry = container_or_fatal()->resolve<telemetry::ITelemetryService>();
    if (auto r = co_await telemetry->init_with_endpoint("velmaris",
                                                       telemetry::builtin_collector_endpoint()); !r)
      log::error(kAppTarget, "Failed to initialize telemetry service: " + r.error().text());
    if (auto r = co_await telemetry->start_collection(); !r)
      log::error(kAppTarget, "Failed to start telemetry collection: " + r.error().text());
  }

  // 11-12: the broker picks its port and starts; the client connects to it and registers.
  {
    auto broker = container_or_fatal()->resolve<service::MqttdServiceInterface>();
    const std::uint16_t port = broker->get_port();
    log::info(kAppTarget, fmt::format("MQTT broker listening on ws://127.0.0.1:{}", port));
    auto client = container_or_fatal()->resolve<mqtt::MqttClientServiceInterface>();
    client->set_broker_port(port);
    if (auto r = co_await client->connect(); !r) {
      log::warn(kAppTarget, "MQTT client connect failed, skip register_online: " + r.error().text());
    } else if (auto reg = co_await client->register_online(kModuleName); !reg) {
      log::warn(kAppTarget, "MQTT register_online failed: " + reg.error().text());
    }
  }

  // 13-14: the library scan, when the container and the database are there.
  auto container = ServiceContainer::global();
  if (!container) {
    log::warn(kAppTarget, "Service container not available, skipping lib directory scan");
    co_return ok();
  }
  auto database = container.value()->resolve<service::DatabaseServiceInterface>();
  auto scan_connection = co_await database->get_connection();
  if (!scan_connection) {
    log::warn(kAppTarget, "Database not available, skipping lib directory scan");
    co_return ok();
  }
  if (auto r = co_await parts.scan_library(*scan_connection); !r)
    log::warn(kAppTarget, "system lib directory scan failed: " + r.error().text());
  else
    log::info(kAppTarget, "system lib directory scan completed");
  co_return ok();
}

}  // namespace vel::app
