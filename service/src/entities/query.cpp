/*
 * Turns a Select into SQLite text and runs it, giving back entity rows. Text and values are
 * produced separately: sql() writes placeholders and bind() fills them, so both must walk the
 * conditions in the same order. fetch_all prepares, binds, steps and reads every row, and both
 * fetch_one forms end up in it with a limit of 1.
 */
#include "entities/query.hpp"

namespace vel::entity {

std::string Select::sql() const {
  std::string s = "SELECT " + table->select_list + " FROM " + quote_ident(table->name);
  std::string qt = quote_ident(table->name) + ".";
  for (std::size_t i = 0; i < where.size(); ++i) {
    s += i == 0 ? " WHERE " : " AND ";
    std::string col = qt + quote_ident(table->column_name(where[i].column));
    switch (where[i].op) {
      case Op::Equals: s += col + " = ?"; break;
      // The pattern is put together in SQL: a bound pattern would make SQLite prepare the
      // statement again at each new binding, as it might use it to pick an index.
      case Op::Contains: s += col + " LIKE '%' || ? || '%'"; break;
      case Op::IsNotNull: s += col + " IS NOT NULL"; break;
      // The parentheses matter because AND binds tighter than OR: without them a NULL here would
      // let a row past the other conditions.
      case Op::EqualsOrNull: s += "(" + col + " = ? OR " + col + " IS NULL)"; break;
    }
  }
  if (limit) s += " LIMIT ?";
  // SQLite accepts OFFSET only after a LIMIT, and a negative limit means no bound.
  if (offset) s += limit ? " OFFSET ?" : " LIMIT -1 OFFSET ?";
  return s;
}

void Select::bind(db::Statement& st) const {
  // Parameters count from 1, and IsNotNull takes none. Equals, IsNotNull, Contains and a limit
  // thus bind as 1, nothing, 2 and 3.
  int k = 1;
  for (const auto& c : where) {
    Kind kind = table->columns[static_cast<std::size_t>(c.column)].kind;
    switch (c.op) {
      case Op::IsNotNull: break;
      case Op::Contains: {
        const auto* text = std::get_if<std::string>(&c.value);
        st.bind_text(k++, text ? std::string_view(*text) : std::string_view());
        break;
      }
      default: bind_value(st, k++, c.value, kind); break;
    }
  }
  if (limit) st.bind_int(k++, *limit);
  if (offset) st.bind_int(k++, *offset);
}

Result<std::vector<Row>> fetch_all(db::Connection& conn, const Select& sel) {
  auto st = conn.cached(sel.sql());
  if (!st) return std::move(st).error();
  sel.bind(**st);
  RowReader reader(*sel.table, **st);
  std::vector<Row> rows;
  for (;;) {
    auto more = (*st)->step();
    if (!more) return std::move(more).error();
    if (!*more) break;
    auto row = reader.read(**st);
    if (!row) return std::move(row).error();
    rows.push_back(std::move(*row));
  }
  return rows;
}

Result<std::optional<Row>> fetch_one(db::Connection& conn, Select sel) {
  // Replaces any limit the caller set; sel is a by-value copy, so the caller's select stays
  // unchanged.
  sel.limit = 1;
  auto rows = fetch_all(conn, sel);
  if (!rows) return std::move(rows).error();
  if (rows->empty()) return std::optional<Row>{};
  return std::optional<Row>(std::move(rows->front()));
}

Result<std::optional<Row>> fetch_one(db::Pool& pool, Select sel) {
  auto lease = pool.acquire();
  if (!lease) return std::move(lease).error();
  return fetch_one(**lease, std::move(sel));
}

}  // namespace vel::entity
