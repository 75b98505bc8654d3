#include "context/context.hpp"

#include <gtest/gtest.h>

namespace vel::service {
namespace {

// Only the handle matters here; no operation is called.
class NullDatabase : public DatabaseServiceInterface {
 public:
#define VEL_UNUSED(sig) \
  sig override { co_return Error("unused"); }
  VEL_UNUSED(rt::Task<Result<ConnectionHandle>> get_connection())
  VEL_UNUSED(rt::Task<Result<Json>> get_db_version())
  VEL_UNUSED(rt::Task<Result<Json>> get_pou(OptId, OptText))
  VEL_UNUSED(rt::Task<Result<Json>> search_pous(Json))
  VEL_UNUSED(rt::Task<Result<Json>> get_library(OptId, OptText))
  VEL_UNUSED(rt::Task<Result<Json>> search_libraries(Json))
  VEL_UNUSED(rt::Task<Result<Json>> get_device(OptId, OptText))
  VEL_UNUSED(rt::Task<Result<Json>> get_device_library(OptId))
  VEL_UNUSED(rt::Task<Result<Json>> search_devices(Json))
  VEL_UNUSED(rt::Task<Result<Json>> get_datatypes(OptId, OptText))
  VEL_UNUSED(rt::Task<Result<Json>> search_datatypes(Json))
  VEL_UNUSED(rt::Task<Result<Json>> get_software_releases(OptText, OptText))
  VEL_UNUSED(rt::Task<Result<Json>> search_software_releases(Json))
  VEL_UNUSED(rt::Task<Result<Json>> query_library_pou(OptText))
  VEL_UNUSED(rt::Task<Result<Json>> query_library_datatypes(OptText))
  VEL_UNUSED(rt::Task<Result<std::uint64_t>> count_records(std::string, std::optional<Json>))
  VEL_UNUSED(rt::Task<Result<Json>> get_project_templates(OptId, OptText))
  VEL_UNUSED(rt::Task<Result<Json>> search_project_templates(Json))
  VEL_UNUSED(rt::Task<Result<Json>> get_hmi_widgets(OptId, OptText))
  VEL_UNUSED(rt::Task<Result<Json>> search_hmi_widgets(Json))
  VEL_UNUSED(rt::Task<Result<Json>> get_hmi_styles(OptId, OptText))
  VEL_UNUSED(rt::Task<Result<Json>> search_hmi_styles(Json))
  VEL_UNUSED(rt::Task<Result<Json>> get_users(OptId, OptText))
  VEL_UNUSED(rt::Task<Result<Json>> search_users(Json))
#undef VEL_UNUSED
};

TEST(Context, NewHoldsTheDefaultsAndTheGivenInfo) {
  types::MqPlugInInfo info;
  info.name = "velmaris";
  info.pid = 4711;
  auto c = Context::make(info);
  EXPECT_EQ(c.path, ".");
  EXPECT_EQ(c.db_name, "system.db");
  EXPECT_TRUE(c.resources.empty());
  EXPECT_EQ(c.info, info);
  EXPECT_EQ(c.database_service, nullptr);
}

TEST(Context, WithDatabaseServiceReplacesTheHandleAndReleasesTheOldOne) {
  auto first = std::make_shared<NullDatabase>();
  auto second = std::make_shared<NullDatabase>();
  std::weak_ptr<NullDatabase> first_alive = first;
  auto c = Context::make({}).with_database_service(first);
  first.reset();
  EXPECT_FALSE(first_alive.expired());
  c = std::move(c).with_database_service(second);
  EXPECT_EQ(c.database_service, second);
  EXPECT_TRUE(first_alive.expired());
}

}  // namespace
}  // namespace vel::service
