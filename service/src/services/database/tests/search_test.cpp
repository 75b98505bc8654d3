// The search operations: kind-checked filter keys, limit and offset, the empty-filter rules.
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "json/dump.hpp"
#include "json/write.hpp"
#include "services/database/tests/test_db.hpp"

namespace vel::test {
namespace {

using service::Json;
using Ids = std::vector<std::int64_t>;

// Keeps the rows in answer order, so comparing the result with an Ids list checks the order of the
// answer as well as its content. A row without an "id" makes at() throw.
Ids ids(const Json& rows) {
  Ids out;
  for (const auto& r : rows) out.push_back(r.at("id").get<std::int64_t>());
  return out;
}

// googletest builds a new fixture for each test, so every test starts from its own database and
// may add rows freely. svc_ is declared after db_ and so is released first, before TestDb deletes
// the directory.
class Searches : public ::testing::Test {
 protected:
  // An insert that fails is reported by the ASSERT inside TestDb::exec, which leaves only exec;
  // SetUp itself goes on.
  void SetUp() override {
    db_.exec("INSERT INTO tamro_library (id, name, version) VALUES (1, 'L1', '1.0'), (2, 'L2', '2.0'), (3, 'L3', NULL)");
    // Rows 4 and 5 differ only by padding in the name: a search for " MOVE " must find 4 alone,
    // which shows that the filter text is not trimmed before matching. Row 4 also has no library.
    db_.exec("INSERT INTO tamro_pou (id, name, pou_type, library_id) VALUES (1, 'TON', 'FUNCTION_BLOCK', 1),"
             " (2, 'TOF', 'FUNCTION_BLOCK', 1), (3, 'ADD', 'FUNCTION', 2), (4, ' MOVE ', 'FUNCTION', NULL),"
             " (5, 'MOVE', 'PROGRAM', 2)");
    // A_B is the one name with a real underscore. A search for "_" still expects all three rows,
    // because the underscore acts as a one-character wildcard.
    db_.exec("INSERT INTO tamro_datatypes (id, name, data_type, size) VALUES (1, 'INT', 'INTEGER', 16),"
             " (2, 'REAL', 'FLOAT', 32), (3, 'A_B', 'STRUCT', NULL)");
    // The manufacturers differ in case and length, so "ACME" finding 1 and 2 proves a contains
    // match that ignores case. The NULL in row 3 must never match.
    db_.exec("INSERT INTO tamro_device (id, name, device_type, manufacturer) VALUES (1, 'd1', 'PLC', 'Acme'),"
             " (2, 'd2', 'HMI', 'acme corp'), (3, 'd3', 'PLC', NULL)");
    // The two spellings of windows show that platform is compared exactly. The NULL is_stable must
    // not count as false, so false finds row 2 only.
    db_.exec("INSERT INTO sys_software_release (id, name, platform, is_stable) VALUES (1, 'a', 'windows', 1),"
             " (2, 'b', 'linux', 0), (3, 'c', 'Windows', NULL)");
    svc_ = db_.service();
  }
  // A failed call gives 999, an id no fixture row has, so it cannot pass for an expected empty
  // answer. The error text is read only when the expectation fails.
  Ids search(Result<Json> r) {
    EXPECT_TRUE(r.ok()) << r.error().text();
    return r.ok() ? ids(*r) : Ids{999};
  }
  TestDb db_;
  std::shared_ptr<service::DatabaseServiceInterface> svc_;
};

// Filters that are not an object, and the empty object, give all rows. An object with keys but no
// usable one gives none and logs a line. limit and offset count as usable even with a bad value:
// {"limit": "2"} returns all five rows without the line.
TEST_F(Searches, SearchPousKeysKindsAndEmptyRule) {
  struct Case {
    const char* filters;
    Ids want;
    // Tells two empty answers apart: true when no key was usable, false when a valid filter
    // matched nothing or limit was 0.
    bool debug_line;
  } cases[] = {
      {"{}", {1, 2, 3, 4, 5}, false},
      {"null", {1, 2, 3, 4, 5}, false},
      {"[1,2]", {1, 2, 3, 4, 5}, false},
      {R"("name")", {1, 2, 3, 4, 5}, false},
      {R"({"limit": 2})", {1, 2}, false},
      {R"({"offset": 3})", {4, 5}, false},
      {R"({"limit": 1, "offset": 1})", {2}, false},
      {R"({"limit": 0})", {}, false},
      {R"({"limit": -1})", {1, 2, 3, 4, 5}, false},
      {R"({"limit": 2.5})", {1, 2, 3, 4, 5}, false},
      {R"({"limit": "2"})", {1, 2, 3, 4, 5}, false},
      {R"({"limit": 18446744073709551615})", {1, 2, 3, 4, 5}, false},
      {R"({"pou_type": "FUNCTION_BLOCK"})", {1, 2}, false},
      {R"({"pou_type": "function_block"})", {}, false},
      {R"({"pou_type": "FUNCTION", "unknown": 1})", {3, 4}, false},
      {R"({"library_id": 2})", {3, 5}, false},
      {R"({"library_id": 2, "name": "MOVE"})", {5}, false},
      {R"({"name": "O"})", {1, 2, 4, 5}, false},
      {R"({"name": " MOVE "})", {4}, false},
      {R"({"name": "T_N"})", {1}, false},
      {R"({"name": "   ", "pou_type": "FUNCTION"})", {}, false},
      {R"({"name": ""})", {}, false},
      {R"({"unknown": 1})", {}, true},
      {R"({"name": 5})", {}, true},
      {R"({"library_id": 2.0})", {}, true},
      {R"({"library_id": "2"})", {}, true},
      {R"({"library_id": 1e0})", {}, true},
      // Integers stay 64-bit: 2^32 + 1 is not library 1, and a value above the signed range
      // saturates instead of wrapping to a small or negative number.
      {R"({"library_id": 4294967297})", {}, false},
      {R"({"library_id": 18446744073709551617})", {}, true},
      {R"({"library_id": 18446744073709551615})", {}, false},
      {R"({"library_id": -1})", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filters);
    // A new capture for each case, made before the call, so that a line logged for an earlier case
    // is not counted here.
    log::Capture cap;
    EXPECT_EQ(search(run(svc_->search_pous(Json::parse(c.filters)))), c.want);
    EXPECT_EQ(cap->has_message("No valid filter keys found, returning empty array"), c.debug_line);
  }
}

// Here {} gives no rows and logs a line, the opposite of search_pous, while null still gives all.
// Unknown keys and values of the wrong kind are ignored rather than emptying the answer. Version
// is compared whole: "2" does not find "2.0".
TEST_F(Searches, SearchLibrariesEmptyObjectRule) {
  struct Case {
    const char* filters;
    Ids want;
    bool debug_line;
  } cases[] = {
      {"{}", {}, true},
      {"null", {1, 2, 3}, false},
      {R"({"name": "L1"})", {1, 2, 3}, false},
      {R"({"limit": 2})", {1, 2}, false},
      {R"({"offset": 2})", {3}, false},
      {R"({"version": 1})", {1, 2, 3}, false},
      {R"({"version": "2.0"})", {2}, false},
      {R"({"version": "2"})", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filters);
    log::Capture cap;
    EXPECT_EQ(search(run(svc_->search_libraries(Json::parse(c.filters)))), c.want);
    EXPECT_EQ(cap->has_message("No filter keys in library search, returning empty array"), c.debug_line);
  }
}

// An offset of 5 over three devices still returns all three, since it is ignored. Size 4294967328
// is 2^32 + 32 and would find the 32-bit REAL row if it were cut to 32 bits. The fixture inserts
// no users, so both search_users cases expect nothing.
TEST_F(Searches, OtherSearchesTakeNoOffsetAndHaveNoEmptyRule) {
  using Op = rt::Task<Result<Json>> (service::DatabaseServiceInterface::*)(Json);
  struct Case {
    Op op;
    const char* filters;
    Ids want;
  } cases[] = {
      {&service::DatabaseServiceInterface::search_devices, R"({"device_type": "pl"})", {1, 3}},
      {&service::DatabaseServiceInterface::search_devices, R"({"manufacturer": "ACME"})", {1, 2}},
      {&service::DatabaseServiceInterface::search_devices, R"({"device_type": "PLC", "manufacturer": "acme"})", {1}},
      {&service::DatabaseServiceInterface::search_devices, R"({"offset": 5})", {1, 2, 3}},
      {&service::DatabaseServiceInterface::search_devices, R"({"unknown": true, "limit": 1})", {1}},
      {&service::DatabaseServiceInterface::search_devices, "{}", {1, 2, 3}},
      {&service::DatabaseServiceInterface::search_datatypes, R"({"name": "_"})", {1, 2, 3}},
      {&service::DatabaseServiceInterface::search_datatypes, R"({"name": "A_B"})", {3}},
      {&service::DatabaseServiceInterface::search_datatypes, R"({"size": 32})", {2}},
      {&service::DatabaseServiceInterface::search_datatypes, R"({"size": 4294967328})", {}},
      {&service::DatabaseServiceInterface::search_datatypes, R"({"size": 32.0})", {1, 2, 3}},
      {&service::DatabaseServiceInterface::search_software_releases, R"({"platform": "windows"})", {1}},
      {&service::DatabaseServiceInterface::search_software_releases, R"({"is_stable": false})", {2}},
      {&service::DatabaseServiceInterface::search_software_releases, R"({"is_stable": true})", {1}},
      {&service::DatabaseServiceInterface::search_software_releases, R"({"is_stable": "true"})", {1, 2, 3}},
      {&service::DatabaseServiceInterface::search_users, R"({"name": "x"})", {}},
      {&service::DatabaseServiceInterface::search_users, "[]", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filters);
    // shared_ptr has no ->* operator, so the service is dereferenced before the member pointer is
    // applied.
    EXPECT_EQ(search(run(((*svc_).*c.op)(Json::parse(c.filters)))), c.want);
  }
}

// Stands outside the fixture because it needs the demo rows that the migration writes when TestDb
// is given true; the expected ids refer to those rows.
TEST(SearchTemplatesWidgets, ContainsOnTheirColumns) {
  TestDb db(true);
  auto svc = db.service();
  auto get = [](Result<Json> r) { return r.ok() ? ids(*r) : Ids{999}; };
  EXPECT_EQ(get(run(svc->search_project_templates(Json::parse(R"({"category": "mot"})")))), Ids{2});
  EXPECT_EQ(get(run(svc->search_project_templates(Json::parse(R"({"name": "Project", "limit": 1})")))), Ids{1});
  EXPECT_EQ(get(run(svc->search_hmi_widgets(Json::parse(R"({"widget_name": "round"})")))), Ids{2});
  EXPECT_EQ(get(run(svc->search_hmi_styles(Json::parse(R"({"name": "Style", "widget_name": "Button"})")))), Ids{1});
  EXPECT_EQ(get(run(svc->search_users(Json::parse(R"({"name": "ADMIN"})")))), Ids{1});
}

std::string escaped(std::string_view text) {
  std::string out;
  json::append_escaped(out, text);
  return out;
}

// The escaped text forms of search_pous and get_pou answer byte for byte the escaped dump of the
// rows the JSON forms give, empty answers included, and fail with the same error on a row that
// cannot be read.
TEST_F(Searches, PouTextFormsMatchTheDumpedRows) {
  // Puts a quote, a backslash, a three-byte and a four-byte UTF-8 character and control bytes in
  // one row, along with a numeric created_at and a text updated_at with fractional seconds, so
  // that escaping and date output are both compared.
  db_.exec("INSERT INTO tamro_pou (id, name, pou_type, description, library_id, created_at, updated_at) VALUES "
           "(6, 'Q\"\\\u4e2d\U0001F600', 'FB', char(1, 10, 127), 3, 2460000.5, '2024-01-02 03:04:05.25')");
  for (const char* f : {"{}", R"({"name": "O", "limit": 2})", R"({"name": "Q", "offset": 0})", R"({"name": "  "})",
                        R"({"unknown": 1})", R"({"limit": 0})", "null"}) {
    SCOPED_TRACE(f);
    Json filters = Json::parse(f);
    auto rows = run(svc_->search_pous(filters));
    auto text = run(svc_->search_pous_escaped(filters));
    // Must be an ASSERT: the next line dereferences both results.
    ASSERT_TRUE(rows.ok() && text.ok());
    EXPECT_EQ(*text, escaped(json::dump_compact(*rows)));
  }
  struct Lookup {
    service::OptId id;
    // Covers a hit by id, by name and by both, a missing id, a blank name and no criteria at all.
    // Only agreement between the two forms is checked, not which rows come back.
    service::OptText name;
  } lookups[] = {{1, std::nullopt}, {std::nullopt, "MOVE"}, {std::nullopt, "Q"}, {1, " "}, {99, std::nullopt},
                 {std::nullopt, std::nullopt}};
  for (const auto& l : lookups) {
    auto rows = run(svc_->get_pou(l.id, l.name));
    auto text = run(svc_->get_pou_escaped(l.id, l.name));
    ASSERT_TRUE(rows.ok() && text.ok());
    EXPECT_EQ(*text, escaped(json::dump_compact(*rows)));
  }

  // The byte FF cannot occur in UTF-8, yet SQLite stores it as text without checking. This row
  // comes last because any search that reaches it fails from here on.
  db_.exec("INSERT INTO tamro_pou (id, name, pou_type) VALUES (7, 'bad', CAST(x'FF' AS TEXT))");
  auto rows = run(svc_->search_pous(Json::object()));
  auto text = run(svc_->search_pous_escaped(Json::object()));
  ASSERT_FALSE(rows.ok());
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error().text(), rows.error().text());
  auto one = run(svc_->get_pou_escaped(7, std::nullopt));
  ASSERT_FALSE(one.ok());
  EXPECT_EQ(one.error().text(), rows.error().text());
}

}  // namespace
}  // namespace vel::test
