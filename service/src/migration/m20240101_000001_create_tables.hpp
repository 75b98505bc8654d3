// The migration that creates (up) and drops (down) the nine catalogue tables.
#pragma once

#include "migration/migration.hpp"

namespace vel::migration::m20240101_000001_create_tables {

// Creates, each only if no table of that name exists and in this order: tamro_pou, tamro_library,
// sys_software_release, tamro_datatypes, tamro_device, tamro_project_template, tamro_hmi_widgets,
// tamro_hmi_style, tamro_user.  `down` drops them in the reverse order with a plain DROP TABLE.
class Migration final : public MigrationTrait {
 public:
  std::string name() const override { return "m20240101_000001_create_tables"; }
  Status up(db::Connection& conn) const override;
  Status down(db::Connection& conn) const override;
};

}  // namespace vel::migration::m20240101_000001_create_tables
