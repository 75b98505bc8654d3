// The get operations over a real catalogue file: row JSON forms, blank-name rules, the default
// limit, LIKE without escaping, 64-bit ids and database errors.
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "services/database/tests/test_db.hpp"

namespace vel::test {
namespace {

using service::Json;

// Keeps the order of the rows, so comparing with a list checks the sorting as well as the
// selection. A row without an id throws through at().
std::vector<std::int64_t> ids(const Json& rows) {
  std::vector<std::int64_t> out;
  for (const auto& r : rows) out.push_back(r.at("id").get<std::int64_t>());
  return out;
}

// Records a failure without ending the test and then returns a null JSON value, whose size is 0.
// The error text is read only when the expectation fails, so a good result never has error()
// called on it.
Json ok(Result<Json> r) {
  EXPECT_TRUE(r.ok()) << r.error().text();
  return r.ok() ? std::move(*r) : Json();
}

// Columns left out of the insert must appear as null members; a row never omits a key.
TEST(Lookups, LibraryRowHasEveryMemberInByteOrderWithNulls) {
  TestDb db;
  db.exec("INSERT INTO tamro_library (id, name) VALUES (1, 'Lib')");
  auto rows = ok(run(db.service()->get_library(1, std::nullopt)));
  EXPECT_EQ(rows.dump(),
            R"([{"created_at":null,"description":null,"dll":null,"id":1,"name":"Lib","updated_at":null,"version":null}])");
}

TEST(Lookups, SoftwareReleaseRowWithOnlyKeyAndName) {
  TestDb db;
  // 5000000000 does not fit in 32 bits, so it shows that file_size is read as 64 bits. The 2 in
  // is_stable shows that a value other than 0 and 1 reads as true; the next rows cover 0 and NULL.
  db.exec("INSERT INTO sys_software_release (id, name, file_size, is_stable) VALUES (1, 'R', 5000000000, 2)");
  db.exec("INSERT INTO sys_software_release (id, name, is_stable) VALUES (2, 'S', 0)");
  db.exec("INSERT INTO sys_software_release (id, name) VALUES (3, 'T')");
  auto rows = ok(run(db.service()->get_software_releases(std::nullopt, std::nullopt)));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].dump(),
            R"({"architecture":null,"build_number":null,"changelog":null,"checksum":null,"created_at":null,)"
            R"("dependencies":null,"description":null,"download_url":null,"file_size":5000000000,"id":1,)"
            R"("is_stable":true,"name":"R","platform":null,"release_date":null,"release_type":null,)"
            R"("updated_at":null,"version":null})");
  EXPECT_EQ(rows[1]["is_stable"], false);
  EXPECT_TRUE(rows[2]["is_stable"].is_null());
}

// Stored timestamp forms and how each comes back.
TEST(Lookups, TimestampFormsReadFromStorage) {
  // Text with an offset is converted to UTC: 18:20:30+08:00 becomes 10:20:30Z. An integer is read
  // as Unix seconds and a real as a Julian day: day 2460000.5 is midnight of 2023-02-25, so .75 is
  // 06:00. A zero fraction is dropped, and others keep 3, 6 or 9 digits. A day that does not exist
  // and a date without a time are errors.
  struct Case {
    const char* stored;  // SQL literal
    const char* json;    // expected JSON string, or nullptr for a decode error
  } cases[] = {
      {"'2024-05-01 10:20:30'", "2024-05-01T10:20:30Z"},
      {"'2024-05-01T18:20:30+08:00'", "2024-05-01T10:20:30Z"},
      {"'2024-05-01T05:20:30-05:00'", "2024-05-01T10:20:30Z"},
      {"'2024-05-01 10:20'", "2024-05-01T10:20:00Z"},
      {"'2024-05-01T10:20:30Z'", "2024-05-01T10:20:30Z"},
      {"0", "1970-01-01T00:00:00Z"},
      {"1700000000", "2023-11-14T22:13:20Z"},
      {"2460000.75", "2023-02-25T06:00:00Z"},
      {"'2025-03-01T08:15:30.250+00:00'", "2025-03-01T08:15:30.250Z"},
      {"'2025-03-01T08:15:30.000001Z'", "2025-03-01T08:15:30.000001Z"},
      {"'2025-03-01T08:15:30.123456789Z'", "2025-03-01T08:15:30.123456789Z"},
      {"'2025-03-01T08:15:30.000+00:00'", "2025-03-01T08:15:30Z"},
      {"'yesterday'", nullptr},
      {"'2024-02-30 10:00:00'", nullptr},
      {"'2024-05-01'", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // A new catalogue for each case, since every case inserts id 1.
    TestDb db;
    db.exec(std::string("INSERT INTO tamro_pou (id, name, pou_type, created_at) VALUES (1, 'P', 'FUNCTION', ") +
            c.stored + ")");
    auto r = run(db.service()->get_pou(1, std::nullopt));
    if (c.json) {
      ASSERT_TRUE(r.ok()) << r.error().text();
      EXPECT_EQ((*r)[0]["created_at"], c.json);
    } else {
      ASSERT_FALSE(r.ok());
      // The error must name the column, so that a bad row can be traced to its field.
      EXPECT_NE(r.error().text().find("created_at"), std::string::npos) << r.error().text();
    }
  }
}

TEST(Lookups, DueKeepsTheWallClockTimeAsWritten) {
  TestDb db;
  // Unlike created_at, due has no zone: the offset is dropped without shifting the time, so
  // 08:00:00+08:00 stays 08:00:00 and does not become midnight. The fraction .5 is written as
  // .500.
  db.exec("INSERT INTO tamro_project_template (id, name, code, due) VALUES (1, 'A', 'a', '2025-06-30 00:00:00'),"
          " (2, 'B', 'b', '2025-06-30T08:00:00+08:00'), (3, 'C', 'c', '2025-06-30T08:00:00.5Z')");
  auto rows = ok(run(db.service()->get_project_templates(std::nullopt, std::nullopt)));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["due"], "2025-06-30T00:00:00");
  EXPECT_EQ(rows[1]["due"], "2025-06-30T08:00:00");
  EXPECT_EQ(rows[2]["due"], "2025-06-30T08:00:00.500");
  EXPECT_EQ(rows[0].dump(),
            R"({"category":null,"code":"a","description":null,"due":"2025-06-30T00:00:00","id":1,"name":"A",)"
            R"("order_no":null,"state":null,"url":null})");
}

TEST(Lookups, BlobsAsArraysOfNumbersAndWidgetsLikeStyles) {
  TestDb db;
  // Both tables take the same insert, which lets their dumps be compared as whole texts further
  // down.
  for (const char* t : {"tamro_hmi_widgets", "tamro_hmi_style"})
    db.exec(std::string("INSERT INTO ") + t +
            " (id, name, img_id, pb_def) VALUES (1, 'a', NULL, X'0102FF'), (2, 'b', X'', NULL)");
  auto svc = db.service();
  auto widgets = ok(run(svc->get_hmi_widgets(std::nullopt, std::nullopt)));
  auto styles = ok(run(svc->get_hmi_styles(std::nullopt, std::nullopt)));
  ASSERT_EQ(widgets.size(), 2u);
  EXPECT_EQ(widgets[0]["pb_def"], Json::parse("[1,2,255]"));
  EXPECT_TRUE(widgets[0]["img_id"].is_null());
  // An empty blob is an empty array and stays distinct from NULL, which is null.
  EXPECT_EQ(widgets[1]["img_id"], Json::array());
  EXPECT_TRUE(widgets[1]["pb_def"].is_null());
  EXPECT_EQ(widgets.dump(), styles.dump());
  EXPECT_EQ(widgets[0].dump(),
            R"({"description":null,"id":1,"img_id":null,"name":"a","pb_def":[1,2,255],"widget_name":null})");
}

TEST(Lookups, NullInColumnThatIsNotNullableFailsTheQuery) {
  TestDb db;
  // A catalogue made elsewhere, without the NOT NULL constraint.
  db.exec("DROP TABLE tamro_pou");
  db.exec("CREATE TABLE tamro_pou (id integer PRIMARY KEY, name varchar, pou_type varchar, return_type varchar,"
          " category_name varchar, description text, library_id integer, created_at text, updated_at text)");
  // The first row is valid on purpose: one bad row must fail the whole query rather than give a
  // shortened result.
  db.exec("INSERT INTO tamro_pou (id, name, pou_type) VALUES (1, 'good', 'FUNCTION'), (2, 'bad', NULL)");
  auto r = run(db.service()->get_pou(std::nullopt, std::nullopt));
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().text().find("pou_type"), std::string::npos) << r.error().text();
  // A user's name is nullable: read as null.
  db.exec("INSERT INTO tamro_user (id, name) VALUES (1, NULL)");
  EXPECT_EQ(ok(run(db.service()->get_users(std::nullopt, std::nullopt))).dump(), R"([{"id":1,"name":null}])");
}

TEST(Lookups, SixtyFourBitKeysAndSizes) {
  TestDb db;
  // The second device has the id that 2^32 + 7 would become if it were cut to 32 bits, so the
  // lookup below would wrongly find it.
  db.exec("INSERT INTO tamro_device (id, name, device_type) VALUES (5000000000, 'big', 'PLC'), (7, 'small', 'PLC')");
  auto svc = db.service();
  auto rows = ok(run(svc->get_device(5000000000, std::nullopt)));
  EXPECT_EQ(ids(rows), std::vector<std::int64_t>{5000000000});
  // An id is compared as 64 bits, never cut to 32: 2^32 + 7 is not 7.
  EXPECT_TRUE(ok(run(svc->get_device(4294967303, std::nullopt))).empty());
  // A 32-bit column holding a value beyond 32 bits is a decode error, not a silent wrap.
  db.exec("INSERT INTO tamro_pou (id, name, pou_type, library_id) VALUES (1, 'p', 'F', 4294967297)");
  // 4294967297 is 2^32 + 1, which a silent wrap would turn into library 1.
  EXPECT_FALSE(run(svc->get_pou(1, std::nullopt)).ok());
}

TEST(Lookups, BlankNameRules) {
  TestDb db;
  std::string sql = "INSERT INTO tamro_device (id, name, device_type) VALUES ";
  // 150 rows, more than the default limit of 100, so a limited result and a full one differ in
  // size. Each name contains "pump", so that condition matches them all.
  for (int i = 1; i <= 150; ++i) sql += std::string(i > 1 ? "," : "") + "(" + std::to_string(i) + ", 'pump " + std::to_string(i) + "', 'PLC')";
  db.exec(sql);
  // Only the second name has a space before "ab", which shows below whether the pattern is
  // trimmed.
  db.exec("INSERT INTO tamro_pou (id, name, pou_type) VALUES (1, 'abc', 'F'), (2, 'x ab', 'F')");
  db.exec("INSERT INTO tamro_user (id, name) VALUES (1, 'ann'), (2, NULL), (3, '')");
  auto svc = db.service();
  // get_device: blank or absent name adds nothing; without any condition at most 100 rows.
  EXPECT_EQ(ok(run(svc->get_device(std::nullopt, std::nullopt))).size(), 100u);
  EXPECT_EQ(ok(run(svc->get_device(std::nullopt, "   "))).size(), 100u);
  // The blank name is skipped but the id still counts as a condition.
  EXPECT_EQ(ids(ok(run(svc->get_device(7, "  ")))), std::vector<std::int64_t>{7});
  EXPECT_EQ(ok(run(svc->get_device(std::nullopt, "pump"))).size(), 150u);  // no limit with a condition
  // get_pou: a blank name ends the call with [], even beside an existing id.
  EXPECT_TRUE(ok(run(svc->get_pou(1, " \t\u3000"))).empty());
  EXPECT_TRUE(ok(run(svc->get_pou(1, ""))).empty());
  // The leading space is part of the pattern, so 'abc' does not match. Only a text that is blank
  // throughout gets special treatment.
  EXPECT_EQ(ids(ok(run(svc->get_pou(std::nullopt, " ab")))), std::vector<std::int64_t>{2});
  EXPECT_EQ(ok(run(svc->get_pou(std::nullopt, std::nullopt))).size(), 2u);
  // get_library follows the same rule as get_pou: a blank name ends the call empty.
  EXPECT_TRUE(ok(run(svc->get_library(std::nullopt, "  "))).empty());
  // get_users: an empty name is a condition "%%", which leaves out NULL names only.
  EXPECT_EQ(ids(ok(run(svc->get_users(std::nullopt, "")))), (std::vector<std::int64_t>{1, 3}));
  EXPECT_EQ(ok(run(svc->get_users(std::nullopt, std::nullopt))).size(), 3u);
}

TEST(Lookups, ContainsIsLikeWithoutEscaping) {
  TestDb db;
  db.exec("INSERT INTO tamro_pou (id, name, pou_type) VALUES (1, 'abc', 'F'), (2, '50 percent', 'F'),"
          " (3, 'MOTOR_START', 'F'), (4, 'Ärger', 'F')");
  auto svc = db.service();
  // The wildcards in the text stay active: "_" stands for any one character, so it finds every
  // name that is not empty, and "a_c" finds abc. SQLite's LIKE ignores case for ASCII letters
  // only, so "motor" finds MOTOR_START but "ärger" does not find Ärger.
  struct Case {
    const char* text;
    std::vector<std::int64_t> want;
  } cases[] = {
      {"a_c", {1}},      {"50%", {2}},       {"motor", {3}}, {"_", {1, 2, 3, 4}},
      {"ärger", {}},     {"Ärger", {4}},     {"'; DROP TABLE tamro_pou; --", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ids(ok(run(svc->get_pou(std::nullopt, c.text)))), c.want);
  }
  // All four rows are still there: the DROP TABLE text was matched as a value and not run.
  EXPECT_EQ(ok(run(svc->get_pou(std::nullopt, std::nullopt))).size(), 4u);
}

TEST(Lookups, ArgumentsAndTheirColumns) {
  TestDb db(/*demo=*/true);
  auto svc = db.service();
  // get_datatypes and get_device_library compare library_id with the table's library_id.
  EXPECT_EQ(ids(ok(run(svc->get_datatypes(1, std::nullopt)))), (std::vector<std::int64_t>{1, 2}));
  // The id and the text must both hold: library 1 has two datatypes, and the text leaves one of
  // them.
  EXPECT_EQ(ids(ok(run(svc->get_datatypes(1, "INT")))), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(ids(ok(run(svc->get_device_library(1)))), (std::vector<std::int64_t>{1, 2}));
  // Without a library id there is no condition, so all three devices come back.
  EXPECT_EQ(ok(run(svc->get_device_library(std::nullopt))).size(), 3u);
  // The version is a contains match too, and the longer text 1.0.1 leaves only release 2.
  EXPECT_EQ(ids(ok(run(svc->get_software_releases(std::nullopt, "1.0.1")))), std::vector<std::int64_t>{2});
  // Name and version are joined by AND, so one release must satisfy both.
  EXPECT_EQ(ids(ok(run(svc->get_software_releases("IDE", "1.0")))), std::vector<std::int64_t>{1});
  EXPECT_TRUE(ok(run(svc->get_library(99, std::nullopt))).empty());
  EXPECT_EQ(ids(ok(run(svc->get_library(2, "Lib")))), std::vector<std::int64_t>{2});
}

TEST(Lookups, VersionObjectWithoutTouchingTheDatabase) {
  TestDb db;
  auto svc = db.service();
  // The file is removed before the call, and the version object must come back all the same.
  std::filesystem::remove(db.path());
  auto v = ok(run(svc->get_db_version()));
  EXPECT_EQ(v.size(), 4u);
  EXPECT_EQ(v["database_type"], "sqlite");
  EXPECT_EQ(v["status"], "ready");
  EXPECT_EQ(v["version"], 1);
  EXPECT_TRUE(v["orm"].is_string());
  // The object sorts its keys, so "database_type" leads whatever order they were set in.
  EXPECT_EQ(v.begin().key(), "database_type");
}

TEST(Lookups, MissingTableIsAnErrorThatDoesNotPoisonLaterCalls) {
  TestDb db(true);
  db.exec("DROP TABLE tamro_user");
  auto svc = db.service();
  // The second round repeats the failure after a good query on the same service, so neither
  // outcome may affect the other.
  for (int i = 0; i < 2; ++i) {
    auto r = run(svc->get_users(std::nullopt, std::nullopt));
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().text().find("no such table"), std::string::npos) << r.error().text();
    EXPECT_EQ(ok(run(svc->get_pou(std::nullopt, std::nullopt))).size(), 5u);
  }
  // Once the table exists the same service must succeed, so the earlier failure must not be
  // remembered for this statement.
  db.exec("CREATE TABLE tamro_user (id integer NOT NULL PRIMARY KEY AUTOINCREMENT, name varchar)");
  db.exec("INSERT INTO tamro_user (name) VALUES ('back')");
  EXPECT_EQ(ok(run(svc->get_users(std::nullopt, std::nullopt))).size(), 1u);
}

TEST(Lookups, SpanPerOperationWithItsFields) {
  TestDb db;
  auto svc = db.service();
  // The capture begins after the service is made, so the single span expected below belongs to the
  // operation.
  log::Capture cap;
  (void)run(svc->get_pou(5, "ab\"c"));
  auto opened = cap->opened();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]->name, "get_pou");
  EXPECT_EQ(opened[0]->target, "sendraco::services::database");
  EXPECT_EQ(opened[0]->level, log::Level::Info);
  auto f = opened[0]->fields();
  // The service itself comes first, then the arguments in the order of the signature.
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].name, "self");
  EXPECT_NE(log::value_text(f[0].value).find("DatabaseService { database_connection: DatabaseManager"),
            std::string::npos);
  EXPECT_EQ(f[1].name, "pou_id");
  EXPECT_EQ(log::value_text(f[1].value), "Some(5)");
  EXPECT_EQ(f[2].name, "name");
  // An optional text is shown in quotes inside Some(...), with its own quote escaped.
  EXPECT_EQ(log::value_text(f[2].value), R"(Some("ab\"c"))");
  // The span must be closed by the time the call has returned, and a plain lookup logs no event
  // within it.
  EXPECT_EQ(cap->closed().size(), 1u);
  EXPECT_TRUE(cap->events().empty());
}

TEST(Lookups, SpansOfSearchesAndCountsAndOnErrors) {
  TestDb db;
  // The missing table makes the search below fail, which puts a failing operation between two good
  // ones.
  db.exec("DROP TABLE tamro_library");
  auto svc = db.service();
  log::Capture cap;
  (void)run(svc->count_records("tamro_pou", Json::parse(R"({"pou_type":"F"})")));
  (void)run(svc->search_libraries(Json::parse(R"({"version":"1"})")));  // fails: no such table
  (void)run(svc->get_db_version());
  auto opened = cap->opened();
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0]->name, "count_records");
  auto f = opened[0]->fields();
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[1].name, "table_name");
  EXPECT_EQ(log::value_text(f[1].value), "tamro_pou");  // plain text, not quoted
  EXPECT_EQ(f[2].name, "filters");
  // The filter is shown as compact JSON inside Some(...), without the quotes that a text argument
  // gets.
  EXPECT_EQ(log::value_text(f[2].value), R"(Some({"pou_type":"F"}))");
  EXPECT_EQ(opened[1]->name, "search_libraries");
  EXPECT_EQ(opened[2]->name, "get_db_version");
  // get_db_version takes no arguments, so the service is its only field.
  EXPECT_EQ(opened[2]->fields().size(), 1u);
  EXPECT_EQ(cap->closed().size(), 3u);  // the failing one closes too
}

}  // namespace
}  // namespace vel::test
