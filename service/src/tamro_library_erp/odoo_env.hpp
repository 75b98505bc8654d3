// The ERP server settings, read from the environment.  No address, login or password is built in:
// a setting that is missing (or not valid UTF-8 text) is empty, except the database name, whose
// default is "morvane18".
#pragma once

#include <string>

namespace vel::tamro_library_erp {

struct OdooSettings {
  std::string url;       // ODOO_URL
  std::string db;        // ODOO_DB, default "morvane18"
  std::string username;  // ODOO_USERNAME
  std::string password;  // ODOO_PASSWORD; never logged or printed
};

// Reads ODOO_URL, ODOO_DB, ODOO_USERNAME and ODOO_PASSWORD in this order; each falls back on its
// own.  A set value is used unchanged and unchecked.  Cannot fail.
OdooSettings odoo_env();

}  // namespace vel::tamro_library_erp

namespace vel::odoo::writer {

// "0.378.78".
std::string env_version();

}  // namespace vel::odoo::writer
