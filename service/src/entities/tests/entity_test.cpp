// Entity declarations, stored time forms, active records (insert without id, update of the set
// columns only), single-row selects and rows read straight into their JSON objects or text.
#include <gtest/gtest.h>

#include <random>

#include "entities/query.hpp"
#include "entities/sys_software_release.hpp"
#include "entities/tamro_hmi_widgets.hpp"
#include "entities/tamro_library.hpp"
#include "entities/tamro_pou.hpp"
#include "entities/tamro_project_template.hpp"
#include "json/dump.hpp"
#include "json/write.hpp"
#include "entities/tamro_user.hpp"
#include "services/database/tests/test_db.hpp"

namespace vel::test {
namespace {

using namespace entity;
namespace lib = entity::tamro_library;

TEST(Entities, SelectListAndJsonOrder) {
  EXPECT_EQ(lib::table().select_list,
            R"("tamro_library"."id", "tamro_library"."name", "tamro_library"."version", "tamro_library"."description", )"
            R"("tamro_library"."dll", "tamro_library"."created_at", "tamro_library"."updated_at")");
  std::vector<std::string> order;
  for (int i : lib::table().json_order) order.emplace_back(lib::table().column_name(i));
  EXPECT_EQ(order, (std::vector<std::string>{"created_at", "description", "dll", "id", "name", "updated_at", "version"}));
}

TEST(Entities, ColumnParseAcceptsDeclaredAndCamelForms) {
  struct Case {
    const Table& table;
    const char* text;
    int want;  // -1: rejected
  } cases[] = {
      {tamro_pou::table(), "library_id", tamro_pou::library_id},
      {tamro_pou::table(), "libraryId", tamro_pou::library_id},
      {tamro_pou::table(), "LibraryId", -1},
      {tamro_pou::table(), "library-id", -1},
      {tamro_pou::table(), "pouType", tamro_pou::pou_type},
      {sys_software_release::table(), "fileSize", sys_software_release::file_size},
      {sys_software_release::table(), "file_size", sys_software_release::file_size},
      {sys_software_release::table(), "FileSize", -1},
      {tamro_hmi_widgets::table(), "pbDef", tamro_hmi_widgets::pb_def},
      {tamro_user::table(), "name", tamro_user::name},
      {tamro_user::table(), "Name", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = c.table.parse_column(c.text);
    if (c.want < 0) {
      ASSERT_FALSE(r.ok());
      EXPECT_NE(r.error().text().find(c.text), std::string::npos);
    } else {
      ASSERT_TRUE(r.ok());
      EXPECT_EQ(*r, c.want);
    }
  }
}

TEST(Entities, StoredTimeFormsWritten) {
  struct Case {
    TimePoint t;
    const char* stored;
  } cases[] = {
      {{1740816930, 250000000}, "2025-03-01T08:15:30.250+00:00"},
      {{1740816930, 1000}, "2025-03-01T08:15:30.000001+00:00"},
      {{1740816930, 1}, "2025-03-01T08:15:30.000000001+00:00"},
      {{1740816930, 0}, "2025-03-01T08:15:30+00:00"},
      {{0, 0}, "1970-01-01T00:00:00+00:00"},
      {{-1, 0}, "1969-12-31T23:59:59+00:00"},
  };
  TestDb db;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ActiveRecord r(lib::table());
    r.set(lib::name, std::string("L")).set(lib::created_at, c.t);
    auto id = r.insert(db.raw());
    ASSERT_TRUE(id.ok()) << id.error().text();
    auto st = db.raw().prepare("SELECT created_at FROM tamro_library WHERE id = ?");
    st->bind_int(1, *id);
    ASSERT_TRUE(st->step().value());
    EXPECT_EQ(st->column_text(0), c.stored);
    // And it reads back as the same instant.
    auto back = fetch_one(db.raw(), Select(lib::table()).add(lib::id, Op::Equals, *id));
    ASSERT_TRUE(back.ok() && back->has_value());
    EXPECT_EQ((**back).time(lib::created_at), c.t);
  }
}

// The stored forms rewritten straight from the text give what parsing and formatting give, for
// an instant ("Z") and a wall-clock time (no zone); every other text is left to the general path.
TEST(Entities, StoredTimeTextRewrittenAsParsedAndFormatted) {
  struct Case {
    const char* stored;
    bool direct;  // rewritten from the text
  } cases[] = {
      {"2024-01-01T00:00:00Z", true},
      {"2025-03-01T08:15:30.250+00:00", true},
      {"2025-03-01T08:15:30.000001+00:00", true},
      {"2025-03-01T08:15:30.000000001+00:00", true},
      {"2025-03-01T08:15:30.000+00:00", true},
      {"2025-03-01T08:15:30.1234567891234-00:00", true},
      {"2025-03-01T08:15:30.120000", true},
      {"2024-02-29 23:59:59.5z", true},
      {"2024-02-29t23:59:59", true},
      {"0000-01-01T00:00:00Z", true},
      {"9999-12-31T23:59:59.999999999Z", true},
      {"2024-02-29T23:59:59+05:30", false},
      {"2024-02-29T23:59:59-23:59", false},
      {"2024-02-29T23:59+00:00", false},
      {"2023-02-29T00:00:00Z", false},
      {"2024-13-01T00:00:00Z", false},
      {"2024-01-01T24:00:00Z", false},
      {"2024-01-01T00:60:00Z", false},
      {"2024-01-01T00:00:60Z", false},
      {"2024-01-01T00:00:00.Z", false},
      {"2024-01-01T00:00:00+00:0", false},
      {"2024-01-01T00:00:00ZZ", false},
      {"2024-01-01T00:00:00 ", false},
      {"2024-01-01X00:00:00Z", false},
      {"2024-1-01T00:00:00Z", false},
      {"1700000000", false},
      {"2460000.25", false},
      {"", false},
  };
  auto check = [](std::string_view stored) -> bool {
    char buf[kTimeTextMax + 1];
    for (const char* suffix : {"Z", ""}) {
      const std::size_t n = format_stored_time(stored, suffix, buf);
      if (n == 0) return false;
      for (bool utc : {true, false}) {
        auto t = parse_time_text(stored, utc);
        if (!t) {
          ADD_FAILURE() << "not read: " << stored;
          continue;
        }
        EXPECT_EQ(std::string_view(buf, n), format_time(*t, suffix)) << stored << " utc " << utc;
      }
    }
    return true;
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.stored), c.direct) << c.stored;

  // Texts near the stored forms: each a stored form with a few characters replaced, inserted or removed.
  std::mt19937 rng(7);
  const std::string_view alphabet = "0123456789012345678901234567890123456789-: .TtZz+-:";
  int direct = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string s = cases[rng() % 11].stored;
    for (int k = static_cast<int>(rng() % 4); k > 0; --k) {
      const std::size_t at = rng() % (s.size() + 1);
      const char ch = alphabet[rng() % alphabet.size()];
      switch (rng() % 3) {
        case 0: if (at < s.size()) s[at] = ch; break;
        case 1: s.insert(at, 1, ch); break;
        default: if (at < s.size()) s.erase(at, 1); break;
      }
    }
    direct += check(s);
  }
  EXPECT_GT(direct, 2000);
  EXPECT_LT(direct, 18000);
}

TEST(Entities, InsertWithoutIdAndUpdateOfSetColumnsOnly) {
  TestDb db;
  ActiveRecord rec(lib::table());
  rec.set(lib::name, std::string("Std")).set(lib::version, std::string("1.0")).set(lib::description, std::monostate{});
  auto id1 = rec.insert(db.raw());
  auto id2 = rec.insert(db.raw());
  ASSERT_TRUE(id1.ok() && id2.ok());
  EXPECT_EQ(*id1, 1);
  EXPECT_EQ(*id2, 2);

  // Load row 1, let someone else change its dll, then update only the description.
  auto row = fetch_one(db.raw(), Select(lib::table()).add(lib::name, Op::Equals, std::string("Std"))
                                     .add(lib::version, Op::EqualsOrNull, std::string("1.0")));
  ASSERT_TRUE(row.ok() && row->has_value());
  EXPECT_EQ((**row).integer(lib::id), 1);
  auto active = ActiveRecord::from_row(std::move(**row));
  db.exec("UPDATE tamro_library SET dll = 'changed.dll' WHERE id = 1");
  active.set(lib::description, std::string("new"));
  auto changed = active.update(db.raw());
  ASSERT_TRUE(changed.ok()) << changed.error().text();
  EXPECT_EQ(*changed, 1);
  auto after = fetch_one(db.raw(), Select(lib::table()).add(lib::id, Op::Equals, std::int64_t{1}));
  ASSERT_TRUE(after.ok() && after->has_value());
  EXPECT_EQ((**after).text(lib::description), "new");
  EXPECT_EQ((**after).text(lib::dll), "changed.dll");
  EXPECT_EQ((**after).text(lib::version), "1.0");

  // A version-less library is found under (version = ? OR version IS NULL).
  db.exec("INSERT INTO tamro_library (name) VALUES ('Bare')");
  auto bare = fetch_one(db.raw(), Select(lib::table()).add(lib::name, Op::Equals, std::string("Bare"))
                                      .add(lib::version, Op::EqualsOrNull, std::string("9")));
  ASSERT_TRUE(bare.ok() && bare->has_value());
  EXPECT_TRUE((**bare).is_null(lib::version));
}

TEST(Entities, ActiveRecordSlotsAndConversion) {
  ActiveRecord rec(lib::table());
  auto r = rec.to_row();
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().text().find("`id`"), std::string::npos) << r.error().text();
  rec.set(lib::id, std::int64_t{4}).set(lib::name, std::string("n"));
  r = rec.to_row();
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().text().find("`version`"), std::string::npos);
  EXPECT_EQ(rec.get(lib::name).state, SlotState::Set);
  auto taken = rec.take(lib::name);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(std::get<std::string>(*taken), "n");
  EXPECT_EQ(rec.get(lib::name).state, SlotState::NotSet);
  EXPECT_FALSE(rec.take(lib::name).has_value());
}

TEST(Entities, BlobsWrittenAndReadBack) {
  TestDb db;
  namespace w = entity::tamro_hmi_widgets;
  ActiveRecord rec(w::table());
  rec.set(w::name, std::string("btn")).set(w::pb_def, Bytes{0, 1, 255}).set(w::img_id, Bytes{});
  auto id = rec.insert(db.raw());
  ASSERT_TRUE(id.ok());
  auto row = fetch_one(db.raw(), Select(w::table()).add(w::id, Op::Equals, *id));
  ASSERT_TRUE(row.ok() && row->has_value());
  EXPECT_EQ(to_json(**row).dump(),
            R"({"description":null,"id":1,"img_id":[],"name":"btn","pb_def":[0,1,255],"widget_name":null})");
}

// read_json gives what to_json(read()) gives: the same object for every row, and for a row that
// cannot be read the same error, the first bad column in column order (pou_type), not in member
// order (created_at).
TEST(Entities, RowReadStraightToJsonMatchesTheRowRecord) {
  TestDb db;
  namespace pou = entity::tamro_pou;
  db.exec(
      "INSERT INTO tamro_pou (name, pou_type, return_type, description, library_id, created_at, updated_at) VALUES "
      "('a \"q\" \u4e2d', 'FB', NULL, 'x', 3, '2024-01-02 03:04:05.5', 1700000000),"
      "('b', 'FUNCTION', 'BOOL', NULL, NULL, '2024-01-02T03:04:05+02:00', NULL),"
      "('c', CAST(x'C3' AS TEXT), NULL, NULL, NULL, 'not a time', NULL)");
  Select sel(pou::table());
  auto st = db.raw().prepare(sel.sql());
  ASSERT_TRUE(st.ok());
  RowReader reader(pou::table(), *st);
  for (int n = 0; n < 3; ++n) {
    auto more = st->step();
    ASSERT_TRUE(more.ok() && *more);
    auto row = reader.read(*st);
    auto json = reader.read_json(*st);
    ASSERT_EQ(row.ok(), json.ok());
    if (row.ok()) {
      EXPECT_EQ(json->dump(), to_json(*row).dump());
    } else {
      EXPECT_EQ(json.error().text(), row.error().text());
      EXPECT_NE(json.error().text().find("\"pou_type\""), std::string::npos) << json.error().text();
    }
  }
}

// append_json writes, straight from the statement, the text that dumping read_json's object
// gives, for every column kind and the awkward values a catalogue may hold; a row that cannot be
// read gives read()'s error and leaves the text as it was.  append_json_escaped writes that text
// escaped as inside a JSON string.
TEST(Entities, RowTextFromTheStatementMatchesTheDumpedObject) {
  TestDb db;
  struct Case {
    const Table& table;
    const char* rows;  // INSERT ... VALUES
  } cases[] = {
      {tamro_pou::table(),
       "INSERT INTO tamro_pou (name, pou_type, return_type, category_name, description, library_id, created_at, "
       "updated_at) VALUES "
       "('q \"x\" \\ / \u4e2d \U0001F600', 'FB', NULL, '', char(1, 9, 10, 31, 127, 0x2028), -2147483648, "
       "'2024-01-02 03:04:05.123456789', 2460000.25),"
       "('n', 'FUNCTION', 42, 1.5, 'tab\there', 2147483647, 0, '1700000000'),"
       "('big id', 'FB', NULL, NULL, NULL, 2147483648, NULL, NULL),"
       "('bad utf8', CAST(x'C328' AS TEXT), NULL, NULL, NULL, NULL, NULL, NULL),"
       "('blob text', 'FB', NULL, NULL, x'41', NULL, NULL, NULL),"
       "('bad time', 'FB', NULL, NULL, NULL, NULL, 'soon', NULL),"
       "('real id', 'FB', NULL, NULL, NULL, 1.5, NULL, NULL),"
       "('stored times', 'FB', NULL, NULL, NULL, NULL, '2024-01-01T00:00:00Z', '2024-06-01T12:30:00.250000+00:00'),"
       "('stored times 2', 'FB', NULL, NULL, NULL, NULL, '2024-02-29 23:59:59.000000001', '2024-06-01T12:30:00+05:00')"},
      {sys_software_release::table(),
       "INSERT INTO sys_software_release (name, version, platform, file_size, is_stable, release_date) VALUES "
       "('max', '1', 'linux', 9223372036854775807, 1, NULL),"
       "('min', '2', NULL, -9223372036854775808, 0, '2024-02-29T23:59:59+05:30'),"
       "('other', '3', 'x', 0, 7, NULL),"
       "('text size', '4', NULL, 'many', NULL, NULL),"
       "('real bool', '5', NULL, NULL, 0.5, NULL)"},
      {tamro_hmi_widgets::table(),
       "INSERT INTO tamro_hmi_widgets (name, widget_name, img_id, pb_def) VALUES "
       "('w', NULL, x'', x'00FF7F80'),"
       "('t', 'a\"b', 'AB', NULL),"
       "('sixteen bytes and then', 'sixteen bytes and then \" \\ ' || char(10, 0x2028), NULL, NULL),"
       "('i', NULL, 5, NULL)"},
      {tamro_project_template::table(),
       "INSERT INTO tamro_project_template (name, code, due) VALUES ('d', 'c', '2024-05-06 07:08:09'), ('e', 'c', NULL), "
       "('f', 'c', 'later'), ('g', 'c', '2024-05-06T07:08:09.100+00:00'), ('h', 'c', '2024-05-06T07:08:09-03:00')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table.name);
    db.exec(c.rows);
    Select sel(c.table);
    auto st = db.raw().prepare(sel.sql());
    ASSERT_TRUE(st.ok()) << st.error().text();
    RowReader reader(c.table, *st);
    int good = 0, bad = 0;
    for (;;) {
      auto more = st->step();
      ASSERT_TRUE(more.ok());
      if (!*more) break;
      auto obj = reader.read_json(*st);
      std::string text = "[";
      auto s = reader.append_json(*st, text);
      std::string escaped = "[";
      auto e = reader.append_json_escaped(*st, escaped);
      ASSERT_EQ(obj.ok(), s.ok()) << text;
      ASSERT_EQ(obj.ok(), e.ok()) << escaped;
      if (obj.ok()) {
        ++good;
        EXPECT_EQ(text, "[" + json::dump_compact(*obj));
        std::string expected = "[";
        json::append_escaped(expected, text.substr(1));
        EXPECT_EQ(escaped, expected);
      } else {
        ++bad;
        EXPECT_EQ(s.error().text(), obj.error().text());
        EXPECT_EQ(e.error().text(), obj.error().text());
        EXPECT_EQ(text, "[");
        EXPECT_EQ(escaped, "[");
      }
    }
    EXPECT_GT(good, 0);
    EXPECT_GT(bad, 0);
  }
}

}  // namespace
}  // namespace vel::test
