/*
 * Answers queries on the project tables and returns the rows as JSON, as escaped text or as a
 * count. Each query operation is a coroutine that opens a log span and then calls a plain method
 * with no await in between, so the query runs on the thread that resumed the task. A lookup or
 * search is mostly data: an enum value picks a row of a static table, and the query engine turns
 * that row and the arguments into a select. The association queries and the count write their own
 * SQL and run it on a leased connection.
 */
#include "services/database/database_service.hpp"

#include <array>
#include <unordered_map>

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "base/text.hpp"
#include "entities/sys_software_release.hpp"
#include "entities/tamro_datatypes.hpp"
#include "entities/tamro_device.hpp"
#include "entities/tamro_hmi_style.hpp"
#include "entities/tamro_hmi_widgets.hpp"
#include "entities/tamro_library.hpp"
#include "entities/tamro_pou.hpp"
#include "entities/tamro_project_template.hpp"
#include "entities/tamro_user.hpp"
#include "services/database/query_engine.hpp"
#include "services/database/version.hpp"

namespace vel::service {
namespace {

constexpr std::string_view kTarget = "sendraco::services::database";

using entity::Op;
using query::BlankText;
using query::EmptyRule;
using query::KeyKind;
using query::LookupSpec;
using query::SearchSpec;
namespace pou = entity::tamro_pou;
namespace lib = entity::tamro_library;
namespace dev = entity::tamro_device;
namespace dt = entity::tamro_datatypes;
namespace rel = entity::sys_software_release;
namespace tpl = entity::tamro_project_template;
namespace wid = entity::tamro_hmi_widgets;
namespace sty = entity::tamro_hmi_style;
namespace usr = entity::tamro_user;

// The lookups: table, id argument (equals), text arguments (contains), the blank-text rule and
// the default limit.
enum LookupIndex { kGetDevice, kGetHmiWidgets, kGetPou, kGetLibrary, kGetDatatypes, kGetProjectTemplates,
                   kGetHmiStyles, kGetUsers, kGetSoftwareReleases, kGetDeviceLibrary };
// `LookupIndex` values index this array directly, so rows and enum must stay in the same order:
// `kGetPou` is 2 and must find `get_pou` in the third row. A swapped pair would still compile and
// query the other table.
const std::array<LookupSpec, 10>& lookups() {
  // Built on the first call, which the language lets one thread do while others wait. The rows
  // hold the address of each `table` function rather than a table. Column -1 stands in the row
  // whose operation has no id argument, and an empty text list in the one without a text argument.
  static const std::array<LookupSpec, 10> t{{
      {"get_device", &dev::table, dev::id, {dev::name}, BlankText::NoCondition, true},
      {"get_hmi_widgets", &wid::table, wid::id, {wid::name}, BlankText::NoCondition, true},
      {"get_pou", &pou::table, pou::id, {pou::name}, BlankText::EndsEmpty, false},
      {"get_library", &lib::table, lib::id, {lib::name}, BlankText::EndsEmpty, false},
      {"get_datatypes", &dt::table, dt::library_id, {dt::data_type}, BlankText::AsAnyText, false},
      {"get_project_templates", &tpl::table, tpl::id, {tpl::name}, BlankText::AsAnyText, false},
      {"get_hmi_styles", &sty::table, sty::id, {sty::name}, BlankText::AsAnyText, false},
      {"get_users", &usr::table, usr::id, {usr::name}, BlankText::AsAnyText, false},
      {"get_software_releases", &rel::table, -1, {rel::name, rel::version}, BlankText::AsAnyText, false},
      {"get_device_library", &dev::table, dev::library_id, {}, BlankText::AsAnyText, false},
  }};
  return t;
}

// The searches: filter keys in the order read, whether "offset" counts, the empty-filter rule.
enum SearchIndex { kSearchPous, kSearchLibraries, kSearchDevices, kSearchDatatypes, kSearchSoftwareReleases,
                   kSearchProjectTemplates, kSearchHmiWidgets, kSearchHmiStyles, kSearchUsers };
// Indexed by `SearchIndex` in the same way, so `kSearchSoftwareReleases`, value 4, must find its
// spec in the fifth row. A new search needs an enum value, a row at the same position and a larger
// array size.
const std::array<SearchSpec, 9>& searches() {
  static const std::array<SearchSpec, 9> t{{
      {"search_pous", &pou::table,
       {{"pou_type", KeyKind::Text, Op::Equals, pou::pou_type},
        {"library_id", KeyKind::Integer, Op::Equals, pou::library_id},
        {"name", KeyKind::Text, Op::Contains, pou::name, true}},
       true, EmptyRule::KeyBesidesPaging, "No valid filter keys found, returning empty array"},
      {"search_libraries", &lib::table, {{"version", KeyKind::Text, Op::Equals, lib::version}}, true,
       EmptyRule::NoKeys, "No filter keys in library search, returning empty array"},
      {"search_devices", &dev::table,
       {{"device_type", KeyKind::Text, Op::Contains, dev::device_type},
        {"manufacturer", KeyKind::Text, Op::Contains, dev::manufacturer}},
       false, EmptyRule::None, ""},
      {"search_datatypes", &dt::table,
       {{"name", KeyKind::Text, Op::Contains, dt::name}, {"size", KeyKind::Integer, Op::Equals, dt::size}}, false,
       EmptyRule::None, ""},
      {"search_software_releases", &rel::table,
       {{"platform", KeyKind::Text, Op::Equals, rel::platform},
        {"is_stable", KeyKind::Boolean, Op::Equals, rel::is_stable}},
       false, EmptyRule::None, ""},
      {"search_project_templates", &tpl::table,
       {{"name", KeyKind::Text, Op::Contains, tpl::name}, {"category", KeyKind::Text, Op::Contains, tpl::category}},
       false, EmptyRule::None, ""},
      {"search_hmi_widgets", &wid::table,
       {{"name", KeyKind::Text, Op::Contains, wid::name},
        {"widget_name", KeyKind::Text, Op::Contains, wid::widget_name}},
       false, EmptyRule::None, ""},
      {"search_hmi_styles", &sty::table,
       {{"name", KeyKind::Text, Op::Contains, sty::name},
        {"widget_name", KeyKind::Text, Op::Contains, sty::widget_name}},
       false, EmptyRule::None, ""},
      {"search_users", &usr::table, {{"name", KeyKind::Text, Op::Contains, usr::name}}, false, EmptyRule::None, ""},
  }};
  return t;
}

// ---- span fields in their debug forms ----

std::string dbg(const OptId& v) { return v ? "Some(" + std::to_string(*v) + ")" : "None"; }
std::string dbg(const OptText& v) { return v ? "Some(" + vel::text::debug_quoted(*v) + ")" : "None"; }
// Dumps on one line and replaces invalid UTF-8. The default handler would throw on such bytes, so
// a log field could make the operation fail.
std::string dbg(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }
std::string dbg(const std::optional<Json>& v) { return v ? "Some(" + dbg(*v) + ")" : "None"; }

// Opens the operation's span at INFO; the fields are built only when someone listens.
template <class F>
log::Span op_span(const char* name, F&& fields) {
  // The empty span lets callers enter it in the same way, while the `fields` callable, with its
  // `debug` texts and JSON dumps, is not run.
  if (!log::enabled(log::Level::Info, kTarget)) return log::Span();
  return log::Span(log::Level::Info, kTarget, name, fields());
}

}  // namespace

std::string DatabaseService::debug() const {
  return "DatabaseService { database_connection: " + database_connection_.debug() + " }";
}

// Reached when no database record was registered. There is no return statement, so `fatal` must
// not return; the container test compares this message word for word.
DatabaseServiceParameters DatabaseServiceParameters::default_value() {
  fatal("There is no default value for `DatabaseService::database_connection`");
}

std::shared_ptr<DatabaseServiceInterface> make_database_service(DatabaseServiceParameters params) {
  return std::make_shared<DatabaseService>(std::move(params.database_connection));
}

// ---- the engine's entries ----

Result<Json> DatabaseService::lookup(int row, OptId id, const OptText& a, const OptText& b) const {
  ConnectionHandle conn = database_connection_.get_connection();
  // The row is not range-checked, so callers must pass a `LookupIndex` value. Both texts go in by
  // address even where the row lists fewer text columns; an unused one is empty. `get_pou` with id
  // 7 and no name arrives here as row 2, id 7 and two empty texts.
  return query::run_select(*conn, query::lookup_select(lookups()[static_cast<std::size_t>(row)], id, {&a, &b}));
}

Result<Json> DatabaseService::search(int row, const Json& filters) const {
  ConnectionHandle conn = database_connection_.get_connection();
  return query::run_select(*conn, query::search_select(searches()[static_cast<std::size_t>(row)], filters));
}

// Uses the same select as `lookup` and differs only in the runner, so a change to the row's spec
// reaches both forms.
Result<std::string> DatabaseService::lookup_escaped(int row, OptId id, const OptText& a) const {
  ConnectionHandle conn = database_connection_.get_connection();
  const OptText b;
  return query::run_select_escaped(*conn,
                                query::lookup_select(lookups()[static_cast<std::size_t>(row)], id, {&a, &b}));
}

Result<std::string> DatabaseService::search_escaped(int row, const Json& filters) const {
  ConnectionHandle conn = database_connection_.get_connection();
  return query::run_select_escaped(*conn, query::search_select(searches()[static_cast<std::size_t>(row)], filters));
}

// ---- operations ----

rt::Task<Result<ConnectionHandle>> DatabaseService::get_connection() {
  auto span = op_span("get_connection", [&] { return log::Fields{{"self", log::Value(debug())}}; });
  // The guard needs a name: a temporary would leave the span at once. Being declared after the
  // span, it is destroyed first, so the span is left before it closes.
  auto entered = span.enter();
  co_return database_connection_.get_connection();
}

rt::Task<Result<Json>> DatabaseService::get_db_version() {
  auto span = op_span("get_db_version", [&] { return log::Fields{{"self", log::Value(debug())}}; });
  auto entered = span.enter();
  co_return db_version_object();
}

#define VEL_LOOKUP_1(op, idx, idname, idvar, textname, textvar) VEL_LOOKUP_1_BY(lookup, op, idx, idname, idvar, textname, textvar)
// Expands to a whole coroutine body. `get_pou` becomes a span with the fields `self`, `pou_id` and
// `name`, followed by `co_return lookup(kGetPou, pou_id, name)`; the `engine` argument switches to
// the escaped form. Code placed after the macro in a method would not run.
#define VEL_LOOKUP_1_BY(engine, op, idx, idname, idvar, textname, textvar)                               \
  auto span = op_span(op, [&] {                                                                          \
    return log::Fields{{"self", log::Value(debug())}, {idname, log::Value(dbg(idvar))}, {textname, log::Value(dbg(textvar))}};              \
  });                                                                                                    \
  auto entered = span.enter();                                                                           \
  co_return engine(idx, idvar, textvar);

// The arguments are taken by value so that the coroutine frame owns them; references could dangle
// if the task is resumed after the caller's objects are gone.
rt::Task<Result<Json>> DatabaseService::get_pou(OptId pou_id, OptText name) {
  VEL_LOOKUP_1("get_pou", kGetPou, "pou_id", pou_id, "name", name)
}
rt::Task<Result<std::string>> DatabaseService::get_pou_escaped(OptId pou_id, OptText name) {
  VEL_LOOKUP_1_BY(lookup_escaped, "get_pou", kGetPou, "pou_id", pou_id, "name", name)
}
rt::Task<Result<Json>> DatabaseService::get_library(OptId library_id, OptText name) {
  VEL_LOOKUP_1("get_library", kGetLibrary, "library_id", library_id, "name", name)
}
rt::Task<Result<Json>> DatabaseService::get_device(OptId device_id, OptText name) {
  VEL_LOOKUP_1("get_device", kGetDevice, "device_id", device_id, "name", name)
}
// The id here is a library's, matched against the `library_id` column, and the text is matched
// against `data_type` rather than the name. One id can therefore return many rows.
rt::Task<Result<Json>> DatabaseService::get_datatypes(OptId library_id, OptText data_type) {
  VEL_LOOKUP_1("get_datatypes", kGetDatatypes, "library_id", library_id, "data_type", data_type)
}
rt::Task<Result<Json>> DatabaseService::get_project_templates(OptId template_id, OptText name) {
  VEL_LOOKUP_1("get_project_templates", kGetProjectTemplates, "template_id", template_id, "name", name)
}
rt::Task<Result<Json>> DatabaseService::get_hmi_widgets(OptId widget_id, OptText name) {
  VEL_LOOKUP_1("get_hmi_widgets", kGetHmiWidgets, "widget_id", widget_id, "name", name)
}
rt::Task<Result<Json>> DatabaseService::get_hmi_styles(OptId style_id, OptText name) {
  VEL_LOOKUP_1("get_hmi_styles", kGetHmiStyles, "style_id", style_id, "name", name)
}
rt::Task<Result<Json>> DatabaseService::get_users(OptId user_id, OptText name) {
  VEL_LOOKUP_1("get_users", kGetUsers, "user_id", user_id, "name", name)
}
#undef VEL_LOOKUP_1
#undef VEL_LOOKUP_1_BY

// Returns devices, not libraries: the row filters the device table on its `library_id` column.
// There is no text argument, so the macro does not fit and an absent text is passed.
rt::Task<Result<Json>> DatabaseService::get_device_library(OptId library_id) {
  auto span = op_span("get_device_library",
                      [&] { return log::Fields{{"self", log::Value(debug())}, {"library_id", log::Value(dbg(library_id))}}; });
  auto entered = span.enter();
  co_return lookup(kGetDeviceLibrary, library_id, std::nullopt);
}

// This row has no id column, so the id is always absent. The order of the two texts matters: the
// first is matched against `name` and the second against `version`.
rt::Task<Result<Json>> DatabaseService::get_software_releases(OptText name, OptText version) {
  auto span = op_span("get_software_releases", [&] {
    return log::Fields{{"self", log::Value(debug())}, {"name", log::Value(dbg(name))}, {"version", log::Value(dbg(version))}};
  });
  auto entered = span.enter();
  co_return lookup(kGetSoftwareReleases, std::nullopt, name, version);
}

#define VEL_SEARCH(op, idx) VEL_SEARCH_BY(search, op, idx)
// The expansion uses a parameter called `filters`, so each method using it must keep that name.
#define VEL_SEARCH_BY(engine, op, idx)                                                                    \
  auto span = op_span(op, [&] { return log::Fields{{"self", log::Value(debug())}, {"filters", log::Value(dbg(filters))}}; });    \
  auto entered = span.enter();                                                                           \
  co_return engine(idx, filters);

rt::Task<Result<Json>> DatabaseService::search_pous(Json filters) { VEL_SEARCH("search_pous", kSearchPous) }
rt::Task<Result<std::string>> DatabaseService::search_pous_escaped(Json filters) {
  VEL_SEARCH_BY(search_escaped, "search_pous", kSearchPous)
}
rt::Task<Result<Json>> DatabaseService::search_libraries(Json filters) {
  VEL_SEARCH("search_libraries", kSearchLibraries)
}
rt::Task<Result<Json>> DatabaseService::search_devices(Json filters) { VEL_SEARCH("search_devices", kSearchDevices) }
rt::Task<Result<Json>> DatabaseService::search_datatypes(Json filters) {
  VEL_SEARCH("search_datatypes", kSearchDatatypes)
}
rt::Task<Result<Json>> DatabaseService::search_software_releases(Json filters) {
  VEL_SEARCH("search_software_releases", kSearchSoftwareReleases)
}
rt::Task<Result<Json>> DatabaseService::search_project_templates(Json filters) {
  VEL_SEARCH("search_project_templates", kSearchProjectTemplates)
}
rt::Task<Result<Json>> DatabaseService::search_hmi_widgets(Json filters) {
  VEL_SEARCH("search_hmi_widgets", kSearchHmiWidgets)
}
rt::Task<Result<Json>> DatabaseService::search_hmi_styles(Json filters) {
  VEL_SEARCH("search_hmi_styles", kSearchHmiStyles)
}
rt::Task<Result<Json>> DatabaseService::search_users(Json filters) { VEL_SEARCH("search_users", kSearchUsers) }
#undef VEL_SEARCH
#undef VEL_SEARCH_BY

rt::Task<Result<Json>> DatabaseService::query_library_pou(OptText library_name) {
  auto span = op_span("query_library_pou",
                      [&] { return log::Fields{{"self", log::Value(debug())}, {"library_name", log::Value(dbg(library_name))}}; });
  auto entered = span.enter();
  // `true` makes `tamro_pou` the main table. Without a library name its rows come back for all
  // libraries, along with those that have no library.
  co_return association(true, library_name);
}

rt::Task<Result<Json>> DatabaseService::query_library_datatypes(OptText library_name) {
  auto span = op_span("query_library_datatypes",
                      [&] { return log::Fields{{"self", log::Value(debug())}, {"library_name", log::Value(dbg(library_name))}}; });
  auto entered = span.enter();
  co_return association(false, library_name);
}

rt::Task<Result<std::uint64_t>> DatabaseService::count_records(std::string table_name, std::optional<Json> filters) {
  auto span = op_span("count_records", [&] {
    return log::Fields{{"self", log::Value(debug())}, {"table_name", log::Value(table_name)}, {"filters", log::Value(dbg(filters))}};
  });
  auto entered = span.enter();
  co_return count(table_name, filters);
}

// ---- association queries and counts ----

// One select of the main table left-joined with tamro_library, ordered by the main table's key;
// the main columns read with the prefix "A_", the library's with "B_".  A given library name keeps
// the rows whose library has exactly that name.
Result<Json> DatabaseService::association(bool pous, const OptText& library_name) const {
  ConnectionHandle conn = database_connection_.get_connection();
  const entity::Table& main = pous ? pou::table() : dt::table();
  const entity::Table& libt = lib::table();
  const int main_library_id = pous ? static_cast<int>(pou::library_id) : static_cast<int>(dt::library_id);
  const std::string qm = entity::quote_ident(main.name) + ".";
  const std::string ql = entity::quote_ident(libt.name) + ".";

  std::string sql = "SELECT ";
  // The aliases keep equal column names apart: the two `id` columns come out as `A_id` and `B_id`.
  // The prefixes must match those given to the row readers below.
  for (std::size_t i = 0; i < main.columns.size(); ++i) {
    if (i) sql += ", ";
    sql += qm + entity::quote_ident(main.columns[i].name) + " AS " + entity::quote_ident("A_" + main.columns[i].name);
  }
  for (const auto& c : libt.columns)
    sql += ", " + ql + entity::quote_ident(c.name) + " AS " + entity::quote_ident("B_" + c.name);
  sql += " FROM " + entity::quote_ident(main.name) + " LEFT JOIN " + entity::quote_ident(libt.name) + " ON " + qm +
         entity::quote_ident(main.column_name(main_library_id)) + " = " + ql + "\"id\"";
  // Binding the name keeps quotes in it from changing the SQL, and the statement text stays the
  // same for every name. A row without a library has a null name there, which never equals the
  // value, so it drops out once a name is given.
  if (library_name) sql += " WHERE " + ql + "\"name\" = ?";
  sql += " ORDER BY " + qm + "\"id\" ASC";

  auto lease = conn->acquire();
  if (!lease) return std::move(lease).error();
  auto st = (*lease)->cached(sql);
  if (!st) return std::move(st).error();
  if (library_name) (*st)->bind_text(1, *library_name);
  entity::RowReader main_reader(main, **st, "A_");
  entity::RowReader lib_reader(libt, **st, "B_");

  const char* member = pous ? "pou" : "datatype";
  Json out = Json::array();
  auto& arr = out.get_ref<Json::array_t&>();
  // An index rather than a pointer, because `arr` may move its elements as it grows.
  std::unordered_map<std::int64_t, std::size_t> group;  // key -> element index, in first-seen order
  for (;;) {
    auto more = (*st)->step();
    if (!more) return std::move(more).error();
    if (!*more) break;
    auto row = main_reader.read(**st);
    if (!row) return std::move(row).error();
    auto library = lib_reader.read_optional(**st);
    // Read before `*row` is moved into the JSON below. Column 0 serves as the key and must not be
    // null, as the value is dereferenced.
    std::int64_t key = *row->integer(0);
    // With keys 4, 4, 9 the first row maps 4 to index 0, the second finds index 0 and adds only
    // its library, and the third maps 9 to index 1.
    auto [it, fresh] = group.try_emplace(key, arr.size());
    if (fresh) {
      Json element = Json::object();
      auto& o = element.get_ref<Json::object_t&>();
      // Members in ascending order: "datatype" < "libraries" < "pou".
      if (!pous) o.emplace_hint(o.end(), member, entity::to_json(std::move(*row)));
      o.emplace_hint(o.end(), "libraries", Json::array());
      if (pous) o.emplace_hint(o.end(), member, entity::to_json(std::move(*row)));
      query::push_counted(arr, std::move(element));
    }
    // A row without a library adds nothing, so its element keeps an empty `libraries` array.
    if (library)
      query::push_counted(arr[it->second]["libraries"].get_ref<Json::array_t&>(), entity::to_json(std::move(*library)));
  }
  return out;
}

Result<std::uint64_t> DatabaseService::count(const std::string& table_name, const std::optional<Json>& filters) const {
  ConnectionHandle conn = database_connection_.get_connection();
  struct Countable {
    const char* name;
    const entity::Table& (*table)();
    const char* key;
    int column;
  };
  // Each countable table has one filter key, compared for equality. `search_devices` tests
  // `device_type` for containment, so it can match more rows than are counted here.
  static const std::array<Countable, 5> kTables{{
      {"tamro_pou", &pou::table, "pou_type", pou::pou_type},
      {"tamro_library", &lib::table, "version", lib::version},
      {"tamro_device", &dev::table, "device_type", dev::device_type},
      {"tamro_datatypes", &dt::table, "data_type", dt::data_type},
      {"sys_software_release", &rel::table, "platform", rel::platform},
  }};
  const Countable* which = nullptr;
  for (const auto& c : kTables)
    if (table_name == c.name) which = &c;
  // Names are matched against the fixed list and the SQL uses the table's own name, so the
  // caller's text never enters the statement.
  if (!which) return Error("Unknown table: " + table_name);

  const entity::Table& t = which->table();
  std::string sql = "SELECT COUNT(*) FROM " + entity::quote_ident(t.name);
  // Points into `filters`, which outlives its use here. Filters that are not an object, lack the
  // key or hold a non-string leave it null, and the whole table is counted: a `pou_type` of 3
  // gives the same number as no filter.
  const std::string* value = nullptr;
  if (filters && filters->is_object()) {
    auto it = filters->find(which->key);
    if (it != filters->end() && it->is_string()) value = &it->get_ref<const std::string&>();
  }
  if (value)
    sql += " WHERE " + entity::quote_ident(t.name) + "." + entity::quote_ident(t.column_name(which->column)) + " = ?";
  auto lease = conn->acquire();
  if (!lease) return std::move(lease).error();
  auto st = (*lease)->cached(sql);
  if (!st) return std::move(st).error();
  if (value) (*st)->bind_text(1, *value);
  auto row = (*st)->step();
  if (!row) return std::move(row).error();
  // `COUNT(*)` yields one row even for an empty table, so no row at all is an error, not zero.
  if (!*row) return Error("count returned no row");
  return static_cast<std::uint64_t>((*st)->column_int(0));
}

}  // namespace vel::service
