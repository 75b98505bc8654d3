// The read side of the catalogue: 24 asynchronous operations, each yielding JSON rows (or a
// connection handle / a count) or the general error value, and the text forms of two of them.
//
// Thread safety: implementations are shared by every MCP request and by start-up; any number of
// operations may run at once.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "base/runtime.hpp"

namespace vel::db {
class Pool;  // the SQLite connection pool (database/sqlite.hpp)
}

namespace vel::service {

using Json = nlohmann::json;  // objects keep their members in ascending byte order
using OptId = std::optional<std::int64_t>;
using OptText = std::optional<std::string>;
using ConnectionHandle = std::shared_ptr<db::Pool>;

class DatabaseServiceInterface {
 public:
  virtual ~DatabaseServiceInterface() = default;

  virtual rt::Task<Result<ConnectionHandle>> get_connection() = 0;
  virtual rt::Task<Result<Json>> get_db_version() = 0;
  virtual rt::Task<Result<Json>> get_pou(OptId pou_id, OptText name) = 0;
  virtual rt::Task<Result<Json>> search_pous(Json filters) = 0;
  virtual rt::Task<Result<Json>> get_library(OptId library_id, OptText name) = 0;
  virtual rt::Task<Result<Json>> search_libraries(Json filters) = 0;
  virtual rt::Task<Result<Json>> get_device(OptId device_id, OptText name) = 0;
  virtual rt::Task<Result<Json>> get_device_library(OptId library_id) = 0;
  virtual rt::Task<Result<Json>> search_devices(Json filters) = 0;
  virtual rt::Task<Result<Json>> get_datatypes(OptId library_id, OptText data_type) = 0;
  virtual rt::Task<Result<Json>> search_datatypes(Json filters) = 0;
  virtual rt::Task<Result<Json>> get_software_releases(OptText name, OptText version) = 0;
  virtual rt::Task<Result<Json>> search_software_releases(Json filters) = 0;
  virtual rt::Task<Result<Json>> query_library_pou(OptText library_name) = 0;
  virtual rt::Task<Result<Json>> query_library_datatypes(OptText library_name) = 0;
  virtual rt::Task<Result<std::uint64_t>> count_records(std::string table_name,
                                                         std::optional<Json> filters) = 0;
  virtual rt::Task<Result<Json>> get_project_templates(OptId template_id, OptText name) = 0;
  virtual rt::Task<Result<Json>> search_project_templates(Json filters) = 0;
  virtual rt::Task<Result<Json>> get_hmi_widgets(OptId widget_id, OptText name) = 0;
  virtual rt::Task<Result<Json>> search_hmi_widgets(Json filters) = 0;
  virtual rt::Task<Result<Json>> get_hmi_styles(OptId style_id, OptText name) = 0;
  virtual rt::Task<Result<Json>> search_hmi_styles(Json filters) = 0;
  virtual rt::Task<Result<Json>> get_users(OptId user_id, OptText name) = 0;
  virtual rt::Task<Result<Json>> search_users(Json filters) = 0;

  // What get_pou and search_pous give, as their rows' compact JSON text (byte for byte the dump)
  // escaped as it stands inside a JSON string, for callers that send it on in one.  By default
  // the rows' JSON dumped and escaped; the catalogue writes the escaped text straight from its
  // statement.
  virtual rt::Task<Result<std::string>> get_pou_escaped(OptId pou_id, OptText name);
  virtual rt::Task<Result<std::string>> search_pous_escaped(Json filters);
};

}  // namespace vel::service
