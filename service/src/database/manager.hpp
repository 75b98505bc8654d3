// The owner of the one connection (pool) to the catalogue database.  Start-up opens the pool and
// wraps it here; the database query service owns the manager and asks it for a handle at the start
// of every operation.
#pragma once

#include <memory>
#include <string>

#include "database/sqlite.hpp"

namespace vel::service {

using ConnectionHandle = std::shared_ptr<db::Pool>;

class DatabaseConnectionInterface {
 public:
  virtual ~DatabaseConnectionInterface() = default;
  // A new shared handle to the connection.  A manager without one is a broken invariant and ends
  // the calling task with "Database connection not available".
  virtual ConnectionHandle get_connection() const = 0;
};

// Thread safety: never changes after construction; `get_connection` may be called from any number
// of threads at once (it only copies a shared handle).
class DatabaseManager final : public DatabaseConnectionInterface {
 public:
  DatabaseManager() = default;  // no connection: only for the broken-invariant case
  // Takes over the opened connection.
  static DatabaseManager make(ConnectionHandle connection) { return DatabaseManager(std::move(connection)); }
  static DatabaseManager new_for_test(ConnectionHandle connection) { return make(std::move(connection)); }

  // Opens the catalogue at `path` read-write, never creating it, and probes it with a query, so a
  // missing file or one that is not a database fails here.  The error's text is SQLite's.
  static Result<ConnectionHandle> connect(const std::string& path);

  ConnectionHandle get_connection() const override;

  // "DatabaseManager { connection: Some(Pool { path: \"...\" }) }" (or "None").
  std::string debug() const;

 private:
  explicit DatabaseManager(ConnectionHandle c) : connection_(std::move(c)) {}
  ConnectionHandle connection_;
};

// The manager's parameter record as a container component.  It has no default: nothing registers
// the manager as a component, start-up builds it directly.
struct DatabaseManagerParameters {
  ConnectionHandle connection;
  // Ends the caller with "There is no default value for `DatabaseManager::connection`".
  [[noreturn]] static DatabaseManagerParameters default_value();
};

}  // namespace vel::service
