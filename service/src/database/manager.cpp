#include "database/manager.hpp"

#include "base/fatal.hpp"

namespace vel::service {

Result<ConnectionHandle> DatabaseManager::connect(const std::string& path) {
  db::OpenOptions opts;
  opts.create = false;
  // Lookups read their pages from a mapping of the catalogue rather than a read call each; every
  // transaction still takes the file's shared lock and sees what other processes committed.
  opts.mmap_bytes = std::int64_t{256} << 20;
  auto pool = db::Pool::open(path, opts);
  if (!pool) return std::move(pool).error();
  return std::move(*pool);
}

ConnectionHandle DatabaseManager::get_connection() const {
  if (!connection_) fatal("Database connection not available");
  return connection_;
}

std::string DatabaseManager::debug() const {
  return "DatabaseManager { connection: " + (connection_ ? "Some(" + connection_->debug() + ")" : std::string("None")) +
         " }";
}

DatabaseManagerParameters DatabaseManagerParameters::default_value() {
  fatal("There is no default value for `DatabaseManager::connection`");
}

}  // namespace vel::service
