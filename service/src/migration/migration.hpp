// The migration list of the catalogue schema.  Nothing in the service runs it: start-up opens an
// existing database.  The developer tool `velmaris-dbinit` and the test fixtures use it to build one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "database/sqlite.hpp"

namespace vel::migration {

class MigrationTrait {
 public:
  virtual ~MigrationTrait() = default;
  virtual std::string name() const = 0;
  // Each runs its statements one after another on `conn` and stops at the first failing one,
  // returning SQLite's error.  No transaction is opened: what ran before a failure stays.
  virtual Status up(db::Connection& conn) const = 0;
  virtual Status down(db::Connection& conn) const = 0;
};

struct Migrator {
  // The migrations in order: only m20240101_000001_create_tables.
  static std::vector<std::shared_ptr<const MigrationTrait>> migrations();
};

}  // namespace vel::migration
