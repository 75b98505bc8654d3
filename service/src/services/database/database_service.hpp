// `DatabaseService`: the query interface over the SQLite catalogue.
#pragma once

#include "services/database/interface.hpp"
#include "services/database/parameters.hpp"

namespace vel::service {

// Every operation opens its span, takes a shared handle to the connection pool from the manager,
// runs at most one statement on a pooled connection of the calling thread and returns the rows as
// JSON.  SQLite's errors come back as the general error value with SQLite's own text.
//
// Thread safety: no mutable state and no lock of its own; any number of operations may run at once
// on any threads, each on its own pooled connection.
class DatabaseService final : public DatabaseServiceInterface {
 public:
  explicit DatabaseService(DatabaseManager manager) : database_connection_(std::move(manager)) {}

  // "DatabaseService { database_connection: DatabaseManager { connection: Some(...) } }"
  std::string debug() const;

  rt::Task<Result<ConnectionHandle>> get_connection() override;
  rt::Task<Result<Json>> get_db_version() override;
  rt::Task<Result<Json>> get_pou(OptId pou_id, OptText name) override;
  rt::Task<Result<Json>> search_pous(Json filters) override;
  rt::Task<Result<Json>> get_library(OptId library_id, OptText name) override;
  rt::Task<Result<Json>> search_libraries(Json filters) override;
  rt::Task<Result<Json>> get_device(OptId device_id, OptText name) override;
  rt::Task<Result<Json>> get_device_library(OptId library_id) override;
  rt::Task<Result<Json>> search_devices(Json filters) override;
  rt::Task<Result<Json>> get_datatypes(OptId library_id, OptText data_type) override;
  rt::Task<Result<Json>> search_datatypes(Json filters) override;
  rt::Task<Result<Json>> get_software_releases(OptText name, OptText version) override;
  rt::Task<Result<Json>> search_software_releases(Json filters) override;
  rt::Task<Result<Json>> query_library_pou(OptText library_name) override;
  rt::Task<Result<Json>> query_library_datatypes(OptText library_name) override;
  rt::Task<Result<std::uint64_t>> count_records(std::string table_name, std::optional<Json> filters) override;
  rt::Task<Result<Json>> get_project_templates(OptId template_id, OptText name) override;
  rt::Task<Result<Json>> search_project_templates(Json filters) override;
  rt::Task<Result<Json>> get_hmi_widgets(OptId widget_id, OptText name) override;
  rt::Task<Result<Json>> search_hmi_widgets(Json filters) override;
  rt::Task<Result<Json>> get_hmi_styles(OptId style_id, OptText name) override;
  rt::Task<Result<Json>> search_hmi_styles(Json filters) override;
  rt::Task<Result<Json>> get_users(OptId user_id, OptText name) override;
  rt::Task<Result<Json>> search_users(Json filters) override;
  rt::Task<Result<std::string>> get_pou_escaped(OptId pou_id, OptText name) override;
  rt::Task<Result<std::string>> search_pous_escaped(Json filters) override;

 private:
  Result<Json> lookup(int row, OptId id, const OptText& a, const OptText& b = std::nullopt) const;
  Result<Json> search(int row, const Json& filters) const;
  Result<std::string> lookup_escaped(int row, OptId id, const OptText& a) const;
  Result<std::string> search_escaped(int row, const Json& filters) const;
  Result<Json> association(bool pous, const OptText& library_name) const;
  Result<std::uint64_t> count(const std::string& table_name, const std::optional<Json>& filters) const;

  DatabaseManager database_connection_;
};

}  // namespace vel::service
