// `MockDatabaseService`: the query interface answered from a few fixed rows held in memory, and
// `TestServiceContainer`, a container holding it as its only component.  For tests of callers of
// the interface; nothing in the service builds either.
#pragma once

#include <memory>

#include "services/database/interface.hpp"

namespace vel::service {

// Thread safety: stateless; any number of calls from any threads.
class MockDatabaseService final : public DatabaseServiceInterface {
 public:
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
};

// A container with one component, `MockDatabaseService` published as `DatabaseServiceInterface`.
// Thread safety: immutable after construction.
class TestServiceContainer {
 public:
  TestServiceContainer() : database_(std::make_shared<MockDatabaseService>()) {}
  // Resolves the interface: the one service built with the container.
  std::shared_ptr<DatabaseServiceInterface> database_service() const { return database_; }

 private:
  std::shared_ptr<DatabaseServiceInterface> database_;
};

// Builds a container without parameters.  Cannot fail.
inline TestServiceContainer create_test_container() { return TestServiceContainer(); }

}  // namespace vel::service
