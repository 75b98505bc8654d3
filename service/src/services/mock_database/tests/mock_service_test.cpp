// The in-memory service's own rules: fixed rows, byte-wise containment, its empty-filter rule.
#include <gtest/gtest.h>

#include "base/runtime.hpp"
#include "services/mock_database/mock_service.hpp"

namespace vel::service {
namespace {

template <class T>
T run(rt::Task<T> t) {
  rt::Runtime runtime(1);
  return runtime.block_on(std::move(t));
}

std::vector<std::string> names(const Result<Json>& r) {
  EXPECT_TRUE(r.ok());
  std::vector<std::string> out;
  if (r.ok())
    for (const auto& row : *r) out.push_back(row.at("name").get<std::string>());
  return out;
}
using Names = std::vector<std::string>;

class Mock : public ::testing::Test {
 protected:
  std::shared_ptr<DatabaseServiceInterface> svc_ = create_test_container().database_service();
};

TEST_F(Mock, Lookups) {
  EXPECT_EQ(names(run(svc_->get_library(std::nullopt, "Library"))), (Names{"StandardLibrary", "TestLibrary"}));
  EXPECT_EQ(names(run(svc_->get_library(std::nullopt, "library"))), Names{});
  EXPECT_EQ(names(run(svc_->get_library(1, "   "))), Names{});
  EXPECT_EQ(names(run(svc_->get_pou(2, std::nullopt))), Names{"TestFunctionBlock"});
  EXPECT_EQ(names(run(svc_->get_pou(3, std::nullopt))), Names{});
  EXPECT_EQ(names(run(svc_->get_device(std::nullopt, ""))), (Names{"TestDevice1", "TestDevice2"}));
  EXPECT_EQ(names(run(svc_->get_device(std::nullopt, " "))), Names{});  // used unchanged
  EXPECT_EQ(names(run(svc_->get_device_library(2))), Names{"TestDevice2"});
  EXPECT_EQ(names(run(svc_->get_datatypes(std::nullopt, "INT"))), Names{"INT"});
  EXPECT_EQ(names(run(svc_->get_software_releases(std::nullopt, "1.0"))), (Names{"TAMRO IDE", "TAMRO Runtime"}));
  EXPECT_EQ(names(run(svc_->get_users(1, "test"))), Names{"testuser"});
  EXPECT_EQ(names(run(svc_->get_hmi_styles(std::nullopt, "%"))), Names{});  // "%" is an ordinary character
  auto style = run(svc_->get_hmi_styles(1, std::nullopt));
  ASSERT_TRUE(style.ok());
  EXPECT_EQ((*style)[0].dump(), R"({"css_properties":"color: blue;","id":1,"name":"DefaultStyle","widget_name":"Button"})");
}

TEST_F(Mock, SearchPousAndLibraries) {
  struct Case {
    bool pous;
    const char* filters;
    Names want;
  } cases[] = {
      {true, R"({"name": "Test", "offset": 1})", {"TestFunctionBlock"}},
      {true, R"({"name": "Test", "offset": 2})", {}},
      {true, R"({"limit": 1})", {}},
      {true, R"({})", {"TestFunction", "TestFunctionBlock"}},
      {true, "null", {"TestFunction", "TestFunctionBlock"}},
      {true, R"({"pou_type": "function"})", {}},
      {true, R"({"pou_type": "FUNCTION", "limit": 5})", {"TestFunction"}},
      {true, R"({"library_id": 1.0})", {}},
      {true, R"({"library_id": 1, "limit": 0})", {}},
      {true, R"({"name": "  "})", {}},
      {false, R"({"version": "2.0.0"})", {"TestLibrary"}},
      {false, R"({"limit": 1})", {}},
      {false, R"({})", {"StandardLibrary", "TestLibrary"}},
      {false, R"({"version": "1.0.0", "offset": 1})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filters);
    auto f = Json::parse(c.filters);
    EXPECT_EQ(names(run(c.pous ? svc_->search_pous(f) : svc_->search_libraries(f))), c.want);
  }
}

TEST_F(Mock, OtherSearches) {
  EXPECT_EQ(names(run(svc_->search_devices(Json::parse(R"({"device_type": "PL"})")))), Names{});
  EXPECT_EQ(names(run(svc_->search_devices(Json::parse(R"({"manufacturer": "TestManufacturer", "limit": 1})")))),
            Names{"TestDevice1"});
  EXPECT_EQ(names(run(svc_->search_datatypes(Json::parse(R"({"name": "INT"})")))), Names{"INT"});
  EXPECT_EQ(names(run(svc_->search_datatypes(Json::parse(R"({"size": 32})")))), Names{"REAL"});
  EXPECT_EQ(names(run(svc_->search_datatypes(Json::parse(R"({"size": 18446744073709551615})")))),
            (Names{"INT", "REAL"}));
  EXPECT_EQ(names(run(svc_->search_software_releases(Json::parse(R"({"is_stable": "true"})")))),
            (Names{"TAMRO IDE", "TAMRO Runtime"}));
  EXPECT_EQ(names(run(svc_->search_software_releases(Json::parse(R"({"is_stable": false})")))),
            Names{"TAMRO Runtime"});
  EXPECT_EQ(names(run(svc_->search_users(Json::parse(R"({"name": "nobody", "limit": 0})")))), Names{"testuser"});
  EXPECT_EQ(names(run(svc_->search_hmi_widgets(Json::parse(R"({"name": "x"})")))), Names{"Button"});
}

TEST_F(Mock, AssociationsVersionCountsAndConnection) {
  auto pou = run(svc_->query_library_pou("anything"));
  ASSERT_TRUE(pou.ok());
  EXPECT_EQ(pou->dump(),
            R"([{"libraries":[{"id":1,"name":"StandardLibrary","version":"1.0.0"}],)"
            R"("pou":{"id":1,"library_id":1,"name":"TestFunction","pou_type":"FUNCTION"}}])");
  auto dt = run(svc_->query_library_datatypes(std::nullopt));
  ASSERT_TRUE(dt.ok());
  EXPECT_EQ((*dt)[0].begin().key(), "datatype");
  EXPECT_EQ(run(svc_->get_db_version()).value()["status"], "ready");

  struct Case {
    const char* table;
    std::optional<Json> filters;
    std::optional<std::uint64_t> want;
  } cases[] = {
      {"tamro_pou", Json::parse(R"({"pou_type": "FUNCTION_BLOCK"})"), 1},
      {"tamro_pou", Json::parse(R"({"pou_type": "function"})"), 0},
      {"tamro_pou", std::nullopt, 2},
      {"tamro_pou", Json::parse(R"({"pou_type": 1})"), 2},
      {"tamro_device", Json::parse(R"({"device_type": "none"})"), 2},
      {"tamro_user", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    auto r = run(svc_->count_records(c.table, c.filters));
    if (c.want) {
      ASSERT_TRUE(r.ok());
      EXPECT_EQ(*r, *c.want);
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().text(), std::string("Unknown table: ") + c.table);
    }
  }
  auto conn = run(svc_->get_connection());
  ASSERT_FALSE(conn.ok());
  EXPECT_EQ(conn.error().text(), "Mock service does not provide real connections");
}

}  // namespace
}  // namespace vel::service
