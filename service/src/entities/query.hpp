// SELECT statements over one entity table: conditions joined by AND, an optional LIMIT and OFFSET,
// values always bound as parameters.
#pragma once

#include <optional>
#include <vector>

#include "entities/entity.hpp"

namespace vel::entity {

enum class Op : std::uint8_t {
  Equals,       // column = value
  Contains,     // column LIKE '%' || value || '%'; nothing escaped, so % and _ act as wildcards
  IsNotNull,    // column IS NOT NULL (no value)
  EqualsOrNull  // (column = value OR column IS NULL)
};

struct Condition {
  int column;
  Op op;
  Value value;  // for Contains: the text, without the percent signs
};

struct Select {
  const Table* table = nullptr;
  std::vector<Condition> where;
  std::optional<std::int64_t> limit;
  std::optional<std::int64_t> offset;

  explicit Select(const Table& t) : table(&t) {}
  Select& add(int column, Op op, Value v = {}) {
    where.push_back(Condition{column, op, std::move(v)});
    return *this;
  }
  // The SQL text: SELECT of every column in column order, the conditions, LIMIT and OFFSET as
  // parameters.  Depends only on the shape of the select, so it can be cached per connection.
  std::string sql() const;
  // Binds the condition values, then the limit and the offset.
  void bind(db::Statement& st) const;
};

// Runs the select on `conn` and reads every row; the first row that cannot be read fails it all.
Result<std::vector<Row>> fetch_all(db::Connection& conn, const Select& sel);
// At most one row (LIMIT 1, no ordering).
Result<std::optional<Row>> fetch_one(db::Connection& conn, Select sel);
Result<std::optional<Row>> fetch_one(db::Pool& pool, Select sel);

}  // namespace vel::entity
