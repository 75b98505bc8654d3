/*
 * Answers the database service's operations from small fixed tables of JSON rows, without a real
 * database. A typical call builds its table afresh, removes the rows that do not match and returns
 * the rest as a JSON array, so no call can change what a later one sees. The get operations mostly
 * share one lookup helper, while the searches read optional keys from a filter object. The joined
 * queries and the record counts are fixed answers written out separately, so a change to a table
 * must be carried over to them by hand.
 */
#include "services/mock_database/mock_service.hpp"

#include <limits>

#include "base/text.hpp"
#include "services/database/query_engine.hpp"
#include "services/database/version.hpp"

namespace vel::service {
namespace {

using Rows = std::vector<Json>;

// Returns the rows by value because the filters erase from them in place. The two devices belong
// to different libraries, 1 and 2, so a library filter can tell them apart.
Rows devices() {
  return {Json{{"id", 1}, {"name", "TestDevice1"}, {"device_type", "PLC"}, {"manufacturer", "TestManufacturer"}, {"library_id", 1}},
          Json{{"id", 2}, {"name", "TestDevice2"}, {"device_type", "HMI"}, {"manufacturer", "TestManufacturer"}, {"library_id", 2}}};
}
Rows libraries() {
  return {Json{{"id", 1}, {"name", "StandardLibrary"}, {"version", "1.0.0"}, {"description", "Standard library for testing"}},
          Json{{"id", 2}, {"name", "TestLibrary"}, {"version", "2.0.0"}, {"description", "Test library for unit testing"}}};
}
Rows pous() {
  return {Json{{"id", 1}, {"name", "TestFunction"}, {"pou_type", "FUNCTION"}, {"library_id", 1},
               {"description", "Test function for unit testing"}},
          Json{{"id", 2}, {"name", "TestFunctionBlock"}, {"pou_type", "FUNCTION_BLOCK"}, {"library_id", 1},
               {"description", "Test function block for unit testing"}}};
}
Rows datatypes() {
  return {Json{{"id", 1}, {"name", "INT"}, {"data_type", "INTEGER"}, {"size", 16}, {"library_id", 1}},
          Json{{"id", 2}, {"name", "REAL"}, {"data_type", "FLOAT"}, {"size", 32}, {"library_id", 1}}};
}
Rows releases() {
  return {Json{{"id", 1}, {"name", "TAMRO IDE"}, {"version", "1.0.0"}, {"platform", "Windows"}, {"is_stable", true}},
          Json{{"id", 2}, {"name", "TAMRO Runtime"}, {"version", "1.0.1"}, {"platform", "Linux"}, {"is_stable", false}}};
}
Rows templates() {
  return {Json{{"id", 1}, {"name", "BasicTemplate"}, {"category", "Basic"}, {"description", "Basic project template"}}};
}
Rows widgets() {
  return {Json{{"id", 1}, {"name", "Button"}, {"widget_name", "BasicButton"}, {"description", "Basic button widget"}}};
}
Rows styles() {
  return {Json{{"id", 1}, {"name", "DefaultStyle"}, {"widget_name", "Button"}, {"css_properties", "color: blue;"}}};
}
Rows users() {
  return {Json{{"id", 1}, {"name", "testuser"}, {"email", "testuser@example.com"}, {"role", "admin"}}};
}
Json library_one() { return Json{{"id", 1}, {"name", "StandardLibrary"}, {"version", "1.0.0"}}; }

// A JSON integer within the signed 64-bit range (no fraction or exponent); larger ones pass over.
std::optional<std::int64_t> signed_integer(const Json& v) {
  // The unsigned case comes first because `is_number_integer` is true for unsigned numbers too.
  // Without the range check, 9223372036854775808, one above the signed maximum, would turn
  // negative in the conversion.
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return std::nullopt;
}
// A JSON integer that is not negative.
std::optional<std::uint64_t> count_value(const Json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  // A number stored as signed is accepted when it is zero or more, so 5 counts whichever way it is
  // stored, while -1 gives no value and is treated like a missing key.
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
  return std::nullopt;
}

// Removes the rows for which `pred` is false; the others keep their order, which offset and limit
// rely on.
template <class Pred>
void keep(Rows& rows, Pred pred) {
  std::erase_if(rows, [&](const Json& r) { return !pred(r); });
}
// A row that lacks the member, or holds something other than a signed 64-bit integer there, is
// dropped rather than treated as an error.
void int_eq(Rows& rows, const char* member, std::int64_t v) {
  keep(rows, [&](const Json& r) {
    auto it = r.find(member);
    if (it == r.end()) return false;
    auto i = signed_integer(*it);
    return i && *i == v;
  });
}
// Compares the whole string, case included, so "plc" does not match "PLC".
void text_eq(Rows& rows, const char* member, const std::string& v) {
  keep(rows, [&](const Json& r) {
    auto it = r.find(member);
    return it != r.end() && it->is_string() && it->get_ref<const std::string&>() == v;
  });
}
// Matches a case-sensitive substring. Among the libraries, "Test" keeps only "TestLibrary", while
// an empty `v` keeps every row whose member is a string.
void text_contains(Rows& rows, const char* member, const std::string& v) {
  keep(rows, [&](const Json& r) {
    auto it = r.find(member);
    return it != r.end() && it->is_string() && it->get_ref<const std::string&>().find(v) != std::string::npos;
  });
}
void bool_eq(Rows& rows, const char* member, bool v) {
  keep(rows, [&](const Json& r) {
    auto it = r.find(member);
    return it != r.end() && it->is_boolean() && it->get<bool>() == v;
  });
}

Json array(Rows rows) { return Json(std::move(rows)); }

// Filter lookups on an object filter value; a key of the wrong kind counts as absent.
const std::string* text_key(const Json& f, const char* key) {
  // The returned pointer refers to the string inside `f`, so it is valid only while `f` lives and
  // that entry is unchanged.
  if (!f.is_object()) return nullptr;
  auto it = f.find(key);
  return it != f.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}
std::optional<std::int64_t> int_key(const Json& f, const char* key) {
  if (!f.is_object()) return std::nullopt;
  auto it = f.find(key);
  // A value of the wrong kind or out of range looks the same as a missing key, so callers skip
  // that condition instead of failing.
  return it != f.end() ? signed_integer(*it) : std::nullopt;
}
std::optional<std::uint64_t> count_key(const Json& f, const char* key) {
  if (!f.is_object()) return std::nullopt;
  auto it = f.find(key);
  return it != f.end() ? count_value(*it) : std::nullopt;
}
std::optional<bool> bool_key(const Json& f, const char* key) {
  if (!f.is_object()) return std::nullopt;
  auto it = f.find(key);
  return it != f.end() && it->is_boolean() ? std::optional<bool>(it->get<bool>()) : std::nullopt;
}

void apply_limit(Rows& rows, const Json& f) {
  // The size comparison matters because `resize` would otherwise pad a short table with null rows.
  // A limit of 0 empties the result, and one at or above the row count changes nothing.
  if (auto l = count_key(f, "limit"); l && *l < rows.size()) rows.resize(static_cast<std::size_t>(*l));
}
// "offset" then "limit"; false when the offset leaves no row.
bool apply_offset_limit(Rows& rows, const Json& f) {
  if (auto o = count_key(f, "offset")) {
    // Also keeps the iterator arithmetic below in range, since past this point the offset is
    // smaller than the row count. With two rows, offset 2 returns false and offset 1 leaves the
    // second row.
    if (rows.size() <= *o) return false;
    rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(*o));
  }
  // The limit must follow the offset: on two rows, offset 1 with limit 1 gives the second row,
  // whereas limiting first would leave nothing to skip to.
  apply_limit(rows, f);
  return true;
}

// The get operations: id equality on `id_member`, then name containment; `blank_empty` makes a
// blank name give an empty array.
Json lookup(Rows rows, const char* id_member, OptId id, const char* text_member, const OptText& text,
            bool blank_empty) {
  // Both conditions must hold when both are given, and with neither the whole table is returned.
  if (id) int_eq(rows, id_member, *id);
  if (text) {
    // Without `blank_empty` a blank text is searched for literally: an empty string matches each
    // row with that text member, and a single space only those containing a space.
    if (blank_empty && text::only_white_space(*text)) return Json::array();
    text_contains(rows, text_member, *text);
  }
  return array(std::move(rows));
}

}  // namespace

// Fails on each call, so code that needs a raw connection cannot run against this service.
rt::Task<Result<ConnectionHandle>> MockDatabaseService::get_connection() {
  co_return Error("Mock service does not provide real connections");
}
rt::Task<Result<Json>> MockDatabaseService::get_db_version() { co_return db_version_object(); }

// A blank name gives an empty array here and in `get_library`; the other operations that use
// `lookup` pass false. Id 1 with name "Block" also gives an empty array, because row 1 is
// "TestFunction".
rt::Task<Result<Json>> MockDatabaseService::get_pou(OptId pou_id, OptText name) {
  co_return lookup(pous(), "id", pou_id, "name", name, true);
}
rt::Task<Result<Json>> MockDatabaseService::get_library(OptId library_id, OptText name) {
  co_return lookup(libraries(), "id", library_id, "name", name, true);
}
rt::Task<Result<Json>> MockDatabaseService::get_device(OptId device_id, OptText name) {
  co_return lookup(devices(), "id", device_id, "name", name, false);
}
// Selects devices by the library they belong to, not by their own id: 2 gives "TestDevice2". No
// text is passed, so the text member named here is never read.
rt::Task<Result<Json>> MockDatabaseService::get_device_library(OptId library_id) {
  co_return lookup(devices(), "library_id", library_id, "name", std::nullopt, false);
}
// The id is that of the library, and the text is matched within `data_type`, not the name: "INT"
// finds the row whose type is "INTEGER".
rt::Task<Result<Json>> MockDatabaseService::get_datatypes(OptId library_id, OptText data_type) {
  co_return lookup(datatypes(), "library_id", library_id, "data_type", data_type, false);
}
// Does not use `lookup`, since both conditions are text containment and there is no id. Version
// "1.0" keeps both releases, "1.0.1" only the second.
rt::Task<Result<Json>> MockDatabaseService::get_software_releases(OptText name, OptText version) {
  Rows rows = releases();
  if (name) text_contains(rows, "name", *name);
  if (version) text_contains(rows, "version", *version);
  co_return array(std::move(rows));
}
rt::Task<Result<Json>> MockDatabaseService::get_project_templates(OptId template_id, OptText name) {
  co_return lookup(templates(), "id", template_id, "name", name, false);
}
rt::Task<Result<Json>> MockDatabaseService::get_hmi_widgets(OptId widget_id, OptText name) {
  co_return lookup(widgets(), "id", widget_id, "name", name, false);
}
rt::Task<Result<Json>> MockDatabaseService::get_hmi_styles(OptId style_id, OptText name) {
  co_return lookup(styles(), "id", style_id, "name", name, false);
}
rt::Task<Result<Json>> MockDatabaseService::get_users(OptId user_id, OptText name) {
  co_return lookup(users(), "id", user_id, "name", name, false);
}

rt::Task<Result<Json>> MockDatabaseService::search_pous(Json filters) {
  Rows rows = pous();
  // Records whether a selecting key was usable. Offset and limit do not count as such, which
  // decides the result of the last check below.
  bool applied = false;
  if (auto t = text_key(filters, "pou_type")) {
    text_eq(rows, "pou_type", *t);
    applied = true;
  }
  if (auto i = int_key(filters, "library_id")) {
    int_eq(rows, "library_id", *i);
    applied = true;
  }
  if (auto n = text_key(filters, "name")) {
    // Returns before the name is searched, since an empty name would otherwise match every row.
    if (text::only_white_space(*n)) co_return Json::array();
    text_contains(rows, "name", *n);
    applied = true;
  }
  if (!apply_offset_limit(rows, filters)) co_return Json::array();
  // A non-empty filter without a usable selecting key gives no rows: {"limit": 1} and
  // {"library_id": "1"} both return an empty array. An empty object, or a value that is not an
  // object, returns the whole table.
  if (!applied && filters.is_object() && !filters.empty()) co_return Json::array();
  co_return array(std::move(rows));
}

// Follows the same rule as `search_pous`, with "version" as the only selecting key and an exact
// match. {"version": "2.0.0", "limit": 5} gives "TestLibrary", while {"name": "TestLibrary"} gives
// an empty array.
rt::Task<Result<Json>> MockDatabaseService::search_libraries(Json filters) {
  Rows rows = libraries();
  bool applied = false;
  if (auto v = text_key(filters, "version")) {
    text_eq(rows, "version", *v);
    applied = true;
  }
  if (!apply_offset_limit(rows, filters)) co_return Json::array();
  if (!applied && filters.is_object() && !filters.empty()) co_return Json::array();
  co_return array(std::move(rows));
}

// Unlike the two searches above, a filter without usable keys leaves the table whole, and "offset"
// is not read. {"limit": 1} therefore returns the first device.
rt::Task<Result<Json>> MockDatabaseService::search_devices(Json filters) {
  Rows rows = devices();
  if (auto t = text_key(filters, "device_type")) text_eq(rows, "device_type", *t);
  if (auto m = text_key(filters, "manufacturer")) text_eq(rows, "manufacturer", *m);
  apply_limit(rows, filters);
  co_return array(std::move(rows));
}

// The name must match exactly here, not by containment as in `search_pous`. Size 16 keeps "INT"
// and size 32 keeps "REAL".
rt::Task<Result<Json>> MockDatabaseService::search_datatypes(Json filters) {
  Rows rows = datatypes();
  if (auto n = text_key(filters, "name")) text_eq(rows, "name", *n);
  if (auto s = int_key(filters, "size")) int_eq(rows, "size", *s);
  apply_limit(rows, filters);
  co_return array(std::move(rows));
}

// The conditions combine: platform "Linux" with `is_stable` true gives an empty array, because the
// Linux row is marked unstable. A text "true" is not a boolean and leaves that condition out.
rt::Task<Result<Json>> MockDatabaseService::search_software_releases(Json filters) {
  Rows rows = releases();
  if (auto p = text_key(filters, "platform")) text_eq(rows, "platform", *p);
  if (auto b = bool_key(filters, "is_stable")) bool_eq(rows, "is_stable", *b);
  apply_limit(rows, filters);
  co_return array(std::move(rows));
}

// These four searches ignore their filter altogether, limit included, and return the full table.
rt::Task<Result<Json>> MockDatabaseService::search_project_templates(Json) { co_return array(templates()); }
rt::Task<Result<Json>> MockDatabaseService::search_hmi_widgets(Json) { co_return array(widgets()); }
rt::Task<Result<Json>> MockDatabaseService::search_hmi_styles(Json) { co_return array(styles()); }
rt::Task<Result<Json>> MockDatabaseService::search_users(Json) { co_return array(users()); }

// The argument is ignored, so the answer is the same single pair of a row and its libraries
// whatever is asked. The row is a shorter copy of the first one in `pous()`, without its
// description.
rt::Task<Result<Json>> MockDatabaseService::query_library_pou(OptText) {
  Json pou{{"id", 1}, {"name", "TestFunction"}, {"pou_type", "FUNCTION"}, {"library_id", 1}};
  co_return Json::array({Json{{"pou", std::move(pou)}, {"libraries", Json::array({library_one()})}}});
}

// Has the same shape as `query_library_pou`, under the key "datatype"; this copy of the "INT" row
// leaves out its size.
rt::Task<Result<Json>> MockDatabaseService::query_library_datatypes(OptText) {
  Json dt{{"id", 1}, {"name", "INT"}, {"data_type", "INTEGER"}, {"library_id", 1}};
  co_return Json::array({Json{{"datatype", std::move(dt)}, {"libraries", Json::array({library_one()})}}});
}

rt::Task<Result<std::uint64_t>> MockDatabaseService::count_records(std::string table_name,
                                                                   std::optional<Json> filters) {
  if (table_name == "tamro_pou") {
    // The pointer refers into `filters`, which lives in this coroutine's frame until it returns.
    // Missing filters and a `pou_type` that is not text both lead to the full count of 2.
    const std::string* t = filters ? text_key(*filters, "pou_type") : nullptr;
    if (!t) co_return std::uint64_t{2};
    // The table holds one row of each type, so either known type counts 1 and any other text
    // counts 0. The numbers are not computed from `pous()` and must be changed along with it.
    co_return std::uint64_t{*t == "FUNCTION" || *t == "FUNCTION_BLOCK" ? 1u : 0u};
  }
  // Filters have no effect on the counts of these tables.
  if (table_name == "tamro_library" || table_name == "tamro_device" || table_name == "tamro_datatypes" ||
      table_name == "sys_software_release")
    co_return std::uint64_t{2};
  // An unlisted table name is an error rather than a count of 0, so a caller can tell it from an
  // empty result.
  co_return Error("Unknown table: " + table_name);
}

}  // namespace vel::service
