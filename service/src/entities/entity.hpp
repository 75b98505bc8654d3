// The catalogue entities: one descriptor table per SQLite table drives the select list, row
// reading, the row's JSON form and the active record used for inserts and updates.
//
// A table's columns are declared once (name, value kind, nullability) in its module under
// entities/; everything else here works from that declaration.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "database/sqlite.hpp"
#include "entities/timestamp.hpp"

namespace vel::entity {

using Json = nlohmann::json;

// The value kinds of the catalogue's columns.
enum class Kind : std::uint8_t {
  I32,           // 32-bit signed integer
  I64,           // 64-bit signed integer
  Text,          // text (valid UTF-8)
  TimestampUtc,  // timestamp in UTC
  DateTime,      // date-time without zone
  Bytes,         // byte string
  Bool,          // boolean, stored as an integer
};

struct Column {
  std::string name;   // as declared, e.g. "created_at"
  std::string camel;  // lowerCamelCase form, e.g. "createdAt"
  Kind kind;
  bool nullable;
};

enum class RelationKind { BelongsTo, HasMany };
struct Relation {
  RelationKind kind;
  std::string from_table, from_column, to_table, to_column;
};

// One catalogue table.  The key is always the first column, "id".
struct Table {
  std::string name;
  std::vector<Column> columns;
  std::vector<Relation> relations;
  // Column indices in ascending byte order of their names: the order of JSON members.
  std::vector<int> json_order;
  // "\"t\".\"c0\", \"t\".\"c1\", ...": every column in column order, qualified by the table.
  std::string select_list;
  // "\"name\":" of each column in JSON member order, and the same text escaped as it stands inside
  // a JSON string: the member keys of a row's compact JSON text.
  std::vector<std::string> json_keys, escaped_json_keys;

  // The index of the column named exactly `column_name`, or -1.
  int find(std::string_view column_name) const;
  // A column from its declared name or its lowerCamelCase form (exact, case-sensitive).
  Result<int> parse_column(std::string_view text) const;
  std::string_view column_name(int i) const { return columns[static_cast<std::size_t>(i)].name; }
};

struct ColumnDecl {
  const char* name;
  Kind kind;
  bool nullable;
};
// Builds a table from its declaration and derives the JSON order, select list and member keys.
Table make_table(std::string name, std::initializer_list<ColumnDecl> columns, std::vector<Relation> relations = {});

using Bytes = std::vector<std::uint8_t>;
// One column value; monostate is SQL NULL (an absent optional field).
using Value = std::variant<std::monostate, std::int64_t, std::string, TimePoint, Bytes, bool>;

// A row record: one value per column, in column order.
struct Row {
  const Table* table = nullptr;
  std::vector<Value> values;

  const Value& operator[](int col) const { return values[static_cast<std::size_t>(col)]; }
  bool is_null(int col) const { return std::holds_alternative<std::monostate>((*this)[col]); }
  std::optional<std::int64_t> integer(int col) const;
  std::optional<std::string> text(int col) const;
  std::optional<Bytes> bytes(int col) const;
  std::optional<TimePoint> time(int col) const;
  std::optional<bool> boolean(int col) const;
};

// The JSON form of a value of `kind` (timestamps with "Z", date-times without zone, bytes as
// arrays of numbers, NULL as null).
Json value_to_json(Kind kind, Value&& v);
// The row's JSON object: every column a member, members in ascending byte order of their names.
Json to_json(Row&& row);
Json to_json(const Row& row);

// Reads rows of one table out of a statement's result columns named prefix + column name.
// The positions are looked up once per statement.
class RowReader {
 public:
  RowReader(const Table& table, const db::Statement& st, std::string_view prefix = {});
  // The row at the statement's current step, or a decode error naming the prefixed column.
  Result<Row> read(const db::Statement& st) const;
  // The same into `row`, reusing its storage (for loops over many rows).
  Status read_into(const db::Statement& st, Row& row) const;
  // The row, or nullopt when any column cannot be read (the right side of a left join).
  std::optional<Row> read_optional(const db::Statement& st) const;
  // The row's JSON object, as to_json(read(st)) makes it, without the row record in between;
  // the error, if any, is the one read(st) gives.
  Result<Json> read_json(const db::Statement& st) const;
  // Appends the compact JSON text of that object, byte for byte what dumping read_json(st) gives,
  // without building it; on an error nothing is appended and the error is the one read(st) gives.
  Status append_json(const db::Statement& st, std::string& out) const;
  // The same text as it stands escaped inside a JSON string (json::append_escaped of it), in one pass.
  Status append_json_escaped(const db::Statement& st, std::string& out) const;

 private:
  const Table* table_;
  std::string prefix_;
  std::vector<int> positions_;     // -1: no such result column
  std::vector<std::string> labels_;  // prefix + column name, for errors

  template <bool Escaped>
  Status append_text(const db::Statement& st, std::string& out) const;
};

// An active record: one slot per column, each not set, set (a new value) or unchanged (as loaded).
enum class SlotState : std::uint8_t { NotSet, Set, Unchanged };
struct Slot {
  SlotState state = SlotState::NotSet;
  Value value;  // monostate with Set: write NULL
};

class ActiveRecord {
 public:
  explicit ActiveRecord(const Table& table) : table_(&table), slots_(table.columns.size()) {}
  // Every slot unchanged with the row's value.
  static ActiveRecord from_row(Row row);

  const Table& table() const { return *table_; }
  // Sets a slot to a new value (monostate: NULL).
  ActiveRecord& set(int col, Value v);
  Slot get(int col) const { return slots_[static_cast<std::size_t>(col)]; }
  // Moves the value out and leaves the slot not set; nullopt when it was not set.
  std::optional<Value> take(int col);
  // The row record, or an error naming the first slot (in column order) that is not set.
  Result<Row> to_row() const;

  // INSERT of every slot that is set or unchanged, in column order.  An `id` that is not set is
  // left out so that SQLite assigns it.  Returns the key of the new row.
  Result<std::int64_t> insert(db::Connection& conn) const;
  Result<std::int64_t> insert(db::Pool& pool) const;
  // UPDATE of the slots that are set (not the unchanged ones), by the key in the `id` slot.
  // Nothing to write is not an error.  Returns the number of rows changed.
  Result<int> update(db::Connection& conn) const;
  Result<int> update(db::Pool& pool) const;

 private:
  const Table* table_;
  std::vector<Slot> slots_;
};

// Binds a value to a statement parameter in its stored form (times as RFC 3339 text with +00:00,
// or without zone for `Kind::DateTime`; booleans as 0 or 1).
void bind_value(db::Statement& st, int index, const Value& v, Kind kind);

// SQL identifier in double quotes (names are this program's own; quotes are doubled anyway).
std::string quote_ident(std::string_view name);

}  // namespace vel::entity
