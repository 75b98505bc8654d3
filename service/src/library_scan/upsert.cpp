#include "library_scan/upsert.hpp"

#include <utility>
#include <vector>

#include "database/sqlite.hpp"
#include "database/write_behind.hpp"
#include "entities/entity.hpp"
#include "entities/tamro_hmi_widgets.hpp"
#include "entities/tamro_library.hpp"
#include "entities/timestamp.hpp"
#include "library_scan/read_ahead.hpp"

namespace vel::service::library_scan {
namespace {

namespace lib_t = entity::tamro_library;
namespace widget_t = entity::tamro_hmi_widgets;

// The row of `table` whose id is `id`, read as a whole; nullopt when there is none.
Result<std::optional<entity::Row>> select_by_id(db::Connection& conn, const entity::Table& table, std::int64_t id) {
  const std::string sql = "SELECT " + table.select_list + " FROM " + entity::quote_ident(table.name) + " WHERE " +
                          entity::quote_ident(table.name) + "." + entity::quote_ident(table.column_name(0)) + " = ?";
  auto st = conn.cached(sql);
  if (!st) return std::move(st).error();
  (*st)->bind_int(1, id);
  auto more = (*st)->step();
  if (!more) return std::move(more).error();
  if (!*more) return std::optional<entity::Row>{};
  entity::RowReader reader(table, **st);
  auto row = reader.read(**st);
  if (!row) return std::move(row).error();
  return std::optional<entity::Row>(std::move(*row));
}

// At most one row of `table` whose key columns hold `key` (equal texts, or NULL where the key has
// none): with several, the first by id.  The row is read as a whole.
Result<std::optional<entity::Row>> select_by_key(CatalogueSession& session, const entity::Table& table,
                                                 const std::vector<int>& columns, const CatalogueSession::Key& key) {
  auto id = session.find(table, columns, key);
  if (!id) return std::move(id).error();
  if (!*id) return std::optional<entity::Row>{};
  auto conn = session.connection();
  if (!conn) return std::move(conn).error();
  return select_by_id(**conn, table, **id);
}

entity::Value text_or_null(const std::optional<std::string>& s) {
  if (s) return *s;
  return std::monostate{};
}

std::optional<std::string> unless_empty(const std::string& s) {
  if (s.empty()) return std::nullopt;
  return s;
}

// A key as one text that no other key gives: each value is a mark (absent or text), then for a
// text its length and its bytes.
template <typename Values>
std::string flat_key(const Values& values) {
  std::string out;
  for (const auto& v : values) {
    if (!v) {
      out += '\0';
      continue;
    }
    const std::size_t n = v->size();
    out += '\1';
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
    out.append(v->data(), n);
  }
  return out;
}

}  // namespace

CatalogueSession::~CatalogueSession() {
  if (in_transaction_ && lease_) (void)(*lease_)->exec("COMMIT");
  if (lease_) (void)db::set_write_behind((*lease_)->raw(), false);
}

Result<db::Connection*> CatalogueSession::connection() {
  if (!lease_) {
    auto lease = pool_.acquire();
    if (!lease) return std::move(lease).error();
    lease_.emplace(std::move(*lease));
    // Without a transaction every statement is still written, only more slowly.
    in_transaction_ = (*lease_)->exec("BEGIN").ok();
    // The pages SQLite writes during the walk go to the file on a thread of their own; without
    // one they are written in place.
    if (in_transaction_) (void)db::set_write_behind((*lease_)->raw(), true);
  }
  return &**lease_;
}

Status CatalogueSession::commit() {
  if (!in_transaction_ || !lease_) return ok();
  in_transaction_ = false;
  struct Settled {  // the connection goes back to writing in place, whatever the outcome
    sqlite3* db;
    ~Settled() { (void)db::set_write_behind(db, false); }
  } settled{(*lease_)->raw()};
  // SQLite ends a transaction by itself after some errors (a full disk, say): nothing to commit.
  if (sqlite3_get_autocommit((*lease_)->raw())) return ok();
  Status s = (*lease_)->exec("COMMIT");
  if (!s) (void)(*lease_)->exec("ROLLBACK");
  return s;
}

Result<std::optional<std::int64_t>> CatalogueSession::find(const entity::Table& table, const std::vector<int>& columns,
                                                           const Key& key) {
  auto conn = connection();
  if (!conn) return std::move(conn).error();
  // Outside the walk's own transaction (it could not begin, or the database ended it after an
  // error) other writers may change the table and rows this session inserted may be gone: the
  // keys are then read anew for each lookup.
  if (!in_transaction_ || sqlite3_get_autocommit((*conn)->raw())) keys_.clear();
  auto known = keys_.find(table.name);
  if (known == keys_.end()) {
    const std::string id = entity::quote_ident(table.column_name(0));
    std::string sql = "SELECT " + id;
    for (int c : columns) sql += ", " + entity::quote_ident(table.column_name(c));
    sql += " FROM " + entity::quote_ident(table.name) + " ORDER BY " + id;
    auto st = (*conn)->prepare(sql);
    if (!st) return std::move(st).error();
    std::unordered_map<std::string, std::int64_t> index;
    std::vector<std::optional<std::string_view>> k;
    for (;;) {
      auto more = st->step();
      if (!more) return std::move(more).error();
      if (!*more) break;
      k.clear();
      bool comparable = true;
      for (int i = 1; i <= static_cast<int>(columns.size()) && comparable; ++i) {
        if (st->column_type(i) == SQLITE_NULL)
          k.emplace_back();
        else if (st->column_type(i) == SQLITE_TEXT)
          k.emplace_back(st->column_text(i));
        else
          comparable = false;  // a number or bytes: `= ?` with a text never matches it
      }
      if (comparable) index.emplace(flat_key(k), st->column_int(0));
    }
    known = keys_.emplace(table.name, std::move(index)).first;
  }
  auto row = known->second.find(flat_key(key));
  if (row == known->second.end()) return std::optional<std::int64_t>{};
  return std::optional<std::int64_t>(row->second);
}

void CatalogueSession::remember(const entity::Table& table, const Key& key, std::int64_t id) {
  auto known = keys_.find(table.name);
  if (known != keys_.end()) known->second.emplace(flat_key(key), id);
}

rt::Task<Status> upsert_library_record(CatalogueSession& connection, const ScannedLibrary& library) {
  log::ScopedSpan span(log::Level::Info, k_target, "upsert_library_record");
  const auto& table = lib_t::table();
  const std::vector<int> columns{lib_t::name, lib_t::version};
  const CatalogueSession::Key key{library.name, library.version};
  auto found = select_by_key(connection, table, columns, key);
  if (!found) co_return std::move(found).error().context("查询 tamro_library 失败");

  const entity::TimePoint now = entity::now_utc();
  const std::string dll = display_path(library.path);
  if (*found) {
    auto record = entity::ActiveRecord::from_row(std::move(**found));
    record.set(lib_t::description, text_or_null(library.description));
    record.set(lib_t::dll, dll);
    record.set(lib_t::updated_at, now);
    auto conn = connection.connection();
    auto r = conn ? record.update(**conn) : Result<int>(std::move(conn).error());
    if (!r) co_return std::move(r).error().context("更新 tamro_library 失败");
  } else {
    entity::ActiveRecord record(table);
    record.set(lib_t::name, library.name);
    record.set(lib_t::version, text_or_null(library.version));
    record.set(lib_t::description, text_or_null(library.description));
    record.set(lib_t::dll, dll);
    record.set(lib_t::created_at, now);
    record.set(lib_t::updated_at, now);
    auto conn = connection.connection();
    auto r = conn ? record.insert(**conn) : Result<std::int64_t>(std::move(conn).error());
    if (!r) co_return std::move(r).error().context("插入 tamro_library 失败");
    connection.remember(table, key, *r);
  }
  co_return ok();
}

rt::Task<Status> upsert_hmi_exports(CatalogueSession& connection, const ScannedLibrary& library,
                                    NextExport next_export) {
  log::ScopedSpan span(log::Level::Info, k_target, "upsert_hmi_exports");
  for (const auto& item : library.manifest.widgets) {
    if (!types::is_hmi_document(item.typ)) continue;
    log::ScopedSpan item_span(log::Level::Info, k_target, "upsert_hmi_widget_record",
                              {log::Field("pb_def_path", log::Value(hmi_export_entry(item)))});
    auto bytes = next_export();
    if (!bytes) co_return std::move(bytes).error();
    Status s = co_await upsert_hmi_widget_record(connection, item, std::move(*bytes));
    if (!s) co_return s;
  }
  co_return ok();
}

rt::Task<Status> upsert_hmi_widget_record(CatalogueSession& connection, const types::TamroPrjItem& item,
                                          Bytes bytes) {
  const std::size_t size = bytes.size();
  const auto& table = widget_t::table();
  const std::optional<std::string> widget_name = unless_empty(item.name);
  const std::optional<std::string> description = unless_empty(item.description);
  const std::vector<int> columns{widget_t::name, widget_t::widget_name};
  const CatalogueSession::Key key{item.label, widget_name};
  auto found = select_by_key(connection, table, columns, key);
  if (!found) co_return std::move(found).error().context("查询 tamro_hmi_widgets 失败");

  if (*found) {
    auto record = entity::ActiveRecord::from_row(std::move(**found));
    record.set(widget_t::description, text_or_null(description));
    record.set(widget_t::img_id, std::monostate{});
    record.set(widget_t::pb_def, std::move(bytes));
    auto conn = connection.connection();
    auto r = conn ? record.update(**conn) : Result<int>(std::move(conn).error());
    if (!r) co_return std::move(r).error().context("更新 tamro_hmi_widgets 失败");
  } else {
    entity::ActiveRecord record(table);
    record.set(widget_t::name, item.label);
    record.set(widget_t::widget_name, text_or_null(widget_name));
    record.set(widget_t::description, text_or_null(description));
    record.set(widget_t::img_id, std::monostate{});
    record.set(widget_t::pb_def, std::move(bytes));
    auto conn = connection.connection();
    auto r = conn ? record.insert(**conn) : Result<std::int64_t>(std::move(conn).error());
    if (!r) co_return std::move(r).error().context("插入 tamro_hmi_widgets 失败");
    connection.remember(table, key, *r);
  }
  connection.wrote(size);
  co_return ok();
}

}  // namespace vel::service::library_scan
