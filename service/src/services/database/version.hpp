// The object `get_db_version` returns, shared by the SQLite and the in-memory service.
#pragma once

#include <nlohmann/json.hpp>

namespace vel::service {

// {"database_type": "sqlite", "orm": "vel::db (SQLite C API)", "status": "ready", "version": 1}
inline nlohmann::json db_version_object() {
  nlohmann::json o = nlohmann::json::object();
  o["database_type"] = "sqlite";
  o["orm"] = "vel::db (SQLite C API)";
  o["status"] = "ready";
  o["version"] = 1;
  return o;
}

}  // namespace vel::service
