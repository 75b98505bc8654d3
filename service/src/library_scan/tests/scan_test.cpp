// The system library scan over a temporary lib/ of packages made by the test, into a real
// catalogue file made by the migration: rows written and updated, every failure counted and
// logged with its text, and entries that are not packages left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "base/log.hpp"
#include "base/runtime.hpp"
#include "database/sqlite.hpp"
#include "library_scan/read_ahead.hpp"
#include "library_scan/scan.hpp"
#include "library_scan/upsert.hpp"
#include "migration/fixture.hpp"
#include "zip_fixture.hpp"

namespace vel::service::library_scan {
namespace {

using nlohmann::ordered_json;
using testing::Method;
using testing::TempDir;
using testing::ZipEntry;
using namespace std::chrono_literals;

// One widget as a manifest lists it. The label ends up in the row's name column and `name` in
// widget_name; `filename` is given without the ".tamro_hmi" that the entry in the archive carries.
ordered_json hmi_item(const std::string& label, const std::string& name, const std::string& filename,
                      const char* typ = "HmiPage", const std::string& description = "") {
  return {{"name", name}, {"label", label}, {"tooltip", ""}, {"typ", typ}, {"children", ordered_json::array()},
          {"schema", "hmi_page"}, {"version", 1}, {"description", description}, {"filename", filename}};
}

// Builds a manifest that the scan accepts, with every item list but the widgets empty. An absent
// version is written as an empty string, which the scan stores as NULL.
ordered_json manifest(const std::string& name, const std::optional<std::string>& version,
                      ordered_json widgets = ordered_json::array(), std::optional<std::string> description = "desc") {
  ordered_json m = {{"schema_version", 1}, {"id", "com.example." + name}, {"name", name},
                    {"namespace", "Example"}, {"version", version ? *version : std::string()},
                    {"kind", "System"}};
  // Without a description the key is left out, which is a different case from an empty one: the
  // first gives NULL in the row, the second an empty text.
  if (description) m["description"] = *description;
  m["products"] = ordered_json::array();
  for (const char* l : {"programs", "function_blocks", "functions", "duts", "devices", "resources"})
    m[l] = ordered_json::array();
  m["widgets"] = std::move(widgets);
  return m;
}

// Arbitrary bytes, NUL and non-UTF-8 included: an export is stored exactly as it is.
std::string export_bytes(int seed, std::size_t n = 3000) {
  std::string s;
  // As 131 is odd, 256 consecutive bytes hold each byte value once, and the seed shifts the
  // sequence: seed 1 starts with 7, 138, 13. Exports with different small seeds therefore cannot
  // be mistaken for one another.
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>((i * 131 + static_cast<std::size_t>(seed) * 7) % 256);
  return s;
}

// The optional columns keep NULL apart from an empty text, a difference that several tests check.
struct LibraryRow {
  std::int64_t id;
  std::string name;
  std::optional<std::string> version, description, dll, created_at, updated_at;
};
struct WidgetRow {
  std::int64_t id;
  std::string name;
  std::optional<std::string> widget_name, description;
  std::optional<std::string> img_id, pb_def;  // bytes
};

// The column type is asked first, because NULL has to come back as nullopt and not as an empty
// string.
std::optional<std::string> opt_text(const db::Statement& st, int i) {
  if (st.column_type(i) == SQLITE_NULL) return std::nullopt;
  return std::string(st.column_text(i));
}
// Built from the blob's full range, so NUL bytes inside it are kept.
std::optional<std::string> opt_blob(const db::Statement& st, int i) {
  if (st.column_type(i) == SQLITE_NULL) return std::nullopt;
  auto b = st.column_blob(i);
  return std::string(b.begin(), b.end());
}

// Gives each test its own temporary directory with a migrated catalogue file, an empty lib/ and a
// log capture. The scan writes through pool_, while the checks open connections of their own on
// the same file and so see what the scan has committed, not what it still holds in a transaction.
class ScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_path_ = (dir_ / "system.db").string();
    // The tables have to exist before the pool is opened and a scan looks for them; a failed
    // assertion here keeps the test body from running.
    ASSERT_TRUE(migration::create_database(db_path_).ok());
    auto pool = db::Pool::open(db_path_);
    ASSERT_TRUE(pool.ok()) << pool.error().text();
    pool_ = *pool;
    lib_ = dir_ / "lib";
    std::filesystem::create_directory(lib_);
    rt_.start();
  }

  // Runs the walk to its end (bounded: a scan that blocks fails the test instead of hanging it).
  Status scan(ReadLimits limits = {}) {
    // Starts as an error, so a scan that never stores its status cannot pass for a success.
    Status result = Error("scan did not finish");
    // The state comes in as parameters, which are kept in the coroutine's frame; captures would
    // live in the lambda object instead.
    auto task = [](ScanTest* self, ReadLimits l, Status* out) -> rt::Task<void> {
      *out = co_await scan_zqv_dir_and_upsert(*self->pool_, self->lib_, l, &self->counts_);
    };
    auto handle = rt::spawn(rt_.executor(), task(this, limits, &result));
    EXPECT_TRUE(handle.wait_for(20s).has_value()) << "the scan did not finish";
    return result;
  }

  std::vector<LibraryRow> libraries() {
    auto conn = db::Connection::open(db_path_, {});
    // Ordering by id gives the rows in the order of their insertion, which lets the tests address
    // them by index.
    auto st = (*conn)->prepare(
        "SELECT id, name, version, description, dll, created_at, updated_at FROM tamro_library ORDER BY id");
    std::vector<LibraryRow> rows;
    while (*st->step())
      rows.push_back({st->column_int(0), std::string(st->column_text(1)), opt_text(*st, 2), opt_text(*st, 3),
                      opt_text(*st, 4), opt_text(*st, 5), opt_text(*st, 6)});
    return rows;
  }

  std::vector<WidgetRow> widgets() {
    auto conn = db::Connection::open(db_path_, {});
    auto st = (*conn)->prepare(
        "SELECT id, name, widget_name, description, img_id, pb_def FROM tamro_hmi_widgets ORDER BY id");
    std::vector<WidgetRow> rows;
    while (*st->step())
      rows.push_back({st->column_int(0), std::string(st->column_text(1)), opt_text(*st, 2), opt_text(*st, 3),
                      opt_blob(*st, 4), opt_blob(*st, 5)});
    return rows;
  }

  // Changes the catalogue behind the scan's back, over a separate connection: old rows, altered
  // columns or dropped tables.
  void exec(const std::string& sql) {
    auto conn = db::Connection::open(db_path_, {});
    ASSERT_TRUE((*conn)->exec(sql).ok()) << sql;
  }

  // The scan's events: (level, message, fields as "k=v" joined by blanks).
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const auto& e : capture_->events()) {
      // Other parts of the service log into the same capture; their events would upset the exact
      // lists the tests compare.
      if (e.target != k_target) continue;
      std::string line = std::string(log::level_name(e.level)) + " " + e.message;
      for (const auto& f : e.fields) line += " " + f.name + "=" + log::value_text(f.value);
      out.push_back(line);
    }
    return out;
  }

  // Members are destroyed in reverse order: the capture and the runtime go first, then the pool,
  // and last the directory that holds the database file.
  TempDir dir_;
  std::string db_path_;
  std::shared_ptr<db::Pool> pool_;
  std::filesystem::path lib_;
  ScanCounts counts_;
  rt::Runtime rt_{2};
  log::Capture capture_;
};

// Scans the same two names twice. The first walk has to insert the rows, the second to find them
// again by their keys and change them without adding any.
TEST_F(ScanTest, NewPackagesAreInsertedAndRescansUpdateThem) {
  // A deflate package written by libarchive and a zstd package.
  testing::write_zip_with_libarchive(
      lib_ / "a.zqv",
      {{"manifest.json",
        manifest("Alpha", "1.0", {hmi_item("Gauge", "RoundGauge", "pages/gauge", "HmiPage", "a gauge"),
                                  hmi_item("Keys", "", "kbd/keys", "HmiKeyboard")})
            .dump()},
       {"pages/gauge.tamro_hmi", export_bytes(1)},
       {"kbd/keys.tamro_hmi", export_bytes(2)}});
  // Covers several special cases at once: an extension in capitals, a version of blanks only, no
  // description, and an entry that no widget names and that therefore gives no row.
  testing::write_zip(lib_ / "b.ZQV", {{"manifest.json", manifest("Beta", "  ", ordered_json::array(), std::nullopt).dump(), Method::zstd},
                                      {"unused.tamro_hmi", "x", Method::zstd}});
  ASSERT_TRUE(scan().ok());
  // The three counters are found, ok and failed, in that order.
  EXPECT_EQ(counts_, (ScanCounts{2, 2, 0})) << ::testing::PrintToString(events());

  auto libs = libraries();
  ASSERT_EQ(libs.size(), 2u);
  EXPECT_EQ(libs[0].name, "Alpha");
  EXPECT_EQ(libs[0].version, "1.0");
  EXPECT_EQ(libs[0].description, "desc");
  EXPECT_EQ(libs[0].dll, (lib_ / "a.zqv").string());
  ASSERT_TRUE(libs[0].created_at.has_value());
  // An insert gives both columns the same time, so a later difference between them shows an
  // update.
  EXPECT_EQ(libs[0].created_at, libs[0].updated_at);
  EXPECT_TRUE(libs[0].created_at->ends_with("+00:00")) << *libs[0].created_at;
  EXPECT_EQ(libs[1].name, "Beta");
  EXPECT_EQ(libs[1].version, std::nullopt);  // blank version
  EXPECT_EQ(libs[1].description, std::nullopt);
  EXPECT_EQ(libs[1].dll, (lib_ / "b.ZQV").string());

  auto ws = widgets();
  ASSERT_EQ(ws.size(), 2u);
  EXPECT_EQ(ws[0].name, "Gauge");
  EXPECT_EQ(ws[0].widget_name, "RoundGauge");
  EXPECT_EQ(ws[0].description, "a gauge");
  EXPECT_EQ(ws[0].img_id, std::nullopt);
  EXPECT_EQ(ws[0].pb_def, export_bytes(1));
  EXPECT_EQ(ws[1].name, "Keys");
  EXPECT_EQ(ws[1].widget_name, std::nullopt);  // empty name
  EXPECT_EQ(ws[1].description, std::nullopt);  // empty description
  EXPECT_EQ(ws[1].pb_def, export_bytes(2));

  // Changed content, and an image set by other means: the rescan updates in place.
  exec("UPDATE tamro_hmi_widgets SET img_id = x'0102' WHERE name = 'Gauge'");
  // A fixed old time makes the update visible even if both scans run within the same tick of the
  // clock.
  exec("UPDATE tamro_library SET updated_at = '2000-01-01T00:00:00+00:00'");
  testing::write_zip_with_libarchive(
      lib_ / "a.zqv",
      {{"manifest.json",
        manifest("Alpha", "1.0", {hmi_item("Gauge", "RoundGauge", "pages/gauge"), hmi_item("Keys", "", "kbd/keys")},
                 "")
            .dump()},
       {"pages/gauge.tamro_hmi", export_bytes(3)},
       {"kbd/keys.tamro_hmi", export_bytes(4)}});
  ASSERT_TRUE(scan().ok());
  auto again = libraries();
  ASSERT_EQ(again.size(), 2u);
  // The same id and creation time show that the row was updated and not deleted and inserted anew.
  EXPECT_EQ(again[0].id, libs[0].id);
  EXPECT_EQ(again[0].created_at, libs[0].created_at);
  EXPECT_NE(again[0].updated_at, "2000-01-01T00:00:00+00:00");
  EXPECT_EQ(again[0].description, "");  // an empty description is stored as the empty text
  EXPECT_EQ(again[1].id, libs[1].id);   // found again through version IS NULL
  auto ws2 = widgets();
  ASSERT_EQ(ws2.size(), 2u);
  EXPECT_EQ(ws2[0].id, ws[0].id);
  // The image set above is gone: an update also resets this column, which a package gives no value
  // for.
  EXPECT_EQ(ws2[0].img_id, std::nullopt);
  // Unlike a library's, an empty widget description is stored as NULL, and it replaces the earlier
  // "a gauge".
  EXPECT_EQ(ws2[0].description, std::nullopt);
  EXPECT_EQ(ws2[0].pb_def, export_bytes(3));
  EXPECT_EQ(ws2[1].id, ws[1].id);  // found again through widget_name IS NULL
  EXPECT_EQ(ws2[1].pb_def, export_bytes(4));
}

// One lib/ holds a package for each way of failing between two good ones, a and x. That x is still
// written shows that none of the failures ends the walk.
TEST_F(ScanTest, EveryFailureIsCountedAndLoggedAndTheWalkGoesOn) {
  const auto good = [](const std::string& name) {
    return std::vector<ZipEntry>{{"manifest.json", manifest(name, "1", {hmi_item(name, name, "w")}).dump()},
                                 {"w.tamro_hmi", export_bytes(9, 2000)}};
  };
  testing::write_zip(lib_ / "a_good.zqv", good("A"));
  testing::write_zip(lib_ / "b_broken.zqv", {{"manifest.json", R"({"schema_version": 1, "name": )"}});
  // The document itself is valid; the text after it alone has to make parsing fail.
  testing::write_zip(lib_ / "c_invalid.zqv", {{"manifest.json", manifest("C", "1").dump() + " trailing"}});
  testing::write_zip(lib_ / "d_missing.zqv", {{"Manifest.json", manifest("D", "1").dump()}});
  testing::write_zip(lib_ / "e_crc.zqv", {{"manifest.json", manifest("E", "1").dump(), Method::deflate, true}});
  testing::write_file(lib_ / "f_text.zqv", "not a zip archive at all\n");
  // The manifest fits under the limit set below, but the export of 70,000 bytes exceeds 65,536, so
  // this package fails only after its library row is written.
  testing::write_zip(lib_ / "g_oversized.zqv",
                     {{"manifest.json", manifest("G", "1", {hmi_item("G", "G", "big")}).dump()},
                      {"big.tamro_hmi", std::string(70000, 'x')}});
  // Opening a FIFO that has no writer could block; the time limit in scan() would turn that into a
  // test failure.
  ASSERT_EQ(::mkfifo((lib_ / "h_pipe.zqv").c_str(), 0600), 0);
  // A directory with the package extension counts as found and fails at opening; the walk does not
  // descend into it.
  std::filesystem::create_directory(lib_ / "i_old.zqv");
  testing::write_zip(lib_ / "i_old.zqv" / "inner.zqv", good("Inner"));  // never seen
  testing::write_zip(lib_ / "j_bom.zqv", {{"manifest.json", "\xEF\xBB\xBF" + manifest("J", "1").dump()}});
  // The single byte E9 is not valid UTF-8. The expected message is the one for reading the
  // manifest, not the one for parsing it, unlike the byte order mark in j_bom.zqv.
  testing::write_zip(lib_ / "k_latin1.zqv", {{"manifest.json", "{\"name\": \"\xE9\"}"}});
  testing::write_zip(lib_ / "x.tar.zqv", good("X"));
  // None of these counts as found: the only dot of ".zqv" is its first character, "azqv" has no
  // dot, "z." has nothing after it, and the others end in a different extension.
  for (const char* skipped : {".zqv", "a.zqv.bak", "a.zqvx", "azqv", "notes.txt", "z."})
    testing::write_file(lib_ / skipped, "ignored");

  ReadLimits limits;
  limits.entry_max = 65536;
  ASSERT_TRUE(scan(limits).ok());
  // Eleven names from a to k and x.tar.zqv make 12 found; a and x succeed and the other ten fail.
  EXPECT_EQ(counts_, (ScanCounts{12, 2, 10}));

  const std::string d = lib_.string() + "/";
  // The list is complete and ordered: packages come in byte order of their names, a good one logs
  // nothing, and the first and last lines frame the walk. Only the top text of an error appears,
  // without its causes.
  std::vector<std::string> want = {
      "INFO 开始扫描系统库目录 lib_dir=" + lib_.string(),
      "WARN 解析 .zqv 失败 path=" + d + "b_broken.zqv error=manifest.json 解析为 TamroLibraryManifest 失败: " + d +
          "b_broken.zqv",
      "WARN 解析 .zqv 失败 path=" + d + "c_invalid.zqv error=manifest.json 解析为 TamroLibraryManifest 失败: " + d +
          "c_invalid.zqv",
      "WARN 解析 .zqv 失败 path=" + d + "d_missing.zqv error=zqv 内缺少 manifest.json: " + d + "d_missing.zqv",
      "WARN 解析 .zqv 失败 path=" + d + "e_crc.zqv error=读取 manifest.json 失败: " + d + "e_crc.zqv",
      "WARN 解析 .zqv 失败 path=" + d + "f_text.zqv error=无法作为 zip 打开 zqv 文件: " + d + "f_text.zqv",
      "WARN 写入 HMI 导出失败 path=" + d + "g_oversized.zqv error=读取 zqv 内文件失败: big.tamro_hmi (zqv=" + d +
          "g_oversized.zqv)",
      "WARN 解析 .zqv 失败 path=" + d + "h_pipe.zqv error=无法打开 zqv 文件: " + d + "h_pipe.zqv",
      "WARN 解析 .zqv 失败 path=" + d + "i_old.zqv error=无法打开 zqv 文件: " + d + "i_old.zqv",
      "WARN 解析 .zqv 失败 path=" + d + "j_bom.zqv error=manifest.json 解析为 TamroLibraryManifest 失败: " + d +
          "j_bom.zqv",
      "WARN 解析 .zqv 失败 path=" + d + "k_latin1.zqv error=读取 manifest.json 失败: " + d + "k_latin1.zqv",
      "INFO 系统库目录扫描完成 lib_dir=" + lib_.string() + " found=12 ok=2 failed=10",
  };
  EXPECT_EQ(events(), want);

  // The good packages are written; of the oversized one only its library row.
  auto libs = libraries();
  ASSERT_EQ(libs.size(), 3u);
  EXPECT_EQ(libs[0].name, "A");
  EXPECT_EQ(libs[1].name, "G");
  EXPECT_EQ(libs[2].name, "X");
  auto ws = widgets();
  ASSERT_EQ(ws.size(), 2u);
  EXPECT_EQ(ws[0].name, "A");
  EXPECT_EQ(ws[1].name, "X");
}

TEST_F(ScanTest, SpansCarryTheirFields) {
  testing::write_zip(lib_ / "a.zqv", {{"manifest.json", manifest("A", "1", {hmi_item("W", "w", "p/w")}).dump()},
                                      {"p/w.tamro_hmi", "bytes"}});
  ASSERT_TRUE(scan().ok());
  std::vector<std::string> spans;
  // Spans come in the order they were opened, so the list also fixes the sequence of a package:
  // its library row first, then its exports, with one inner span for the single widget.
  for (const auto& s : capture_->opened()) {
    if (s->target != k_target) continue;
    std::string line = s->name;
    for (const auto& f : s->fields()) line += " " + f.name + "=" + log::value_text(f.value);
    spans.push_back(line);
  }
  // The directory is quoted here because the span gets the debug form of the path, while the
  // events carry it plain.
  std::vector<std::string> want = {"scan_zqv_dir_and_upsert lib_dir=\"" + lib_.string() + "\"",
                                   "upsert_library_record", "upsert_hmi_exports",
                                   "upsert_hmi_widget_record pb_def_path=p/w.tamro_hmi"};
  EXPECT_EQ(spans, want);
}

TEST_F(ScanTest, AFailedExportStopsThePackageButKeepsEarlierRows) {
  // The entry for Two is left out but the one for Three is present, so a row for Three would show
  // that reading went on past the failure.
  testing::write_zip(lib_ / "a.zqv", {{"manifest.json", manifest("A", "1", {hmi_item("One", "1", "one"),
                                                                             hmi_item("Two", "2", "two"),
                                                                             hmi_item("Three", "3", "three")})
                                                            .dump()},
                                      {"one.tamro_hmi", "1"},
                                      {"three.tamro_hmi", "3"}});
  ASSERT_TRUE(scan().ok());
  // A package counts as failed as a whole, even though its library row and its first widget stay
  // in the catalogue.
  EXPECT_EQ(counts_, (ScanCounts{1, 0, 1}));
  EXPECT_EQ(libraries().size(), 1u);
  auto ws = widgets();
  ASSERT_EQ(ws.size(), 1u);
  EXPECT_EQ(ws[0].name, "One");
  auto ev = events();
  // The start, one warning and the end: a package is reported once, at its first failing export.
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[1], "WARN 写入 HMI 导出失败 path=" + (lib_ / "a.zqv").string() +
                       " error=zqv 内缺少文件: two.tamro_hmi (zqv=" + (lib_ / "a.zqv").string() + ")");
}

TEST_F(ScanTest, OnlyTopLevelHmiWidgetsAreExports) {
  // The folder is itself no HMI document, and its child would be one if the scan looked inside.
  ordered_json folder = hmi_item("Folder", "f", "folder", "Folder");
  folder["children"].push_back(hmi_item("Nested", "n", "nested"));
  ordered_json m = manifest("A", "1", {folder, hmi_item("Dialog", "d", "", "HmiDialog"),
                                       hmi_item("Code", "c", "code", "PouST")});
  m["programs"].push_back(hmi_item("InPrograms", "p", "prog"));
  // Only the dialog's entry is in the archive. An attempt to read an export for Nested, Code or
  // InPrograms would fail as a missing entry, so the count of one good package shows that they
  // were not tried.
  testing::write_zip(lib_ / "a.zqv", {{"manifest.json", m.dump()}, {".tamro_hmi", "dialog bytes"}});
  ASSERT_TRUE(scan().ok());
  EXPECT_EQ(counts_, (ScanCounts{1, 1, 0}));
  auto ws = widgets();
  ASSERT_EQ(ws.size(), 1u);
  EXPECT_EQ(ws[0].name, "Dialog");
  EXPECT_EQ(ws[0].pb_def, "dialog bytes");  // an empty file name reads the entry ".tamro_hmi"
}

TEST_F(ScanTest, EntryNamesFromTheManifestAreCheckedAndNeverReachTheDisk) {
  const std::pair<const char*, const char*> cases[] = {
      {"../escape", "zqv 内部路径禁止包含 .. : ../escape.tamro_hmi"},
      {"/etc/passwd", "zqv 内部路径必须是相对路径: /etc/passwd.tamro_hmi"},
      {"C:/x", "zqv 内部路径禁止包含盘符/URL: C:/x.tamro_hmi"},
  };
  int n = 0;
  for (auto [filename, error] : cases) {
    // Each case starts with an empty capture and an empty lib/, so the event count below belongs
    // to one package alone.
    capture_->clear();
    std::filesystem::remove_all(lib_);
    std::filesystem::create_directory(lib_);
    auto pkg = lib_ / ("p" + std::to_string(n++) + ".zqv");
    // The archive really holds an entry of the refused name, so the error has to come from the
    // check of the name and not from a failed search.
    testing::write_zip(pkg, {{"manifest.json", manifest("A", "1", {hmi_item("W", "w", filename)}).dump()},
                             {std::string(filename) + ".tamro_hmi", "x"}});
    ASSERT_TRUE(scan().ok());
    auto ev = events();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[1], "WARN 写入 HMI 导出失败 path=" + pkg.string() + " error=" + error);
  }
  EXPECT_TRUE(widgets().empty());
  // Joined to lib/, "../escape.tamro_hmi" would land in this directory.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "escape.tamro_hmi"));
}

TEST_F(ScanTest, CollidingPackagesAreWrittenInNameOrder) {
  // The same library in two files: one row, described by the package whose name sorts last.
  for (const char* name : {"b.zqv", "a.zqv", "c.zqv"})
    testing::write_zip(lib_ / name,
                       {{"manifest.json", manifest("Same", "2.0", ordered_json::array(), std::string("from ") + name).dump()}});
  ASSERT_TRUE(scan().ok());
  // All three share name and version and so one key. They are created as b, a, c but handled as a,
  // b, c, which leaves c's description and path in the row.
  auto libs = libraries();
  ASSERT_EQ(libs.size(), 1u) << ::testing::PrintToString(events());
  EXPECT_EQ(libs[0].description, "from c.zqv");
  EXPECT_EQ(libs[0].dll, (lib_ / "c.zqv").string());
}

TEST_F(ScanTest, RowsAlreadyInTheCatalogueAreFoundByTheirKey) {
  // Two rows with one key (the first by id is updated), a name stored as bytes (never equal to a
  // text), a row without a version (found through the absent version) and one whose name is the
  // other key's values run together (never taken for it).
  exec("INSERT INTO tamro_library (name, version, description, dll, created_at, updated_at) VALUES "
       "('A1', NULL, 'joined', 'x', '2000-01-01T00:00:00+00:00', '2000-01-01T00:00:00+00:00'), "
       "('A', '1', 'old', 'x', '2000-01-01T00:00:00+00:00', '2000-01-01T00:00:00+00:00'), "
       "('A', '1', 'twin', 'x', '2000-01-01T00:00:00+00:00', '2000-01-01T00:00:00+00:00'), "
       "(X'42', '1', 'bytes', 'x', '2000-01-01T00:00:00+00:00', '2000-01-01T00:00:00+00:00'), "
       "('C', NULL, 'old', 'x', '2000-01-01T00:00:00+00:00', '2000-01-01T00:00:00+00:00')");
  for (const char* n : {"A", "B", "C"})
    testing::write_zip(lib_ / (std::string(n) + ".zqv"),
                       {{"manifest.json", manifest(n, *n == 'C' ? std::nullopt : std::optional<std::string>("1"),
                                                   ordered_json::array(), "new")
                                              .dump()}});
  ASSERT_TRUE(scan().ok());
  std::vector<std::string> descriptions;
  for (const auto& r : libraries()) descriptions.push_back(r.description.value_or("-"));
  // By id: A1 is untouched, the first A is updated, its twin is not, the row named by the byte
  // X'42' does not match the text "B", C is found through its NULL version, and B is therefore
  // inserted as a sixth row.
  EXPECT_EQ(descriptions, (std::vector<std::string>{"joined", "new", "twin", "bytes", "new", "new"}));
}

TEST_F(ScanTest, ManifestTextIsStoredVerbatim) {
  // Text that would change a statement if it were pasted into the SQL. The table surviving and the
  // values coming back unchanged show that it is handled as data.
  const std::string name = "x'); DROP TABLE tamro_library; --";
  const std::string label = "\" OR 1=1 --";
  testing::write_zip(lib_ / "a.zqv", {{"manifest.json", manifest(name, "1' OR '1'='1", {hmi_item(label, "%_", "w")}).dump()},
                                      {"w.tamro_hmi", "x"}});
  ASSERT_TRUE(scan().ok());
  auto libs = libraries();
  ASSERT_EQ(libs.size(), 1u);
  EXPECT_EQ(libs[0].name, name);
  EXPECT_EQ(libs[0].version, "1' OR '1'='1");
  auto ws = widgets();
  ASSERT_EQ(ws.size(), 1u);
  EXPECT_EQ(ws[0].name, label);
  // Both characters are wildcards in a LIKE pattern; here they are plain text.
  EXPECT_EQ(ws[0].widget_name, "%_");
}

TEST_F(ScanTest, DirectoryStates) {
  // Empty.
  ASSERT_TRUE(scan().ok());
  EXPECT_EQ(counts_, (ScanCounts{0, 0, 0}));
  EXPECT_EQ(events(), (std::vector<std::string>{"INFO 开始扫描系统库目录 lib_dir=" + lib_.string(),
                                                "INFO 系统库目录扫描完成 lib_dir=" + lib_.string() +
                                                    " found=0 ok=0 failed=0"}));
  // Missing: a warning and success, nothing else.
  capture_->clear();
  std::filesystem::remove_all(lib_);
  // The counters are not compared, because this early return leaves `counts` as the previous scan
  // set it.
  ASSERT_TRUE(scan().ok());
  EXPECT_EQ(events(), (std::vector<std::string>{"WARN 系统库目录不存在，跳过扫描 lib_dir=" + lib_.string()}));
  // A file: the start event, then the error.
  capture_->clear();
  // stat succeeds on a plain file, so the start is logged; listing it then fails, and unlike an
  // absent directory this is an error.
  testing::write_file(lib_, "a file");
  Status s = scan();
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().text(), "无法读取系统库目录: " + lib_.string());
  // The one cause is the system's own text for the failed opendir.
  EXPECT_EQ(s.error().causes().size(), 1u);
  EXPECT_EQ(events(), (std::vector<std::string>{"INFO 开始扫描系统库目录 lib_dir=" + lib_.string()}));
  EXPECT_TRUE(libraries().empty());
}

// Megabytes of exports, enough for the catalogue file to be written back to the disk several
// times during the walk: every row is stored whole and the file stays sound.
TEST_F(ScanTest, LargeExportsAreStoredWhole) {
  const std::size_t mib = 1u << 20;
  // Four packages with two exports of 1 MiB each make 8 MiB. Package p uses the seeds 2p and 2p +
  // 1, so the widget at index i has to hold the bytes of seed i.
  for (int p = 0; p < 4; ++p) {
    const std::string n = std::to_string(p);
    testing::write_zip(lib_ / ("p" + n + ".zqv"),
                       {{"manifest.json", manifest("L" + n, "1", {hmi_item("A" + n, "a", "a"),
                                                                  hmi_item("B" + n, "b", "b")}).dump()},
                        {"a.tamro_hmi", export_bytes(2 * p, mib)},
                        {"b.tamro_hmi", export_bytes(2 * p + 1, mib), Method::zstd}});
  }
  ASSERT_TRUE(scan().ok());
  EXPECT_EQ(counts_, (ScanCounts{4, 4, 0}));
  auto ws = widgets();
  ASSERT_EQ(ws.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // For example index 5 is the second widget of package 2, "B2".
    EXPECT_EQ(ws[i].name, std::string(i % 2 ? "B" : "A") + std::to_string(i / 2));
    // Compared inside EXPECT_TRUE, so a mismatch does not print two strings of a megabyte each.
    EXPECT_TRUE(ws[i].pb_def == export_bytes(i, mib));
  }
  auto conn = db::Connection::open(db_path_, {});
  // SQLite answers with the single row "ok" when it finds no damage in the file.
  auto st = (*conn)->prepare("PRAGMA integrity_check");
  ASSERT_TRUE(*st->step());
  EXPECT_EQ(st->column_text(0), "ok");
}

TEST_F(ScanTest, DatabaseFailuresAreCountedWithTheirContext) {
  testing::write_zip(lib_ / "a.zqv", {{"manifest.json", manifest("A", "1", {hmi_item("W", "w", "w")}).dump()},
                                      {"w.tamro_hmi", "x"}});
  testing::write_zip(lib_ / "b.zqv", {{"manifest.json", manifest("B", "1").dump()}});
  // Only a.zqv has a widget, so without this table a fails after its library row is written, and b
  // never needs the table.
  exec("DROP TABLE tamro_hmi_widgets");
  ASSERT_TRUE(scan().ok());
  EXPECT_EQ(counts_, (ScanCounts{2, 1, 1}));
  auto ev = events();
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[1], "WARN 写入 HMI 导出失败 path=" + (lib_ / "a.zqv").string() + " error=查询 tamro_hmi_widgets 失败");
  EXPECT_EQ(libraries().size(), 2u);

  capture_->clear();
  // Now both packages fail at their first statement, which gives two warnings between the start
  // and the end.
  exec("DROP TABLE tamro_library");
  ASSERT_TRUE(scan().ok());
  EXPECT_EQ(counts_, (ScanCounts{2, 0, 2}));
  ev = events();
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[1], "WARN 写入 tamro_library 失败 path=" + (lib_ / "a.zqv").string() + " error=查询 tamro_library 失败");
}

// Reading ahead gives each package and its exports in order, whatever the consumer leaves untaken,
// with more packages than may wait at once; and it stops at once when dropped mid-walk.
TEST(ReadAheadTest, GivesPackagesAndExportsInOrder) {
  TempDir dir;
  std::vector<std::filesystem::path> paths;
  const int packages = 120;  // 4 items each: more than may wait to be taken
  for (int p = 0; p < packages; ++p) {
    const std::string n = std::to_string(p);
    auto path = dir / ("p" + n + ".zqv");
    paths.push_back(path);
    // An unreadable package still takes one place in the sequence, as an error that next_package
    // hands out.
    if (p == 7) {
      testing::write_file(path, "not a package");
      continue;
    }
    std::vector<ZipEntry> entries = {
        {"manifest.json", manifest("L" + n, "1", {hmi_item("A", "a", "a"), hmi_item("B", "b", "b"),
                                                  hmi_item("C", "c", "c")}).dump()},
        {"a.tamro_hmi", "a" + n},
        {"c.tamro_hmi", "c" + n}};
    // Package 12 lacks this entry. In the others it is added after c, while the manifest lists a,
    // b, c, so the exports have to follow the manifest and not the archive.
    if (p != 12) entries.push_back({"b.tamro_hmi", export_bytes(p, 20000), Method::zstd});
    testing::write_zip(path, entries);
  }

  ReadAhead ahead(paths, {});
  for (int p = 0; p < packages; ++p) {
    SCOPED_TRACE(p);
    const std::string n = std::to_string(p);
    auto lib = ahead.next_package();
    if (p == 7) {
      ASSERT_FALSE(lib.ok());
      EXPECT_EQ(lib.error().text(), "无法作为 zip 打开 zqv 文件: " + paths[7].string());
      continue;
    }
    ASSERT_TRUE(lib.ok()) << lib.error().text();
    EXPECT_EQ(lib->name, "L" + n);
    EXPECT_EQ(lib->path, paths[p]);
    // For p = 3 this gives 4, for p = 4 it gives 1 and for p = 5 it gives 2. What is left untaken
    // has to be skipped by the following next_package.
    const int take = p % 3 == 0 ? 4 : p % 3;  // all (and one past the end), the first only, or none
    for (int e = 0; e < take; ++e) {
      auto bytes = ahead.next_export();
      // 12 is divisible by 3, so four exports are asked for: a is read, b fails as missing, and
      // the two requests after it find nothing.
      if (p == 12 && e >= 1) {
        // The missing entry fails, and nothing after it is read.
        ASSERT_FALSE(bytes.ok());
        EXPECT_EQ(bytes.error().text(), e == 1 ? "zqv 内缺少文件: b.tamro_hmi (zqv=" + paths[12].string() + ")"
                                               : "no HMI export left to read");
        continue;
      }
      // A fourth request meets the next package at the front of the queue and has to leave it
      // there, which the next round of the outer loop checks.
      if (e == 3) {
        EXPECT_FALSE(bytes.ok());
        continue;
      }
      ASSERT_TRUE(bytes.ok()) << bytes.error().text();
      std::string got(bytes->begin(), bytes->end());
      EXPECT_EQ(got, e == 0 ? "a" + n : e == 1 ? export_bytes(p, 20000) : "c" + n);
    }
  }
  // Package 119 had two of its three exports taken, so this call first drops the last one and then
  // finds the end.
  EXPECT_FALSE(ahead.next_package().ok());
  EXPECT_FALSE(ahead.next_export().ok());

  // Dropped after one package, with the rest still to read: returns without reading them all.
  ReadAhead early(paths, {});
  // The destructor at the end of the scope stops the thread, whether it is reading or waiting for
  // room, and joins it.
  EXPECT_TRUE(early.next_package().ok());
}

TEST(LibDirTest, IsTheExecutablesDirectoryJoinedWithLib) {
  // Joining paths adds a separator only where none stands, so both spellings of the directory give
  // the same result.
  EXPECT_EQ(default_lib_dir_from_exe("/opt/velmaris"), std::filesystem::path("/opt/velmaris/lib"));
  EXPECT_EQ(default_lib_dir_from_exe("/opt/velmaris/"), std::filesystem::path("/opt/velmaris/lib"));
}

}  // namespace
}  // namespace vel::service::library_scan
