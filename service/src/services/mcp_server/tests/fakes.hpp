// Test doubles for the MCP server: a database that records every call and the filter object or
// arguments it got, a context and a broker with fixed values.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "services/mcp_server/deps.hpp"

namespace vel::service::testing {

struct RecordedCall {
  std::string op;
  Json args;  // {"pou_id": 1, "name": "x"} for lookups (absent: null), the filter for searches
};

class RecordingDatabase : public DatabaseServiceInterface {
 public:
  Json answer = Json::array();
  std::atomic<bool> fail_next{false};

  std::vector<RecordedCall> calls() const {
    std::lock_guard lk(mu_);
    return calls_;
  }
  void clear() {
    std::lock_guard lk(mu_);
    calls_.clear();
  }

  rt::Task<Result<ConnectionHandle>> get_connection() override { co_return Error("not available"); }
  rt::Task<Result<Json>> get_db_version() override { co_return record("get_db_version", Json::object()); }
  rt::Task<Result<Json>> get_pou(OptId a, OptText b) override { co_return record("get_pou", {{"pou_id", j(a)}, {"name", j(b)}}); }
  rt::Task<Result<Json>> search_pous(Json f) override { co_return record("search_pous", f); }
  rt::Task<Result<Json>> get_library(OptId a, OptText b) override { co_return record("get_library", {{"library_id", j(a)}, {"name", j(b)}}); }
  rt::Task<Result<Json>> search_libraries(Json f) override { co_return record("search_libraries", f); }
  rt::Task<Result<Json>> get_device(OptId a, OptText b) override { co_return record("get_device", {{"device_id", j(a)}, {"name", j(b)}}); }
  rt::Task<Result<Json>> get_device_library(OptId a) override { co_return record("get_device_library", {{"library_id", j(a)}}); }
  rt::Task<Result<Json>> search_devices(Json f) override { co_return record("search_devices", f); }
  rt::Task<Result<Json>> get_datatypes(OptId a, OptText b) override { co_return record("get_datatypes", {{"library_id", j(a)}, {"data_type", j(b)}}); }
  rt::Task<Result<Json>> search_datatypes(Json f) override { co_return record("search_datatypes", f); }
  rt::Task<Result<Json>> get_software_releases(OptText a, OptText b) override { co_return record("get_software_releases", {{"name", j(a)}, {"version", j(b)}}); }
  rt::Task<Result<Json>> search_software_releases(Json f) override { co_return record("search_software_releases", f); }
  rt::Task<Result<Json>> query_library_pou(OptText a) override { co_return record("query_library_pou", {{"library_name", j(a)}}); }
  rt::Task<Result<Json>> query_library_datatypes(OptText a) override { co_return record("query_library_datatypes", {{"library_name", j(a)}}); }
  rt::Task<Result<std::uint64_t>> count_records(std::string, std::optional<Json>) override { co_return std::uint64_t{0}; }
  rt::Task<Result<Json>> get_project_templates(OptId a, OptText b) override { co_return record("get_project_templates", {{"template_id", j(a)}, {"name", j(b)}}); }
  rt::Task<Result<Json>> search_project_templates(Json f) override { co_return record("search_project_templates", f); }
  rt::Task<Result<Json>> get_hmi_widgets(OptId a, OptText b) override { co_return record("get_hmi_widgets", {{"widget_id", j(a)}, {"name", j(b)}}); }
  rt::Task<Result<Json>> search_hmi_widgets(Json f) override { co_return record("search_hmi_widgets", f); }
  rt::Task<Result<Json>> get_hmi_styles(OptId a, OptText b) override { co_return record("get_hmi_styles", {{"style_id", j(a)}, {"name", j(b)}}); }
  rt::Task<Result<Json>> search_hmi_styles(Json f) override { co_return record("search_hmi_styles", f); }
  rt::Task<Result<Json>> get_users(OptId a, OptText b) override { co_return record("get_users", {{"user_id", j(a)}, {"name", j(b)}}); }
  rt::Task<Result<Json>> search_users(Json f) override { co_return record("search_users", f); }

 private:
  template <class T>
  static Json j(const std::optional<T>& v) {
    return v ? Json(*v) : Json(nullptr);
  }
  Result<Json> record(std::string op, Json args) {
    {
      std::lock_guard lk(mu_);
      calls_.push_back({std::move(op), std::move(args)});
    }
    if (fail_next.exchange(false)) return Error("SQLite error: no such table: tamro_pou").context("query failed");
    return answer;
  }
  mutable std::mutex mu_;
  std::vector<RecordedCall> calls_;
};

class FixedContext : public IContext {
 public:
  std::atomic<std::uint16_t> port{0};
  std::atomic<bool> allow{true};
  std::uint16_t mcp_port() const override { return port; }
  bool allow_stdio() const override { return allow; }
  void set_mcp_port(std::uint16_t p) override {
    port = p;
    allow = true;
  }
  void set_allow_stdio(bool a) override { allow = a; }
};

class FixedBroker : public MqttdServiceInterface {
 public:
  std::uint16_t get_port() override { return 41883; }
};

struct Fakes {
  std::shared_ptr<RecordingDatabase> db = std::make_shared<RecordingDatabase>();
  std::shared_ptr<FixedContext> ctx = std::make_shared<FixedContext>();
  std::shared_ptr<FixedBroker> broker = std::make_shared<FixedBroker>();

  McpDeps deps() const {
    McpDeps d;
    d.database = [db = db]() -> Result<std::shared_ptr<DatabaseServiceInterface>> { return std::shared_ptr<DatabaseServiceInterface>(db); };
    d.context = [c = ctx]() -> Result<std::shared_ptr<IContext>> { return std::shared_ptr<IContext>(c); };
    d.mqttd = [b = broker]() -> Result<std::shared_ptr<MqttdServiceInterface>> { return std::shared_ptr<MqttdServiceInterface>(b); };
    return d;
  }
};

}  // namespace vel::service::testing
