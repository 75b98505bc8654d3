#include "library_scan/upsert.hpp"

#include <utility>
#include <vector>

#include "database/sqlite.hpp"
#include "entities/entity.hpp"
#include "entities/tamro_hmi_widgets.hpp"
#include "entities/tamro_library.hpp"
#include "entities/timestamp.hpp"

namespace vel::service::library_scan {
namespace {

namespace lib_t = entity::tamro_library;
namespace widget_t = entity::tamro_hmi_widgets;

// One key column: equal to a text, or NULL when the text is absent.
struct KeyColumn {
  int column;
  std::optional<std::string> value;
};

// At most one row of `table` whose key columns match (`= ?` or `IS NULL`), LIMIT 1, no ordering:
// with several matching rows the first the database returns.  The row is read as a whole.
Result<std::optional<entity::Row>> select_by_key(CatalogueSession& session, const entity::Table& table,
                                                 const std::vector<KeyColumn>& key) {
  std::string sql = "SELECT " + table.select_list + " FROM " + entity::quote_ident(table.name);
  std::string qualified = entity::quote_ident(table.name) + ".";
  for (std::size_t i = 0; i < key.size(); ++i) {
    sql += i == 0 ? " WHERE " : " AND ";
    sql += qualified + entity::quote_ident(table.column_name(key[i].column));
    sql += key[i].value ? " = ?" : " IS NULL";
  }
  sql += " LIMIT 1";

  auto conn = session.connection();
  if (!conn) return std::move(conn).error();
  auto st = (*conn)->cached(sql);
  if (!st) return std::move(st).error();
  int k = 1;
  for (const auto& c : key)
    if (c.value) (*st)->bind_text(k++, *c.value);
  auto more = (*st)->step();
  if (!more) return std::move(more).error();
  if (!*more) return std::optional<entity::Row>{};
  entity::RowReader reader(table, **st);
  auto row = reader.read(**st);
  if (!row) return std::move(row).error();
  return std::optional<entity::Row>(std::move(*row));
}

entity::Value text_or_null(const std::optional<std::string>& s) {
  if (s) return *s;
  return std::monostate{};
}

std::optional<std::string> unless_empty(const std::string& s) {
  if (s.empty()) return std::nullopt;
  return s;
}

}  // namespace

CatalogueSession::~CatalogueSession() {
  if (in_transaction_ && lease_) (void)(*lease_)->exec("COMMIT");
}

Result<db::Connection*> CatalogueSession::connection() {
  if (!lease_) {
    auto lease = pool_.acquire();
    if (!lease) return std::move(lease).error();
    lease_.emplace(std::move(*lease));
    // Without a transaction every statement is still written, only more slowly.
    in_transaction_ = (*lease_)->exec("BEGIN").ok();
  }
  return &**lease_;
}

Status CatalogueSession::commit() {
  if (!in_transaction_ || !lease_) return ok();
  in_transaction_ = false;
  // SQLite ends a transaction by itself after some errors (a full disk, say): nothing to commit.
  if (sqlite3_get_autocommit((*lease_)->raw())) return ok();
  Status s = (*lease_)->exec("COMMIT");
  if (!s) (void)(*lease_)->exec("ROLLBACK");
  return s;
}

rt::Task<Status> upsert_library_record(CatalogueSession& connection, const ScannedLibrary& library) {
  log::ScopedSpan span(log::Level::Info, k_target, "upsert_library_record");
  const auto& table = lib_t::table();
  auto found = select_by_key(connection, table, {{lib_t::name, library.name}, {lib_t::version, library.version}});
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
  }
  co_return ok();
}

rt::Task<Status> upsert_hmi_exports(CatalogueSession& connection, const ScannedLibrary& library, ReadLimits limits) {
  log::ScopedSpan span(log::Level::Info, k_target, "upsert_hmi_exports");
  for (const auto& item : library.manifest.widgets) {
    if (!types::is_hmi_document(item.typ)) continue;
    std::string pb_def_path = item.filename + ".tamro_hmi";
    log::ScopedSpan item_span(log::Level::Info, k_target, "upsert_hmi_widget_record",
                              {log::Field("pb_def_path", log::Value(pb_def_path))});
    Status s = co_await upsert_hmi_widget_record(connection, library, item, pb_def_path, limits);
    if (!s) co_return s;
  }
  co_return ok();
}

rt::Task<Status> upsert_hmi_widget_record(CatalogueSession& connection, const ScannedLibrary& library,
                                          const types::TamroPrjItem& item, std::string pb_def_path,
                                          ReadLimits limits) {
  if (Status s = ensure_relative_zqv_path(pb_def_path); !s) co_return s;
  auto bytes = read_zqv_entry_bytes(library.path, pb_def_path, limits);
  if (!bytes) co_return std::move(bytes).error();

  const auto& table = widget_t::table();
  const std::optional<std::string> widget_name = unless_empty(item.name);
  const std::optional<std::string> description = unless_empty(item.description);
  auto found = select_by_key(connection, table, {{widget_t::name, item.label}, {widget_t::widget_name, widget_name}});
  if (!found) co_return std::move(found).error().context("查询 tamro_hmi_widgets 失败");

  if (*found) {
    auto record = entity::ActiveRecord::from_row(std::move(**found));
    record.set(widget_t::description, text_or_null(description));
    record.set(widget_t::img_id, std::monostate{});
    record.set(widget_t::pb_def, std::move(*bytes));
    auto conn = connection.connection();
    auto r = conn ? record.update(**conn) : Result<int>(std::move(conn).error());
    if (!r) co_return std::move(r).error().context("更新 tamro_hmi_widgets 失败");
  } else {
    entity::ActiveRecord record(table);
    record.set(widget_t::name, item.label);
    record.set(widget_t::widget_name, text_or_null(widget_name));
    record.set(widget_t::description, text_or_null(description));
    record.set(widget_t::img_id, std::monostate{});
    record.set(widget_t::pb_def, std::move(*bytes));
    auto conn = connection.connection();
    auto r = conn ? record.insert(**conn) : Result<std::int64_t>(std::move(conn).error());
    if (!r) co_return std::move(r).error().context("插入 tamro_hmi_widgets 失败");
  }
  co_return ok();
}

}  // namespace vel::service::library_scan
