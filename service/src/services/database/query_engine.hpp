// The engine that runs the lookups and searches of the query service.  Each operation is a row of
// a table (`lookups()` and `searches()` in database_service.cpp): which table, which arguments or filter keys, which condition each
// adds, and the rules for blank names, the default limit and empty filters.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "database/sqlite.hpp"
#include "entities/query.hpp"

namespace vel::service::query {

using Json = nlohmann::json;

// What a blank text argument (empty or only Unicode White_Space) does.
enum class BlankText : std::uint8_t {
  EndsEmpty,    // the call ends with an empty array, without a statement
  NoCondition,  // the argument adds nothing
  AsAnyText     // no test: a contains condition like any text
};

struct LookupSpec {
  const char* op;
  const entity::Table& (*table)();
  int id_column;                 // -1: the operation has no id argument
  std::vector<int> text_columns; // contains conditions, in argument order
  BlankText blank;
  bool limit_100_without_condition;
};

enum class KeyKind : std::uint8_t { Text, Integer, Boolean };

struct FilterKey {
  const char* key;
  KeyKind kind;
  entity::Op op;  // Equals or Contains
  int column;
  bool blank_ends_empty = false;  // "name" of search_pous
};

// When a filter object without a usable key yields an empty array.
enum class EmptyRule : std::uint8_t {
  None,                 // never: the statement runs
  KeyBesidesPaging,     // the object holds a key other than "limit" and "offset"
  NoKeys                // the object has no keys at all
};

struct SearchSpec {
  const char* op;
  const entity::Table& (*table)();
  std::vector<FilterKey> keys;
  bool offset;  // "offset" is read (all read "limit")
  EmptyRule empty_rule;
  const char* empty_message;  // logged at DEBUG when the empty rule applies
};

// The select of a lookup with its id and up to two texts, or nullopt when the call ends with an
// empty array without a statement.
std::optional<entity::Select> lookup_select(const LookupSpec& spec, std::optional<std::int64_t> id,
                                            const std::vector<const std::optional<std::string>*>& texts);
// The select of a search with its filter value, or nullopt as above.
std::optional<entity::Select> search_select(const SearchSpec& spec, const Json& filters);

// Runs a select and returns its rows as a JSON array of row objects (nullopt: an empty array).
Result<Json> run_select(db::Pool& pool, const std::optional<entity::Select>& sel);
// The same array's compact JSON text (byte for byte its dump) as it stands escaped inside a JSON
// string, written straight from the statement in one pass.
Result<std::string> run_select_escaped(db::Pool& pool, const std::optional<entity::Select>& sel);

// Appends `value` to `rows`, what it holds and the array's growth counted under the task's memory
// meter before they are taken (base/memory_meter.hpp).
void push_counted(Json::array_t& rows, Json&& value);

// A JSON integer (no fraction or exponent) as a signed 64-bit value; above the range saturates.
std::optional<std::int64_t> json_integer(const Json& v);
// A JSON integer that is not negative, saturated to the signed 64-bit range for binding.
std::optional<std::int64_t> json_count(const Json& v);

}  // namespace vel::service::query
