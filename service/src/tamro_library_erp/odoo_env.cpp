/*
 * Collects the Odoo connection settings from environment variables, with a built-in default where
 * a variable has no value, and separately supplies a version string.
 */
#include "tamro_library_erp/odoo_env.hpp"

#include "base/platform.hpp"

namespace vel::tamro_library_erp {
namespace {

std::string setting(const char* name, std::string fallback) {
  return platform::env_var(name).value_or(std::move(fallback));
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

// The three parts joined with dots give "0.378.78".
std::string env_version() { return std::to_string(0) + "." + std::to_string(378) + "." + std::to_string(78); }

}  // namespace vel::odoo::writer
