// The database query service's component parameters and the container's factory.
#pragma once

#include <memory>

#include "database/manager.hpp"
#include "services/database/interface.hpp"

namespace vel::service {

struct DatabaseServiceParameters {
  DatabaseManager database_connection;
  // Ends the container build with "There is no default value for
  // `DatabaseService::database_connection`": the parameter must be given.
  [[noreturn]] static DatabaseServiceParameters default_value();
};

// The container's factory: the query service over the given connection.
std::shared_ptr<DatabaseServiceInterface> make_database_service(DatabaseServiceParameters params);

}  // namespace vel::service
