#include "migration/fixture.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "entities/sys_software_release.hpp"
#include "entities/tamro_datatypes.hpp"
#include "entities/tamro_device.hpp"
#include "entities/tamro_hmi_style.hpp"
#include "entities/tamro_hmi_widgets.hpp"
#include "entities/tamro_library.hpp"
#include "entities/tamro_pou.hpp"
#include "entities/tamro_project_template.hpp"
#include "entities/tamro_user.hpp"
#include "migration/migration.hpp"

namespace vel::migration {

bool is_catalogue(const std::string& path) {
  db::OpenOptions opts;
  opts.read_only = true;
  auto conn = db::Connection::open(path, opts);
  if (!conn) return false;
  auto st = (*conn)->prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1");
  if (!st) return false;
  for (const entity::Table* t : {&entity::tamro_pou::table(), &entity::tamro_library::table(),
                                 &entity::sys_software_release::table(), &entity::tamro_datatypes::table(),
                                 &entity::tamro_device::table(), &entity::tamro_project_template::table(),
                                 &entity::tamro_hmi_widgets::table(), &entity::tamro_hmi_style::table(),
                                 &entity::tamro_user::table()}) {
    st->reset();
    st->bind_text(1, t->name);
    auto row = st->step();
    if (!row || !*row || st->column_int(0) != 1) return false;
  }
  return true;
}

Status create_database(const std::string& path, bool demo) {
  // The file is made here, exclusively, so that nothing already at `path` (or put there meanwhile)
  // is ever opened for writing; SQLite then takes the empty file as an empty database.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int err = errno;
    if (err == EEXIST && is_catalogue(path))
      return Error(path + ": a catalogue already exists there; nothing was changed");
    // A folder there (EEXIST), or a path ending in '/' (EISDIR, whether the folder exists or not).
    constexpr std::string_view kFileWanted = "; the catalogue is made as a new file, give its path";
    std::error_code ec;
    if ((err == EEXIST || err == EISDIR) && std::filesystem::is_directory(path, ec))
      return Error(path + ": a folder exists there" + std::string(kFileWanted));
    if (err == EISDIR) return Error(path + ": names a folder" + std::string(kFileWanted));
    if (err == EEXIST) return Error(path + ": the file exists and is not a catalogue; refusing to overwrite it");
    return Error("cannot create " + path + ": " + std::strerror(err));
  }
  ::close(fd);
  auto fill = [&]() -> Status {
    auto conn = db::Connection::open(path, db::OpenOptions{});
    if (!conn) return std::move(conn).error();
    for (const auto& m : Migrator::migrations())
      if (auto st = m->up(**conn); !st) return std::move(st).context("migration " + m->name() + " failed");
    if (demo) return insert_demo_rows(**conn);
    return {};
  };
  if (auto st = fill(); !st) {
    // Nothing half-made is left behind: the file is ours, made above.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return std::move(st).context("cannot create " + path);
  }
  return {};
}

namespace {

using entity::ActiveRecord;
using entity::Value;
using Null = std::monostate;
using S = std::string;

Value ts(std::string_view text) { return *entity::parse_time_text(text, true); }

}  // namespace

Status insert_demo_rows(db::Connection& conn) {
  if (auto st = conn.exec("BEGIN"); !st) return st;
  std::vector<ActiveRecord> rows;
  {
    namespace t = entity::tamro_library;
    auto lib = [&](S name, Value version, S desc, Value dll) {
      ActiveRecord r(t::table());
      r.set(t::name, name).set(t::version, version).set(t::description, desc).set(t::dll, dll);
      r.set(t::created_at, ts("2024-01-15T08:00:00Z")).set(t::updated_at, ts("2024-06-01T12:30:00.250Z"));
      rows.push_back(std::move(r));
    };
    lib("StandardLibrary", S("1.0.0"), "Standard IEC 61131-3 functions and function blocks", S("standard.dll"));
    lib("MotionLibrary", S("2.1.0"), "Motion control function blocks", Null{});
    lib("CommLibrary", Null{}, "Communication blocks", Null{});
  }
  {
    namespace t = entity::tamro_pou;
    auto pou = [&](S name, S type, Value ret, Value cat, S desc, Value lib) {
      ActiveRecord r(t::table());
      r.set(t::name, name).set(t::pou_type, type).set(t::return_type, ret).set(t::category_name, cat);
      r.set(t::description, desc).set(t::library_id, lib);
      r.set(t::created_at, ts("2024-01-15T08:00:00Z")).set(t::updated_at, Null{});
      rows.push_back(std::move(r));
    };
    pou("TON", "FUNCTION_BLOCK", Null{}, S("Timers"), "On-delay timer", std::int64_t{1});
    pou("TOF", "FUNCTION_BLOCK", Null{}, S("Timers"), "Off-delay timer", std::int64_t{1});
    pou("ADD_INT", "FUNCTION", S("INT"), S("Arithmetic"), "Adds two integers", std::int64_t{1});
    pou("MC_MoveAbsolute", "FUNCTION_BLOCK", Null{}, S("Motion"), "Absolute positioning", std::int64_t{2});
    pou("MainProgram", "PROGRAM", Null{}, Null{}, "Main cyclic program", Null{});
  }
  {
    namespace t = entity::tamro_datatypes;
    auto dt = [&](S name, S type, Value size, Value lib) {
      ActiveRecord r(t::table());
      r.set(t::name, name).set(t::data_type, type).set(t::size, size).set(t::description, name + " type");
      r.set(t::library_id, lib).set(t::created_at, ts("2024-01-15T08:00:00Z"));
      rows.push_back(std::move(r));
    };
    dt("INT", "INTEGER", std::int64_t{16}, std::int64_t{1});
    dt("REAL", "FLOAT", std::int64_t{32}, std::int64_t{1});
    dt("AXIS_REF", "STRUCT", Null{}, std::int64_t{2});
  }
  {
    namespace t = entity::tamro_device;
    auto dev = [&](S name, S type, S model, Value lib) {
      ActiveRecord r(t::table());
      r.set(t::name, name).set(t::device_type, type).set(t::manufacturer, S("Velmaris")).set(t::model, model);
      r.set(t::version, S("1.0")).set(t::description, name + " device").set(t::library_id, lib);
      rows.push_back(std::move(r));
    };
    dev("PLC-1000", "PLC", "P1000", std::int64_t{1});
    dev("HMI-700", "HMI", "H700", std::int64_t{1});
    dev("IO-Coupler", "IO", "C10", Null{});
  }
  {
    namespace t = entity::tamro_project_template;
    auto tpl = [&](S name, S code, S cat) {
      ActiveRecord r(t::table());
      r.set(t::name, name).set(t::code, code).set(t::description, name + " template").set(t::state, S("released"));
      r.set(t::order_no, std::int64_t{1}).set(t::due, *entity::parse_time_text("2025-06-30 00:00:00", false));
      r.set(t::url, Null{}).set(t::category, cat);
      rows.push_back(std::move(r));
    };
    tpl("Basic Project", "BASIC", "Basic");
    tpl("Motion Project", "MOTION", "Motion");
  }
  auto widget = [&](const entity::Table& table, S name, S widget_name) {
    ActiveRecord r(table);
    r.set(1, name).set(2, widget_name).set(3, name + " widget").set(4, Null{});
    r.set(5, entity::Bytes{'<', 's', 'v', 'g', '/', '>'});
    rows.push_back(std::move(r));
  };
  widget(entity::tamro_hmi_widgets::table(), "Button", "BasicButton");
  widget(entity::tamro_hmi_widgets::table(), "Gauge", "RoundGauge");
  widget(entity::tamro_hmi_style::table(), "DefaultStyle", "Button");
  widget(entity::tamro_hmi_style::table(), "DarkStyle", "Gauge");
  for (const char* name : {"admin", "operator"}) {
    ActiveRecord r(entity::tamro_user::table());
    r.set(entity::tamro_user::name, S(name));
    rows.push_back(std::move(r));
  }
  {
    namespace t = entity::sys_software_release;
    auto rel = [&](S name, S version, S platform, bool stable) {
      ActiveRecord r(t::table());
      r.set(t::name, name).set(t::version, version).set(t::release_date, ts("2024-03-01T10:00:00Z"));
      r.set(t::release_type, S(stable ? "stable" : "beta")).set(t::platform, platform).set(t::architecture, S("x64"));
      r.set(t::file_size, std::int64_t{5000000000}).set(t::is_stable, stable);
      rows.push_back(std::move(r));
    };
    rel("Velmaris IDE", "1.0.0", "windows", true);
    rel("Velmaris Runtime", "1.0.1", "linux", false);
  }
  for (const auto& r : rows) {
    if (auto id = r.insert(conn); !id) {
      (void)conn.exec("ROLLBACK");
      return std::move(id).error();
    }
  }
  return conn.exec("COMMIT");
}

}  // namespace vel::migration
