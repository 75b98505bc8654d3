#include "converters/converters.hpp"

#include "entities/sys_mv_sw_version.hpp"
#include "entities/sys_software_release.hpp"
#include "entities/tamro_library.hpp"
#include "entities/tamro_pou.hpp"

namespace vel::converters {
namespace {

using entity::Value;

Value text_or_empty(const std::optional<std::string>& s) { return s ? *s : std::string(); }
Value text_or_null(const std::optional<std::string>& s) { return s ? Value(*s) : Value(); }

// created_at from a first reading of the clock, updated_at from a second.
void stamp(entity::ActiveRecord& rec, int created_at, int updated_at) {
  rec.set(created_at, entity::now_utc());
  rec.set(updated_at, entity::now_utc());
}

}  // namespace

entity::ActiveRecord software_release_from_erp(const erp::SoftwareRelease& r) {
  namespace t = entity::sys_software_release;
  entity::ActiveRecord rec(t::table());
  rec.set(t::name, text_or_empty(r.name))
      .set(t::version, text_or_empty(r.version))
      .set(t::release_date, Value())
      .set(t::description, text_or_null(r.description))
      .set(t::build_number, Value())
      .set(t::release_type, std::string("stable"))
      .set(t::platform, std::string("windows"))
      .set(t::architecture, std::string("x64"))
      .set(t::download_url, Value())
      .set(t::checksum, Value())
      .set(t::file_size, Value())
      .set(t::is_stable, true)
      .set(t::changelog, Value())
      .set(t::dependencies, Value());
  stamp(rec, t::created_at, t::updated_at);
  return rec;
}

Result<entity::ActiveRecord> library_from_erp(const erp::Library& r) {
  namespace t = entity::tamro_library;
  if (!r.name || !r.version || !r.description)
    return Error(std::string("ERP library record lacks its ") +
                 (!r.name ? "name" : !r.version ? "version" : "description"));
  entity::ActiveRecord rec(t::table());
  rec.set(t::name, *r.name).set(t::version, *r.version).set(t::description, *r.description);
  stamp(rec, t::created_at, t::updated_at);
  return rec;
}

entity::ActiveRecord software_version_from_erp(const erp::SoftwareVersion& r) {
  namespace t = entity::sys_mv_sw_version;
  entity::ActiveRecord rec(t::table());
  rec.set(t::name, text_or_empty(r.name)).set(t::version, text_or_empty(r.version));
  if (r.release_id) rec.set(t::release_id, std::int64_t{*r.release_id});
  rec.set(t::description, text_or_null(r.description));
  stamp(rec, t::created_at, t::updated_at);
  return rec;
}

entity::ActiveRecord pou_from_erp(const erp::Pou& r) {
  namespace t = entity::tamro_pou;
  entity::ActiveRecord rec(t::table());
  rec.set(t::name, text_or_empty(r.name))
      .set(t::pou_type, text_or_empty(r.pou_type))
      .set(t::return_type, text_or_null(r.return_type))
      .set(t::category_name, text_or_null(r.category_name))
      .set(t::description, text_or_null(r.description))
      .set(t::library_id, r.library_id ? Value(std::int64_t{*r.library_id}) : Value());
  stamp(rec, t::created_at, t::updated_at);
  return rec;
}

}  // namespace vel::converters
