// velmaris-dbinit PATH [--demo]: creates a catalogue the service can open, refuses to overwrite.
#include <gtest/gtest.h>

#include "base/runtime.hpp"
#include "database/manager.hpp"
#include "process.hpp"
#include "services/container/factories.hpp"
#include "services/database/parameters.hpp"

namespace vel::testing {
namespace {

int run_tool(std::vector<std::string> args) {
  Process p({.exe = DBINIT_PATH, .args = std::move(args)});
  p.close_stdin();
  auto st = p.wait(30s);
  return st ? *st : -1;
}

std::size_t rows(const std::string& path, bool pous) {
  auto pool = service::DatabaseManager::connect(path);
  if (!pool) return 999;
  auto svc = service::make_database_service(
      service::DatabaseServiceParameters{service::DatabaseManager::make(std::move(*pool))});
  rt::Runtime runtime(1);
  auto r = runtime.block_on(pous ? svc->get_pou(std::nullopt, std::nullopt)
                                 : svc->get_library(std::nullopt, std::nullopt));
  return r.ok() ? r->size() : 999;
}

TEST(Dbinit, CreatesEmptyOrDemoCatalogueAndRefusesToOverwrite) {
  TempDir dir;
  auto empty = (dir / "empty.db").string();
  auto demo = (dir / "demo.db").string();
  EXPECT_EQ(run_tool({empty}), 0);
  EXPECT_EQ(run_tool({demo, "--demo"}), 0);
  EXPECT_EQ(rows(empty, true), 0u);
  EXPECT_EQ(rows(demo, true), 5u);
  EXPECT_EQ(rows(demo, false), 3u);
  EXPECT_EQ(run_tool({demo}), 1);  // exists already
  EXPECT_EQ(rows(demo, true), 5u);
  EXPECT_EQ(run_tool({}), 2);
  EXPECT_EQ(run_tool({"--demo"}), 2);
}

}  // namespace
}  // namespace vel::testing
