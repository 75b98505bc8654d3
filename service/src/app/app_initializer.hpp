// The start-up sequence: configuration parameters from the command line, the catalogue database
// beside the executable, the service container, telemetry, the embedded broker and the service's
// own MQTT client, and the library scan.
//
// Only a database path that cannot be formed or a connection that cannot be opened end start-up
// with an error; every later failure is logged and start-up goes on.
#pragma once

#include <filesystem>
#include <functional>

#include "app/args.hpp"
#include "base/result.hpp"
#include "base/runtime.hpp"
#include "library_scan/scan.hpp"
#include "services/config/parameters.hpp"
#include "services/container/container.hpp"

namespace vel::app {

inline constexpr const char* kAppTarget = "sendraco::app";
// The module name of the online registration and the prefix of the MQTT client id.
inline constexpr const char* kModuleName = "tamro-velmaris";

// What start-up builds and calls besides the database: the container's component factories and the
// library scan.  The defaults are the modules' own; tests put doubles in their place.
struct StartupParts {
  service::ComponentFactories factories;
  std::function<rt::Task<Status>(service::ConnectionHandle)> scan_library =
      service::scan_system_lib_dir_once;
};

class AppInitializer {
 public:
  // Runs the sequence once, on the entry task.  After success the container is published and every
  // service has been started as far as it could be; on error nothing has been started.
  static rt::Task<Status> initialize(const Args& args);
  // The same sequence with the database path already formed (or its error) and the given parts.
  static rt::Task<Status> initialize_with(const Args& args, Result<std::filesystem::path> db_path,
                                          StartupParts parts);

  // The configuration parameters: `url` and `port` from the command line (defaults "127.0.0.1"
  // and 3456; a given 0 stays 0) and the service's fixed identity and export settings.
  static service::ConfigServiceParameters create_config_params(const Args& args);

  // The executable's directory joined with "system.db"; whether the file exists is not tested.
  static Result<std::filesystem::path> resolve_db_path();
};

// The database path for an executable path: its directory joined with "system.db"; the executable
// path's own error unchanged, or "no parent dir".
Result<std::filesystem::path> db_path_beside(Result<std::filesystem::path> exe);

}  // namespace vel::app
