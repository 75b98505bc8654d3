#include "migration/m20240101_000001_create_tables.hpp"

#include <array>
#include <string_view>

#include "entities/entity.hpp"

namespace vel::migration {

std::vector<std::shared_ptr<const MigrationTrait>> Migrator::migrations() {
  return {std::make_shared<m20240101_000001_create_tables::Migration>()};
}

namespace m20240101_000001_create_tables {
namespace {

struct ColumnDef {
  std::string_view name;
  std::string_view type;  // the declared SQLite type
  bool not_null;
};

struct TableDef {
  std::string_view name;
  std::vector<ColumnDef> columns;  // the first is the key
};

// The declared types: 32-bit integer "integer", 64-bit integer "bigint" (with auto-increment it
// must be "integer" to be SQLite's row id), string "varchar", long text "text", timestamp
// "timestamp_text", bytes "blob(1)", boolean "boolean".
const TableDef TamroPou{"tamro_pou",
                        {{"id", "integer", true},
                         {"name", "varchar", true},
                         {"pou_type", "varchar", true},
                         {"return_type", "varchar", false},
                         {"category_name", "varchar", false},
                         {"description", "text", false},
                         {"library_id", "integer", false},
                         {"created_at", "timestamp_text", false},
                         {"updated_at", "timestamp_text", false}}};

const TableDef TamroLibrary{"tamro_library",
                            {{"id", "integer", true},
                             {"name", "varchar", true},
                             {"version", "varchar", false},
                             {"description", "text", false},
                             {"dll", "varchar", false},
                             {"created_at", "timestamp_text", false},
                             {"updated_at", "timestamp_text", false}}};

const TableDef SysSoftwareRelease{"sys_software_release",
                                  {{"id", "integer", true},
                                   {"name", "varchar", true},
                                   {"version", "varchar", false},
                                   {"release_date", "timestamp_text", false},
                                   {"description", "text", false},
                                   {"build_number", "varchar", false},
                                   {"release_type", "varchar", false},
                                   {"platform", "varchar", false},
                                   {"architecture", "varchar", false},
                                   {"download_url", "varchar", false},
                                   {"checksum", "varchar", false},
                                   {"file_size", "bigint", false},
                                   {"is_stable", "boolean", false},
                                   {"changelog", "text", false},
                                   {"dependencies", "text", false},
                                   {"created_at", "timestamp_text", false},
                                   {"updated_at", "timestamp_text", false}}};

const TableDef TamroDatatypes{"tamro_datatypes",
                              {{"id", "integer", true},
                               {"name", "varchar", true},
                               {"data_type", "varchar", true},
                               {"size", "integer", false},
                               {"description", "text", false},
                               {"library_id", "integer", false},
                               {"created_at", "timestamp_text", false},
                               {"updated_at", "timestamp_text", false}}};

const TableDef TamroDevice{"tamro_device",
                           {{"id", "integer", true},
                            {"name", "varchar", true},
                            {"device_type", "varchar", true},
                            {"manufacturer", "varchar", false},
                            {"model", "varchar", false},
                            {"version", "varchar", false},
                            {"description", "text", false},
                            {"library_id", "integer", false},
                            {"created_at", "timestamp_text", false},
                            {"updated_at", "timestamp_text", false}}};

const TableDef TamroProjectTemplate{"tamro_project_template",
                                    {{"id", "integer", true},
                                     {"name", "varchar", true},
                                     {"code", "varchar", true},
                                     {"description", "text", false},
                                     {"state", "varchar", false},
                                     {"order_no", "integer", false},
                                     {"due", "timestamp_text", false},
                                     {"url", "varchar", false},
                                     {"category", "varchar", false}}};

const std::vector<ColumnDef> kWidgetColumns{{"id", "integer", true},     {"name", "varchar", true},
                                            {"widget_name", "varchar", false}, {"description", "text", false},
                                            {"img_id", "blob(1)", false}, {"pb_def", "blob(1)", false}};
const TableDef TamroHmiWidgets{"tamro_hmi_widgets", kWidgetColumns};
const TableDef TamroHmiStyle{"tamro_hmi_style", kWidgetColumns};

const TableDef TamroUser{"tamro_user", {{"id", "integer", true}, {"name", "varchar", false}}};

// The creation order of `up`; `down` drops in reverse.
const std::array<const TableDef*, 9> kOrder{&TamroPou,        &TamroLibrary,         &SysSoftwareRelease,
                                            &TamroDatatypes,  &TamroDevice,          &TamroProjectTemplate,
                                            &TamroHmiWidgets, &TamroHmiStyle,        &TamroUser};

std::string create_sql(const TableDef& t) {
  std::string s = "CREATE TABLE IF NOT EXISTS " + entity::quote_ident(t.name) + " ( ";
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    const auto& c = t.columns[i];
    if (i) s += ", ";
    s += entity::quote_ident(c.name) + " " + std::string(c.type);
    if (c.not_null) s += " NOT NULL";
    if (i == 0) s += " PRIMARY KEY AUTOINCREMENT";
  }
  s += " )";
  return s;
}

}  // namespace

Status Migration::up(db::Connection& conn) const {
  for (const TableDef* t : kOrder)
    if (auto st = conn.exec(create_sql(*t)); !st) return st;
  return {};
}

Status Migration::down(db::Connection& conn) const {
  for (auto it = kOrder.rbegin(); it != kOrder.rend(); ++it)
    if (auto st = conn.exec("DROP TABLE " + entity::quote_ident((*it)->name)); !st) return st;
  return {};
}

}  // namespace m20240101_000001_create_tables
}  // namespace vel::migration
