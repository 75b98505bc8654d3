// Test support: a catalogue database in a temporary directory, built by the migration, with a raw
// connection for fixture rows and the query service over it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "base/runtime.hpp"
#include "database/manager.hpp"
#include "database/sqlite.hpp"
#include "migration/fixture.hpp"
#include "services/database/parameters.hpp"

namespace vel::test {

class TestDb {
 public:
  explicit TestDb(bool demo = false) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vel-db-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    path_ = (dir_ / "system.db").string();
    auto st = migration::create_database(path_, demo);
    if (!st) throw std::runtime_error(st.error().text());
    auto c = db::Connection::open(path_, {});
    if (!c) throw std::runtime_error(c.error().text());
    raw_ = std::move(*c);
  }
  ~TestDb() {
    raw_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TestDb(const TestDb&) = delete;
  TestDb& operator=(const TestDb&) = delete;

  const std::string& path() const { return path_; }
  const std::filesystem::path& dir() const { return dir_; }
  db::Connection& raw() { return *raw_; }
  // Runs fixture SQL written by the test.
  void exec(const std::string& sql) {
    auto st = raw_->exec(sql);
    ASSERT_TRUE(st.ok()) << st.error().text() << "\n" << sql;
  }
  std::shared_ptr<service::DatabaseServiceInterface> service() {
    auto pool = service::DatabaseManager::connect(path_);
    if (!pool) throw std::runtime_error(pool.error().text());
    return service::make_database_service(
        service::DatabaseServiceParameters{service::DatabaseManager::make(std::move(*pool))});
  }

 private:
  std::filesystem::path dir_;
  std::string path_;
  std::unique_ptr<db::Connection> raw_;
};

// Runs one awaitable to its end on a small runtime.
template <class T>
T run(rt::Task<T> t) {
  rt::Runtime runtime(2);
  return runtime.block_on(std::move(t));
}

}  // namespace vel::test
