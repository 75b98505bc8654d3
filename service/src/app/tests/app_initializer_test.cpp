/*
 * Runs the start-up sequence against a real database file and doubles for telemetry, broker,
 * client and database service. A test sets the flags of a `Neighbours`, `parts_for` wraps it in
 * factories, and `run_startup` drives `initialize_with` to its end on a runtime of its own. The
 * doubles note start-up's calls in the shared `calls` while a `log::Capture` collects the events,
 * so the order of steps and the reported failures can be compared with fixed lists. Two further
 * tests cover the parameters and the database path without a start-up.
 */
#include "app/app_initializer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "base/log.hpp"
#include "base/platform.hpp"
#include "migration/fixture.hpp"
#include "telemetry/service_interface.hpp"
#include "telemetry/types.hpp"

namespace vel::app {
namespace {

namespace fs = std::filesystem;
using service::ServiceContainer;

// A fresh directory, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    // `mkdtemp` replaces the six X in place, so the template has to be a mutable string and not a
    // literal.
    std::string tmpl = (fs::temp_directory_path() / "vel-startup-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~ScratchDir() {
    // A failed removal is reported in `ec` instead of thrown; an exception leaving a destructor
    // would end the process.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST(AppInitializer, ConfigParamsFromTheCommandLine) {
  // The rows with port 0 and an empty url show that a given value is kept even when it looks
  // unset. In the last row `http` is 8080 and the port still comes out as 3456, because `http`
  // does not feed it.
  struct Case {
    Args args;
    std::string url;
    std::uint16_t port;
  } cases[] = {
      {Args{}, "127.0.0.1", 3456},
      {Args{.port = 0}, "127.0.0.1", 0},
      {Args{.url = "", .port = 65535}, "", 65535},
      {Args{.http = 8080, .url = "10.0.0.1", .prefix = "p", .debug = true}, "10.0.0.1", 3456},
  };
  for (const auto& c : cases) {
    auto p = AppInitializer::create_config_params(c.args);
    EXPECT_EQ(p.url, c.url);
    EXPECT_EQ(p.port, c.port);
    EXPECT_EQ(p.service_name, "velmaris");
    EXPECT_EQ(p.service_version, "0.378.78");
    EXPECT_EQ(p.service_namespace, "velmaris");
    EXPECT_EQ(p.deployment_environment, "development");
    EXPECT_EQ(p.sample_rate, 1.0);
    EXPECT_EQ(p.batch_config, (service::BatchConfig{8, 8, 100, 500}));
    EXPECT_EQ(p.timeout_config, (service::TimeoutConfig{10, 5}));
  }
}

TEST(AppInitializer, DatabasePathBesideTheExecutable) {
  EXPECT_EQ(db_path_beside(fs::path("/opt/tamro/velmaris")).value(), fs::path("/opt/tamro/system.db"));
  // A file directly under the root still has a parent directory, "/"; a bare name and the root
  // itself have none and give the error.
  EXPECT_EQ(db_path_beside(fs::path("/velmaris")).value(), fs::path("/system.db"));
  EXPECT_EQ(db_path_beside(fs::path("velmaris")).error().text(), "no parent dir");
  EXPECT_EQ(db_path_beside(fs::path("/")).error().text(), "no parent dir");
  EXPECT_EQ(db_path_beside(Error("No such file or directory (os error 2)")).error().text(),
            "No such file or directory (os error 2)");
  auto own = AppInitializer::resolve_db_path();
  ASSERT_TRUE(own.ok());
  EXPECT_EQ(own->filename(), "system.db");
  EXPECT_EQ(own->parent_path(), platform::current_exe()->parent_path());
}

// Start-up's neighbours as doubles: each step succeeds or fails as the case says.
struct Neighbours {
  // Everything succeeds by default, so a case switches off only the steps it is about.
  bool telemetry_init_ok = true;
  bool collection_ok = true;
  bool connect_ok = true;
  bool register_ok = true;
  bool connection_ok = true;
  bool scan_ok = true;
  // Differs from the configuration's default port 3456, so a mix-up of the two would show in
  // `port_given`.
  std::uint16_t broker_port = 18830;
  // What the doubles saw.
  std::vector<std::string> calls;
  std::optional<std::uint16_t> port_given;
  std::string client_id;
};

// Start-up calls `init_with_endpoint`, which is not overridden here: the interface's own version
// ends up in `initialize`, with the service name and endpoint packed into the configuration. The
// call is therefore noted under the name start-up uses.
class FakeTelemetry final : public telemetry::ITelemetryService {
 public:
  // The pointer is borrowed, here and in the other doubles, so the `Neighbours` must live as long
  // as calls can reach them.
  explicit FakeTelemetry(Neighbours* n) : n_(n) {}
  rt::Task<Status> initialize(telemetry::TelemetryInitConfig cfg) override {
    n_->calls.push_back("init_with_endpoint " + cfg.service_name + " " + cfg.collector_endpoint);
    co_return n_->telemetry_init_ok ? ok() : Status(Error("no exporter"));
  }
  rt::Task<Status> start_collection() override {
    n_->calls.push_back("start_collection");
    co_return n_->collection_ok ? ok() : Status(Error("no meter"));
  }
  rt::Task<Status> record_metric(telemetry::TelemetryMetric) override { co_return ok(); }
  rt::Task<telemetry::MetricsSummary> get_metrics_summary() override {
    co_return telemetry::MetricsSummary{};
  }
  rt::Task<Status> shutdown_tracing() override { co_return ok(); }
  std::string service_name() const override { return "fake"; }
  rt::Task<Result<std::string>> collector_endpoint() override { co_return Error("unused"); }
  bool network_log_suppressed() const override { return true; }
  bool otlp_debug_suppressed() const override { return true; }
  bool network_span_suppressed() const override { return true; }
  log::Span create_span(std::string, std::string) override { return {}; }
  void record_span_event(const log::Span&, std::string, std::map<std::string, std::string>) override {}
  void set_span_status(const log::Span&, bool, std::optional<std::string>) override {}
  rt::Task<void> final_flush(std::chrono::milliseconds) override { co_return; }

 private:
  Neighbours* n_;
};

class FakeBroker final : public service::MqttdServiceInterface {
 public:
  explicit FakeBroker(Neighbours* n) : n_(n) {}
  std::uint16_t get_port() override {
    n_->calls.push_back("get_port");
    return n_->broker_port;
  }

 private:
  Neighbours* n_;
};

class FakeClient final : public mqtt::MqttClientServiceInterface {
 public:
  explicit FakeClient(Neighbours* n) : n_(n) {}
  void set_broker_port(std::uint16_t port) override {
    n_->calls.push_back("set_broker_port");
    n_->port_given = port;
  }
  rt::Task<Status> connect() override {
    n_->calls.push_back("connect");
    co_return n_->connect_ok ? ok() : Status(Error("connection refused"));
  }
  rt::Task<Status> register_online(std::string module) override {
    n_->calls.push_back("register_online " + module);
    co_return n_->register_ok ? ok() : Status(Error("not connected"));
  }
  rt::Task<void> shutdown(std::chrono::milliseconds) override { co_return; }
  // Not used by start-up.
  rt::Task<Status> publish(std::string, std::string, mqtt::QoS) override { co_return Error("unused"); }
  rt::Task<Status> publish_status(std::string, nlohmann::json, std::optional<std::string>) override {
    co_return Error("unused");
  }
  rt::Task<Status> publish_event(std::string, nlohmann::json, std::optional<std::string>) override {
    co_return Error("unused");
  }

 private:
  Neighbours* n_;
};

// Only `get_connection` is used by start-up.
class FakeDatabase final : public service::DatabaseServiceInterface {
 public:
  // `c` comes from the manager that start-up built around the opened catalogue; `get_connection`
  // hands it on to the scan.
  FakeDatabase(Neighbours* n, service::ConnectionHandle c) : n_(n), c_(std::move(c)) {}
  rt::Task<Result<service::ConnectionHandle>> get_connection() override {
    n_->calls.push_back("get_connection");
    // Start-up takes this error as a reason to skip the scan and still ends with success.
    if (!n_->connection_ok) co_return Error("pool closed");
    co_return c_;
  }
// Each remaining member answers with an error, so a call that start-up should not make does not
// pass for a success. The signature is one macro argument: commas are fine inside its parentheses,
// but a return type with a bare comma would be split.
#define VEL_UNUSED(sig) \
  sig override { co_return Error("unused"); }
  VEL_UNUSED(rt::Task<Result<service::Json>> get_db_version())
  VEL_UNUSED(rt::Task<Result<service::Json>> get_pou(service::OptId, service::OptText))
  VEL_UNUSED(rt::Task<Result<service::Json>> search_pous(service::Json))
  VEL_UNUSED(rt::Task<Result<service::Json>> get_library(service::OptId, service::OptText))
  VEL_UNUSED(rt::Task<Result<service::Json>> search_libraries(service::Json))
  VEL_UNUSED(rt::Task<Result<service::Json>> get_device(service::OptId, service::OptText))
  VEL_UNUSED(rt::Task<Result<service::Json>> get_device_library(service::OptId))
  VEL_UNUSED(rt::Task<Result<service::Json>> search_devices(service::Json))
  VEL_UNUSED(rt::Task<Result<service::Json>> get_datatypes(service::OptId, service::OptText))
  VEL_UNUSED(rt::Task<Result<service::Json>> search_datatypes(service::Json))
  VEL_UNUSED(rt::Task<Result<service::Json>> get_software_releases(service::OptText, service::OptText))
  VEL_UNUSED(rt::Task<Result<service::Json>> search_software_releases(service::Json))
  VEL_UNUSED(rt::Task<Result<service::Json>> query_library_pou(service::OptText))
  VEL_UNUSED(rt::Task<Result<service::Json>> query_library_datatypes(service::OptText))
  VEL_UNUSED(rt::Task<Result<std::uint64_t>> count_records(std::string, std::optional<service::Json>))
  VEL_UNUSED(rt::Task<Result<service::Json>> get_project_templates(service::OptId, service::OptText))
  VEL_UNUSED(rt::Task<Result<service::Json>> search_project_templates(service::Json))
  VEL_UNUSED(rt::Task<Result<service::Json>> get_hmi_widgets(service::OptId, service::OptText))
  VEL_UNUSED(rt::Task<Result<service::Json>> search_hmi_widgets(service::Json))
  VEL_UNUSED(rt::Task<Result<service::Json>> get_hmi_styles(service::OptId, service::OptText))
  VEL_UNUSED(rt::Task<Result<service::Json>> search_hmi_styles(service::Json))
  VEL_UNUSED(rt::Task<Result<service::Json>> get_users(service::OptId, service::OptText))
  VEL_UNUSED(rt::Task<Result<service::Json>> search_users(service::Json))
#undef VEL_UNUSED

 private:
  Neighbours* n_;
  service::ConnectionHandle c_;
};

// Only the neighbours get doubles; whatever is not replaced here keeps its default, so the
// configuration service that a test reads back is the real one.
StartupParts parts_for(Neighbours* n) {
  StartupParts p;
  p.factories.telemetry_service = [n](telemetry::TelemetryServiceParameters) {
    return std::make_shared<FakeTelemetry>(n);
  };
  p.factories.mqttd_service = [n] { return std::make_shared<FakeBroker>(n); };
  p.factories.mqtt_client_service = [n](mqtt::MqttClientServiceParameters params) {
    n->client_id = params.client_id;
    return std::make_shared<FakeClient>(n);
  };
  p.factories.database_service = [n](service::DatabaseServiceParameters params) {
    return std::make_shared<FakeDatabase>(n, params.database_connection.get_connection());
  };
  // The body is a coroutine that reads `n` from the closure, so the closure must live until the
  // task ends. It does, because `parts` is a by-value parameter of `initialize_with` and stays in
  // that coroutine's frame while the scan is awaited.
  p.scan_library = [n](service::ConnectionHandle c) -> rt::Task<Status> {
    n->calls.push_back(c ? "scan" : "scan without connection");
    co_return n->scan_ok ? ok() : Status(Error("无法读取系统库目录: /x/lib"));
  };
  return p;
}

// Blocks until the sequence has ended, which also keeps `args` valid: the coroutine holds it by
// reference, and callers pass a temporary.
Status run_startup(const Args& args, Result<fs::path> db_path, StartupParts parts) {
  rt::Runtime runtime(2);
  return runtime.block_on(AppInitializer::initialize_with(args, std::move(db_path), std::move(parts)));
}

// Keeps only events under start-up's own target, in the order captured, as "LEVEL text"; events of
// other modules would upset the exact comparisons.
std::vector<std::string> messages(const log::Capture& cap) {
  std::vector<std::string> out;
  for (const auto& e : cap->events()) {
    if (e.target != "sendraco::app") continue;
    out.push_back(std::string(log::level_name(e.level)) + " " + e.message);
  }
  return out;
}

TEST(AppInitializer, EventsInOrderForEachOutcome) {
  ScratchDir dir;
  const fs::path db = dir.path() / "system.db";
  // Start-up opens the catalogue but never creates it, so the file has to be there first.
  ASSERT_TRUE(migration::create_database(db.string()).ok());
  const std::string url_line = "INFO Database URL: sqlite://" + db.string();
  const std::string port_line = "INFO MQTT broker listening on ws://127.0.0.1:18830";

  struct Case {
    const char* what;
    void (*setup)(Neighbours&);
    std::vector<std::string> middle;  // after "Database connected successfully"
  } cases[] = {
      {"everything works", [](Neighbours&) {},
       {port_line, "INFO system lib directory scan completed"}},
      {"telemetry fails: collection still starts",
       [](Neighbours& n) { n.telemetry_init_ok = n.collection_ok = false; },
       {"ERROR Failed to initialize telemetry service: no exporter",
        "ERROR Failed to start telemetry collection: no meter", port_line,
        "INFO system lib directory scan completed"}},
      {"connect fails: no registration, the scan still runs",
       [](Neighbours& n) { n.connect_ok = false; },
       {port_line, "WARN MQTT client connect failed, skip register_online: connection refused",
        "INFO system lib directory scan completed"}},
      {"registration fails", [](Neighbours& n) { n.register_ok = false; },
       {port_line, "WARN MQTT register_online failed: not connected",
        "INFO system lib directory scan completed"}},
      {"no connection for the scan", [](Neighbours& n) { n.connection_ok = false; },
       {port_line, "WARN Database not available, skipping lib directory scan"}},
      {"scan fails", [](Neighbours& n) { n.scan_ok = false; },
       {port_line, "WARN system lib directory scan failed: 无法读取系统库目录: /x/lib"}},
  };
  for (const auto& c : cases) {
    Neighbours n;
    c.setup(n);
    // Built before the run and anew in each round, so that it holds this run's events and no
    // earlier ones.
    log::Capture cap;
    auto st = run_startup(Args{}, db, parts_for(&n));
    EXPECT_TRUE(st.ok()) << c.what;
    std::vector<std::string> expected{url_line, "INFO Database connected successfully"};
    expected.insert(expected.end(), c.middle.begin(), c.middle.end());
    EXPECT_EQ(messages(cap), expected) << c.what;
    // The client is given the broker's port even in the round where connecting fails.
    EXPECT_EQ(n.port_given, 18830) << c.what;
    EXPECT_EQ(n.client_id, "tamro-velmaris-" + std::to_string(platform::process_id()));
    // The telemetry call has to be first in this round's own list, so the container published in
    // the round before must have been replaced.
    EXPECT_EQ(n.calls.front(), "init_with_endpoint velmaris " + telemetry::builtin_collector_endpoint());
    EXPECT_TRUE(ServiceContainer::global().ok());
  }
}

TEST(AppInitializer, CallsNeighboursInOrder) {
  ScratchDir dir;
  const fs::path db = dir.path() / "system.db";
  ASSERT_TRUE(migration::create_database(db.string()).ok());
  Neighbours n;
  // Port 0 is a given value, so the configuration read back below must show 0 and not 3456.
  ASSERT_TRUE(run_startup(Args{.port = 0}, db, parts_for(&n)).ok());
  // `get_port` and `set_broker_port` must come before `connect`, since the client needs the port
  // to reach the broker; the connection is fetched just before the scan that uses it.
  EXPECT_EQ(n.calls, (std::vector<std::string>{
                         "init_with_endpoint velmaris " + telemetry::builtin_collector_endpoint(),
                         "start_collection", "get_port", "set_broker_port", "connect",
                         "register_online tamro-velmaris", "get_connection", "scan"}));
  // The published container holds the configuration built from the command line.
  auto c = ServiceContainer::global();
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c.value()->resolve<service::IConfigService>()->port(), 0);
  EXPECT_EQ(c.value()->resolve<service::IConfigService>()->url(), "127.0.0.1");
  EXPECT_EQ(ServiceContainer::context_service()->mcp_port(), 0);
  EXPECT_TRUE(ServiceContainer::context_service()->allow_stdio());
}

TEST(AppInitializer, DatabaseFailuresEndStartUpBeforeAnythingIsBuilt) {
  ScratchDir dir;
  const fs::path missing = dir.path() / "system.db";
  const fs::path not_a_db = dir.path() / "other.db";
  {
    // The stream is a temporary, closed at the end of the statement, so the text is in the file
    // before start-up opens it.
    std::ofstream(not_a_db) << "this is not a database, only some text that is long enough....";
  }
  for (const fs::path& db : {missing, not_a_db}) {
    Neighbours n;
    log::Capture cap;
    auto st = run_startup(Args{}, db, parts_for(&n));
    ASSERT_FALSE(st.ok()) << db;
    EXPECT_TRUE(st.error().text().starts_with("Database connection failed: ")) << st.error().text();
    auto m = messages(cap);
    // Exactly four lines, the url and three errors; the hint about the key appears whatever the
    // cause.
    ASSERT_EQ(m.size(), 4u) << db;
    EXPECT_EQ(m[0], "INFO Database URL: sqlite://" + db.string());
    // The log has the bare cause, while the returned error puts a prefix before it; cutting the
    // prefix off must give the same text.
    EXPECT_EQ(m[1], "ERROR Failed to connect to database: " +
                        st.error().text().substr(std::string("Database connection failed: ").size()));
    EXPECT_EQ(m[2], "ERROR Please ensure system.db exists in the same directory as the executable.");
    EXPECT_EQ(m[3], "ERROR If using encryption, verify TAMRO_DB_KEY is correct.");
    EXPECT_TRUE(n.calls.empty());
    EXPECT_FALSE(ServiceContainer::global().ok());
  }
  // SQLite can create a file on opening it, so its absence is checked after the attempt.
  EXPECT_FALSE(fs::exists(missing));  // never created

  // A path that cannot be formed: its error, nothing logged.
  log::Capture cap;
  Neighbours n;
  auto st = run_startup(Args{}, Error("no parent dir"), parts_for(&n));
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().text(), "no parent dir");
  // The path error returns ahead of the "Database URL" line, and the events are checked
  // unfiltered, so no other module may have logged either.
  EXPECT_TRUE(cap->events().empty());
}

}  // namespace
}  // namespace vel::app
