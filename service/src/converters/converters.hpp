// Conversions of ERP records into new catalogue rows (active records ready to insert).  Every row
// leaves `id` not set, so SQLite assigns it, and sets created_at and updated_at to the current UTC
// time, read once for each.  The ERP record is only read.
#pragma once

#include "base/result.hpp"
#include "converters/erp_records.hpp"
#include "entities/entity.hpp"

namespace vel::converters {

// sys_software_release: name and version (empty text when missing), description (NULL when
// missing), release_type "stable", platform "windows", architecture "x64", is_stable true, the
// other columns NULL.
entity::ActiveRecord software_release_from_erp(const erp::SoftwareRelease& r);

// tamro_library: name, version and description are required; a record lacking one of them is
// refused with an error and yields no row.  dll is left not set.
Result<entity::ActiveRecord> library_from_erp(const erp::Library& r);

// sys_mv_sw_version: name and version (empty text when missing), release_id (not set when
// missing, so it is left out of the insert), description (NULL when missing).
entity::ActiveRecord software_version_from_erp(const erp::SoftwareVersion& r);

// tamro_pou: name and pou_type (empty text when missing); return_type, category_name,
// description and library_id (NULL when missing).
entity::ActiveRecord pou_from_erp(const erp::Pou& r);

}  // namespace vel::converters
