// The create-tables migration: up, down, idempotence and what the schema enforces.
#include <gtest/gtest.h>

#include "migration/m20240101_000001_create_tables.hpp"
#include "services/database/tests/test_db.hpp"

namespace vel::test {
namespace {

const std::vector<std::string> kTables{"tamro_pou",          "tamro_library",        "sys_software_release",
                                       "tamro_datatypes",    "tamro_device",         "tamro_project_template",
                                       "tamro_hmi_widgets",  "tamro_hmi_style",      "tamro_user"};

std::vector<std::string> tables(db::Connection& c) {
  auto st = c.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name != 'sqlite_sequence' ORDER BY rowid");
  std::vector<std::string> out;
  while (st->step().value()) out.emplace_back(st->column_text(0));
  return out;
}

// "name type notnull pk" for every column of a table.
std::vector<std::string> columns(db::Connection& c, const std::string& table) {
  auto st = c.prepare("SELECT name, lower(type), \"notnull\", pk FROM pragma_table_info(?)");
  st->bind_text(1, table);
  std::vector<std::string> out;
  while (st->step().value())
    out.push_back(std::string(st->column_text(0)) + " " + std::string(st->column_text(1)) + " " +
                  std::to_string(st->column_int(2)) + " " + std::to_string(st->column_int(3)));
  return out;
}

TEST(Migration, ListAndName) {
  auto list = migration::Migrator::migrations();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->name(), "m20240101_000001_create_tables");
}

TEST(Migration, UpCreatesTheNineTablesWithDeclaredTypes) {
  TestDb db;
  EXPECT_EQ(tables(db.raw()), kTables);
  EXPECT_EQ(columns(db.raw(), "tamro_pou"),
            (std::vector<std::string>{"id integer 1 1", "name varchar 1 0", "pou_type varchar 1 0",
                                      "return_type varchar 0 0", "category_name varchar 0 0",
                                      "description text 0 0", "library_id integer 0 0",
                                      "created_at timestamp_text 0 0", "updated_at timestamp_text 0 0"}));
  EXPECT_EQ(columns(db.raw(), "tamro_hmi_style"),
            (std::vector<std::string>{"id integer 1 1", "name varchar 1 0", "widget_name varchar 0 0",
                                      "description text 0 0", "img_id blob(1) 0 0", "pb_def blob(1) 0 0"}));
  auto rel = columns(db.raw(), "sys_software_release");
  ASSERT_EQ(rel.size(), 17u);
  EXPECT_EQ(rel[11], "file_size bigint 0 0");
  EXPECT_EQ(rel[12], "is_stable boolean 0 0");
  EXPECT_EQ(columns(db.raw(), "tamro_user"), (std::vector<std::string>{"id integer 1 1", "name varchar 0 0"}));
  auto st = db.raw().prepare("SELECT sql FROM sqlite_master WHERE name = 'tamro_user'");
  ASSERT_TRUE(st->step().value());
  EXPECT_EQ(st->column_text(0),
            "CREATE TABLE \"tamro_user\" ( \"id\" integer NOT NULL PRIMARY KEY AUTOINCREMENT, \"name\" varchar )");
}

TEST(Migration, UpTwiceChangesNothingAndKeepsDifferingTables) {
  TestDb db;
  db.exec("DROP TABLE tamro_user");
  db.exec("CREATE TABLE tamro_user (other text)");
  migration::m20240101_000001_create_tables::Migration m;
  ASSERT_TRUE(m.up(db.raw()).ok());
  ASSERT_TRUE(m.up(db.raw()).ok());
  EXPECT_EQ(columns(db.raw(), "tamro_user"), std::vector<std::string>{"other text 0 0"});
  EXPECT_EQ(tables(db.raw()).size(), 9u);
}

TEST(Migration, DownDropsAllAndASecondDownFailsAtTheFirstTable) {
  TestDb db(true);
  migration::m20240101_000001_create_tables::Migration m;
  ASSERT_TRUE(m.down(db.raw()).ok());
  EXPECT_TRUE(tables(db.raw()).empty());
  auto again = m.down(db.raw());
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().text(), "no such table: tamro_user");
  // Down on a database lacking a middle table drops the ones before it and stops there.
  ASSERT_TRUE(m.up(db.raw()).ok());
  db.exec("DROP TABLE tamro_device");
  auto partial = m.down(db.raw());
  ASSERT_FALSE(partial.ok());
  EXPECT_EQ(partial.error().text(), "no such table: tamro_device");
  EXPECT_EQ(tables(db.raw()),
            (std::vector<std::string>{"tamro_pou", "tamro_library", "sys_software_release", "tamro_datatypes"}));
}

TEST(Migration, KeysAreAssignedAndNamesRequired) {
  TestDb db;
  for (const auto& t : kTables) {
    SCOPED_TRACE(t);
    db.exec("DELETE FROM " + t);
    // Every NOT NULL column besides the key, filled; then the same without "name".
    std::string cols, vals;
    for (const auto& c : columns(db.raw(), t)) {
      auto name = c.substr(0, c.find(' '));
      if (name == "id" || c.find(" 1 0") == std::string::npos) continue;
      cols += (cols.empty() ? "" : ", ") + name;
      vals += vals.empty() ? "'x'" : ", 'x'";
    }
    if (cols.empty()) {
      db.exec("INSERT INTO " + t + " DEFAULT VALUES");
      db.exec("INSERT INTO " + t + " DEFAULT VALUES");
    } else {
      db.exec("INSERT INTO " + t + " (" + cols + ") VALUES (" + vals + ")");
      db.exec("INSERT INTO " + t + " (" + cols + ") VALUES (" + vals + ")");
    }
    auto st = db.raw().prepare("SELECT max(id), count(*) FROM " + t);
    ASSERT_TRUE(st->step().value());
    EXPECT_EQ(st->column_int(1), 2);
    EXPECT_EQ(st->column_int(0), 2);
    std::string without_name = t == "tamro_user" ? "DEFAULT VALUES" : "(id) VALUES (NULL)";
    auto r = db.raw().exec("INSERT INTO " + t + " " + without_name);
    EXPECT_EQ(r.ok(), t == "tamro_user") << (r.ok() ? "" : r.error().text());
  }
}

}  // namespace
}  // namespace vel::test
