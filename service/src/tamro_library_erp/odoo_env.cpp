#include "tamro_library_erp/odoo_env.hpp"

#include <cstdlib>
#include <string_view>

#include "entities/entity.hpp"

namespace vel::tamro_library_erp {
namespace {

std::string setting(const char* name, std::string fallback) {
  const char* v = std::getenv(name);
  if (!v || !entity::valid_utf8(v)) return fallback;
  return v;
}

}  // namespace

OdooSettings odoo_env() {
  OdooSettings s;
  s.url = setting("ODOO_URL", "");
  s.db = setting("ODOO_DB", "morvane18");
  s.username = setting("ODOO_USERNAME", "");
  s.password = setting("ODOO_PASSWORD", "");
  return s;
}

}  // namespace vel::tamro_library_erp

namespace vel::odoo::writer {

std::string env_version() { return std::to_string(0) + "." + std::to_string(378) + "." + std::to_string(78); }

}  // namespace vel::odoo::writer
