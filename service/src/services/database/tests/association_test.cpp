// Library association queries, record counts and concurrent operations.
#include <gtest/gtest.h>

#include <atomic>

#include "services/database/tests/test_db.hpp"

namespace vel::test {
namespace {

using service::Json;

TEST(Associations, GroupedInKeyOrderWithTheirLibraries) {
  TestDb db;
  db.exec("INSERT INTO tamro_library (id, name, version) VALUES (1, 'Std', '1.0'), (2, 'Motion', NULL)");
  // One row for each state of the link: pou 1 and 3 have a library, 2 has none and 4 points to a
  // library that does not exist. They go in out of id order, so the checks below also prove the
  // sorting.
  db.exec("INSERT INTO tamro_pou (id, name, pou_type, library_id) VALUES (3, 'c', 'F', 2), (1, 'a', 'F', 1),"
          " (2, 'b', 'F', NULL), (4, 'd', 'F', 99)");
  auto svc = db.service();
  auto r = run(svc->query_library_pou(std::nullopt));
  ASSERT_TRUE(r.ok()) << r.error().text();
  ASSERT_EQ(r->size(), 4u);
  // The full text pins the member order: "libraries" comes before "pou" because the JSON object
  // sorts its keys.
  EXPECT_EQ((*r)[0].dump(),
            R"({"libraries":[{"created_at":null,"description":null,"dll":null,"id":1,"name":"Std",)"
            R"("updated_at":null,"version":"1.0"}],"pou":{"category_name":null,"created_at":null,)"
            R"("description":null,"id":1,"library_id":1,"name":"a","pou_type":"F","return_type":null,)"
            R"("updated_at":null}})");
  EXPECT_EQ((*r)[1]["pou"]["id"], 2);
  EXPECT_EQ((*r)[1]["libraries"], Json::array());  // no library_id
  EXPECT_EQ((*r)[2]["pou"]["id"], 3);
  EXPECT_EQ((*r)[2]["libraries"][0]["name"], "Motion");
  EXPECT_EQ((*r)[3]["libraries"], Json::array());  // library_id names no library

  // A given library name keeps the items of that library only.
  auto std_only = run(svc->query_library_pou("Std"));
  ASSERT_TRUE(std_only.ok());
  ASSERT_EQ(std_only->size(), 1u);
  EXPECT_EQ((*std_only)[0]["pou"]["id"], 1);
  // The library name is compared whole and by case, unlike the contains match of the lookups. An
  // empty name is still a condition, not an absent one, and quotes in the text are plain data.
  EXPECT_TRUE(run(svc->query_library_pou("std")).value().empty());
  EXPECT_TRUE(run(svc->query_library_pou("")).value().empty());
  EXPECT_TRUE(run(svc->query_library_pou("' OR 1=1 --")).value().empty());
}

TEST(Associations, DatatypesMemberOrderAndEmptyTable) {
  TestDb db;
  auto svc = db.service();
  // No rows must give an empty array, not null.
  EXPECT_EQ(run(svc->query_library_pou(std::nullopt)).value().dump(), "[]");
  db.exec("INSERT INTO tamro_library (id, name) VALUES (1, 'Std')");
  // REAL goes in first but has the higher id, so INT is expected to lead the result.
  db.exec("INSERT INTO tamro_datatypes (id, name, data_type, size, library_id) VALUES (2, 'REAL', 'FLOAT', 32, 1),"
          " (1, 'INT', 'INTEGER', 16, 1)");
  auto r = run(svc->query_library_datatypes(std::nullopt));
  ASSERT_TRUE(r.ok()) << r.error().text();
  ASSERT_EQ(r->size(), 2u);
  // Here the item sorts ahead of "libraries", the reverse of the pou form.
  EXPECT_EQ((*r)[0].begin().key(), "datatype");
  EXPECT_EQ((*r)[0]["datatype"]["name"], "INT");
  EXPECT_EQ((*r)[1]["libraries"][0]["id"], 1);
  EXPECT_EQ(run(svc->query_library_datatypes("Std")).value().size(), 2u);
  EXPECT_EQ(run(svc->query_library_datatypes("Other")).value().size(), 0u);
}

TEST(Counts, TablesFiltersAndUnknownNames) {
  TestDb db(true);
  auto svc = db.service();
  // A filter that cannot be used, such as a number for a text key, an array or a bare string,
  // counts the whole table: 5. An unknown key beside a usable one is ignored. Names are matched
  // exactly against the countable tables, so another case of the name is refused, and so is
  // tamro_user although the catalogue has that table.
  struct Case {
    const char* table;
    std::optional<Json> filters;
    std::optional<std::uint64_t> want;  // nullopt: "Unknown table: " error
  } cases[] = {
      {"tamro_pou", std::nullopt, 5},
      {"tamro_pou", Json::parse(R"({"pou_type": "FUNCTION_BLOCK"})"), 3},
      {"tamro_pou", Json::parse(R"({"pou_type": 5})"), 5},
      {"tamro_pou", Json::parse("[1]"), 5},
      {"tamro_pou", Json("pou_type"), 5},
      {"tamro_library", Json::parse(R"({"version": "2.1.0"})"), 1},
      {"tamro_device", Json::parse(R"({"device_type": "PLC"})"), 1},
      {"tamro_datatypes", Json::parse(R"({"data_type": "FLOAT", "x": 1})"), 1},
      {"sys_software_release", Json::parse(R"({"platform": "windows", "is_stable": false})"), 1},
      {"sys_software_release", Json::parse(R"({"platform": "Windows"})"), 0},
      {"TAMRO_POU", std::nullopt, std::nullopt},
      {"tamro_user", std::nullopt, std::nullopt},
      {"tamro_hmi_widgets", std::nullopt, std::nullopt},
      {"sys_mv_sw_version", std::nullopt, std::nullopt},
      {"tamro_pou; DROP TABLE tamro_pou", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    auto r = run(svc->count_records(c.table, c.filters));
    if (c.want) {
      ASSERT_TRUE(r.ok()) << r.error().text();
      EXPECT_EQ(*r, *c.want);
    } else {
      ASSERT_FALSE(r.ok());
      // The error repeats the name exactly as the caller gave it.
      EXPECT_EQ(r.error().text(), std::string("Unknown table: ") + c.table);
    }
  }
}

TEST(Concurrency, OperationsFromSeveralRuntimeThreads) {
  TestDb db(true);
  auto svc = db.service();
  rt::Runtime runtime(4);
  runtime.start();
  // i % 4 spreads the 64 tasks evenly, 16 for each kind of operation, over the four runtime
  // threads.
  constexpr int kTasks = 64;
  std::atomic<int> good{0};
  std::vector<rt::TaskHandle> handles;
  for (int i = 0; i < kTasks; ++i) {
    // The lambda captures nothing and takes its state as parameters, because a coroutine copies
    // parameters into its frame. Captures would live in the closure, a temporary that is gone at
    // the end of this statement while the task may still run.
    handles.push_back(rt::spawn(runtime.executor(), [](auto svc, int i, std::atomic<int>* good) -> rt::Task<void> {
      bool ok = false;
      switch (i % 4) {
        case 0: {
          auto r = co_await svc->get_pou(std::nullopt, std::nullopt);
          ok = r.ok() && r->size() == 5;
          break;
        }
        case 1: {
          auto r = co_await svc->search_pous(Json::parse(R"({"pou_type": "FUNCTION_BLOCK"})"));
          ok = r.ok() && r->size() == 3;
          break;
        }
        case 2: {
          auto r = co_await svc->query_library_pou(std::nullopt);
          ok = r.ok() && r->size() == 5;
          break;
        }
        default: {
          auto r = co_await svc->count_records("tamro_library", std::nullopt);
          ok = r.ok() && *r == 3;
        }
      }
      if (ok) good->fetch_add(1);
    }(svc, i, &good)));
  }
  for (auto& h : handles) {
    // The time bound turns a deadlock between operations into a failed test instead of a hang.
    auto out = h.wait_for(std::chrono::seconds(30));
    ASSERT_TRUE(out.has_value());
    // Tells a task that ended abnormally, with its message, from one that finished but saw a wrong
    // row count; the latter shows only in the total below.
    EXPECT_EQ(out->kind, rt::TaskOutcome::Kind::Finished) << out->message;
  }
  EXPECT_EQ(good.load(), kTasks);
  runtime.stop();
}

}  // namespace
}  // namespace vel::test
