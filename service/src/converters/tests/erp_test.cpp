// ERP conversions into catalogue rows, and the ERP settings from the environment.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "converters/converters.hpp"
#include "entities/query.hpp"
#include "entities/sys_mv_sw_version.hpp"
#include "entities/sys_software_release.hpp"
#include "entities/tamro_pou.hpp"
#include "services/database/tests/test_db.hpp"
#include "tamro_library_erp/odoo_env.hpp"

namespace vel::test {
namespace {

using entity::SlotState;

TEST(ErpConversions, EmptyPouRecordInsertsWithDefaults) {
  namespace t = entity::tamro_pou;
  auto rec = converters::pou_from_erp(erp::Pou{});
  EXPECT_EQ(rec.get(t::id).state, SlotState::NotSet);
  EXPECT_EQ(std::get<std::string>(rec.get(t::name).value), "");
  EXPECT_EQ(std::get<std::string>(rec.get(t::pou_type).value), "");
  for (int c : {t::return_type, t::category_name, t::description, t::library_id}) {
    EXPECT_EQ(rec.get(c).state, SlotState::Set);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(rec.get(c).value));
  }
  auto created = std::get<entity::TimePoint>(rec.get(t::created_at).value);
  auto updated = std::get<entity::TimePoint>(rec.get(t::updated_at).value);
  EXPECT_LE(created, updated);

  TestDb db;
  auto id = rec.insert(db.raw());
  ASSERT_TRUE(id.ok()) << id.error().text();
  auto row = entity::fetch_one(db.raw(), entity::Select(t::table()).add(t::id, entity::Op::Equals, *id));
  ASSERT_TRUE(row.ok() && row->has_value());
  EXPECT_TRUE((**row).is_null(t::library_id));

  erp::Pou with_lib;
  with_lib.library_id = 7;
  EXPECT_EQ(std::get<std::int64_t>(converters::pou_from_erp(with_lib).get(t::library_id).value), 7);
}

TEST(ErpConversions, ReleaseVersionAndLibrary) {
  namespace r = entity::sys_software_release;
  erp::SoftwareRelease rel{std::string("IDE"), std::nullopt, std::string("d")};
  auto rec = converters::software_release_from_erp(rel);
  EXPECT_EQ(std::get<std::string>(rec.get(r::platform).value), "windows");
  EXPECT_EQ(std::get<std::string>(rec.get(r::architecture).value), "x64");
  EXPECT_EQ(std::get<std::string>(rec.get(r::release_type).value), "stable");
  EXPECT_EQ(std::get<bool>(rec.get(r::is_stable).value), true);
  EXPECT_EQ(std::get<std::string>(rec.get(r::version).value), "");
  for (int c : {r::download_url, r::checksum, r::file_size})
    EXPECT_TRUE(std::holds_alternative<std::monostate>(rec.get(c).value));

  namespace v = entity::sys_mv_sw_version;
  auto ver = converters::software_version_from_erp(erp::SoftwareVersion{});
  EXPECT_EQ(ver.get(v::release_id).state, SlotState::NotSet);  // left out of the insert, not NULL
  erp::SoftwareVersion with_release;
  with_release.release_id = 3;
  EXPECT_EQ(std::get<std::int64_t>(converters::software_version_from_erp(with_release).get(v::release_id).value), 3);

  EXPECT_FALSE(converters::library_from_erp(erp::Library{std::string("n"), std::string("1"), std::nullopt}).ok());
  auto lib = converters::library_from_erp(erp::Library{std::string("n"), std::string("1"), std::string("d")});
  ASSERT_TRUE(lib.ok());
  EXPECT_EQ(lib->get(4).state, SlotState::NotSet);  // dll
}

TEST(ErpSettings, FromTheEnvironmentWithoutBuiltInSecrets) {
  for (const char* v : {"ODOO_URL", "ODOO_DB", "ODOO_USERNAME", "ODOO_PASSWORD"}) unsetenv(v);
  auto s = tamro_library_erp::odoo_env();
  EXPECT_EQ(s.url, "");
  EXPECT_EQ(s.db, "morvane18");
  EXPECT_EQ(s.username, "");
  EXPECT_EQ(s.password, "");
  setenv("ODOO_URL", "not a url", 1);
  setenv("ODOO_USERNAME", "\xff\xfe", 1);
  s = tamro_library_erp::odoo_env();
  EXPECT_EQ(s.url, "not a url");
  EXPECT_EQ(s.username, "");
  unsetenv("ODOO_URL");
  unsetenv("ODOO_USERNAME");
  EXPECT_EQ(odoo::writer::env_version(), "0.378.78");
}

}  // namespace
}  // namespace vel::test
