// The database query service's component parameters.
#pragma once

#include "database/manager.hpp"

namespace vel::service {

struct DatabaseServiceParameters {
  DatabaseManager database_connection;
  // Ends the container build with "There is no default value for
  // `DatabaseService::database_connection`": the parameter must be given.
  [[noreturn]] static DatabaseServiceParameters default_value();
};

}  // namespace vel::service
