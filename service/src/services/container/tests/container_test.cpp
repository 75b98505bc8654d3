/*
 * Checks how the service container is assembled and published: recording factories go into a
 * `ServiceContainerBuilder`, parameter records are registered, and `build` is checked for order,
 * parameter use and the message of a missing record. Cases that end in a fatal failure run inside
 * a runtime task, so the test can read the outcome and go on. The published container sits in one
 * process-wide slot that the tests share, so the test of the empty slot must run before the ones
 * that call `init_container`.
 */
#include "services/container/container.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "base/log.hpp"
#include "base/runtime.hpp"

namespace vel::service {
namespace {

using namespace std::chrono_literals;

// Runs `f` in a runtime task (not the entry task), so a fatal failure ends only that task.
rt::TaskOutcome run_in_task(std::function<void()> f) {
  rt::Runtime runtime(2);
  // The callable is a by-value parameter, so it is moved into the coroutine frame and lives as
  // long as the task. A captured callable would live in the lambda object instead.
  auto body = [](std::function<void()> fn) -> rt::Task<void> {
    fn();
    co_return;
  };
  auto h = rt::spawn(runtime.executor(), body(std::move(f)));
  runtime.start();
  auto out = h.wait_for(10s);
  EXPECT_TRUE(out.has_value());
  // On a timeout there is no outcome to return, so a failed one is made up and callers can compare
  // kind and message without checking for empty.
  return out.value_or(rt::TaskOutcome{rt::TaskOutcome::Kind::Failed, "timed out"});
}

// Components that record the order in which the container builds them.
struct Recorder {
  std::vector<std::string> built;
  std::optional<mqtt::MqttClientServiceParameters> mqtt_params;
  std::optional<ConfigServiceParameters> config_params;
  bool database_had_connection = false;
  std::optional<ContextServiceParameters> context_params;

  // The lambdas keep a pointer to this recorder, so it must stay in place and outlive each `build`
  // on a builder that holds them.
  ComponentFactories factories() {
    ComponentFactories f;
    // A null component is enough here: the tests check only that the factory was called, and when.
    f.mcp_server_service = [this] {
      built.push_back("McpServerService");
      return std::shared_ptr<McpServiceInterface>();
    };
    f.telemetry_service = [this](telemetry::TelemetryServiceParameters p) {
      built.push_back("TelemetryService");
      return telemetry::make_service(std::move(p));
    };
    f.mqttd_service = [this] {
      built.push_back("MqttdService");
      return std::shared_ptr<MqttdServiceInterface>();
    };
    f.mqtt_log_service = [this] {
      built.push_back("MqttLogService");
      return make_mqtt_log_service();
    };
    f.mqtt_client_service = [this](mqtt::MqttClientServiceParameters p) {
      built.push_back("MqttClientService");
      mqtt_params = p;
      return std::shared_ptr<mqtt::MqttClientServiceInterface>();
    };
    f.config_service = [this](ConfigServiceParameters p) {
      built.push_back("ConfigService");
      // Recorded as a copy first, because the next line moves `p` away.
      config_params = p;
      return make_config_service(std::move(p));
    };
    f.database_service = [this](DatabaseServiceParameters) {
      built.push_back("DatabaseService");
      return std::shared_ptr<DatabaseServiceInterface>();
    };
    f.context_service = [this](ContextServiceParameters p) {
      built.push_back("ContextService");
      context_params = p;
      return make_context_service(p);
    };
    return f;
  }
};

ConfigServiceParameters config_params() {
  ConfigServiceParameters p;
  p.url = "127.0.0.1";
  p.port = 3456;
  p.service_name = "velmaris";
  return p;
}

mqtt::MqttClientServiceParameters mqtt_params() {
  mqtt::MqttClientServiceParameters p;
  p.client_id = "tamro-velmaris-42";
  p.broker_host = "127.0.0.1";
  return p;
}

// Runs first (the slot is process-wide and never emptied): the accessors before publication.
TEST(ServiceContainer, AccessorsBeforePublication) {
  {
    // The inner block limits the capture to the one call of `global`, so exactly one event is
    // expected.
    log::Capture cap;
    auto g = ServiceContainer::global();
    ASSERT_FALSE(g.ok());
    EXPECT_EQ(g.error(), SystemError::container_not_initialized());
    auto ev = cap->events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].level, log::Level::Warn);
    EXPECT_EQ(ev[0].message, "Container not initialized - call init_container() first");
  }
  // The component accessors end only the calling task.
  for (auto accessor : {+[] { (void)ServiceContainer::context_service(); },
                        +[] { (void)ServiceContainer::database_service_obj(); }}) {
    // The unary plus above turns both lambdas into plain function pointers, giving the list a
    // single element type; each then converts to `std::function`.
    auto out = run_in_task(accessor);
    EXPECT_EQ(out.kind, rt::TaskOutcome::Kind::Failed);
    EXPECT_EQ(out.message, "Container not initialized: ContainerNotInitialized");
  }
  EXPECT_FALSE(ServiceContainer::global().ok());  // still nothing published
}

// Registration runs config, database, mqtt, but `MqttClientService` is expected ahead of the other
// two, so the order must come from the builder and not from the calls.
TEST(ServiceContainer, BuildsEveryComponentOnceInTheFixedOrder) {
  Recorder rec;
  ServiceContainerBuilder builder(rec.factories());
  builder.with_component_parameters(config_params())
      .with_component_parameters(DatabaseServiceParameters{})
      .with_component_parameters(mqtt_params());
  auto c = builder.build();
  EXPECT_EQ(rec.built,
            (std::vector<std::string>{"McpServerService", "TelemetryService", "MqttdService",
                                      "MqttLogService", "MqttClientService", "ConfigService",
                                      "DatabaseService", "ContextService"}));
  ASSERT_TRUE(rec.mqtt_params && rec.config_params && rec.context_params);
  EXPECT_EQ(rec.mqtt_params->client_id, "tamro-velmaris-42");
  EXPECT_EQ(rec.mqtt_params->broker_host, "127.0.0.1");
  EXPECT_EQ(*rec.config_params, config_params());
  // Without context parameters: port 0 and stdio allowed.
  EXPECT_EQ(c.context->mcp_port(), 0);
  EXPECT_TRUE(c.context->allow_stdio());
  EXPECT_EQ(c.resolve<IContext>(), c.context);
  EXPECT_EQ(c.resolve<IConfigService>()->port(), 3456);
}

TEST(ServiceContainer, RegisteredParametersAreConsumedByTheBuild) {
  Recorder rec;
  ServiceContainerBuilder builder(rec.factories());
  builder.with_component_parameters(config_params())
      .with_component_parameters(DatabaseServiceParameters{})
      .with_component_parameters(mqtt_params())
      .with_component_parameters(ContextServiceParameters{.mcp_port = 9, .allow_stdio = false});
  auto c = builder.build();
  EXPECT_EQ(c.context->mcp_port(), 9);
  EXPECT_FALSE(c.context->allow_stdio());
  // A second build has nothing registered any more.
  auto out = run_in_task([&] { (void)builder.build(); });
  // All three required records are gone by now, and the message names the MQTT one because that
  // component is built before config and database.
  EXPECT_EQ(out.message, "There is no default value for `MqttClientService::client_id`");
}

TEST(ServiceContainer, TelemetryIsBuiltOverTheGivenStoresElseFreshOnes) {
  telemetry::TelemetryServiceParameters stores;
  // The name set here tells the two passes apart: the first must report it, while the second,
  // without stores, must report the default `telemetry-service`.
  stores.init_config->value = telemetry::TelemetryInitConfig{"from-parameters", "x", true, true, true, {}};
  for (bool given : {true, false}) {
    Recorder rec;
    ServiceContainerBuilder builder(rec.factories());
    builder.with_component_parameters(config_params())
        .with_component_parameters(DatabaseServiceParameters{})
        .with_component_parameters(mqtt_params());
    if (given) builder.with_component_parameters(stores);
    auto c = builder.build();
    auto t = c.resolve<telemetry::ITelemetryService>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->service_name(), given ? "from-parameters" : "telemetry-service");
  }
}

TEST(ServiceContainer, MissingRecordsWithoutDefaultStopTheBuild) {
  struct Case {
    bool mqtt, config, database;
    const char* message;
  } cases[] = {
      {false, false, false, "There is no default value for `MqttClientService::client_id`"},
      {false, true, true, "There is no default value for `MqttClientService::client_id`"},
      {true, false, true, "There is no default value for `ConfigService::url`"},
      {true, false, false, "There is no default value for `ConfigService::url`"},
      {true, true, false, "There is no default value for `DatabaseService::database_connection`"},
  };
  // The message names the earliest component in build order whose record is missing. With only
  // mqtt registered, config and database are both absent, yet the config message is expected.
  for (const auto& c : cases) {
    Recorder rec;
    auto out = run_in_task([&] {
      ServiceContainerBuilder b(rec.factories());
      if (c.mqtt) b.with_component_parameters(mqtt_params());
      if (c.config) b.with_component_parameters(config_params());
      if (c.database) b.with_component_parameters(DatabaseServiceParameters{});
      (void)b.build();
    });
    EXPECT_EQ(out.kind, rt::TaskOutcome::Kind::Failed) << c.message;
    EXPECT_EQ(out.message, c.message);
    // Nothing after the failing component was built.
    EXPECT_EQ(std::count(rec.built.begin(), rec.built.end(), "ContextService"), 0);
  }
}

TEST(ServiceContainer, PublicationAndReplacement) {
  // The recorder and its builder end with this lambda, so the returned container must not need the
  // factories afterwards.
  auto build = [] {
    Recorder rec;
    ServiceContainerBuilder b(rec.factories());
    b.with_component_parameters(config_params())
        .with_component_parameters(DatabaseServiceParameters{})
        .with_component_parameters(mqtt_params());
    return b.build();
  };
  auto first = build();
  auto first_context = first.context;
  std::weak_ptr<IContext> first_context_alive = first.context;
  EXPECT_FALSE(ServiceContainer::init_container(std::move(first)).has_value());

  auto held = ServiceContainer::global();
  ASSERT_TRUE(held.ok());
  EXPECT_EQ(held.value()->context, first_context);
  EXPECT_EQ(ServiceContainer::context_service(), first_context);
  // Drops the test's own strong reference, leaving the first context owned through the container
  // only; otherwise the last check could not see it expire.
  first_context.reset();

  auto second = build();
  auto second_context = second.context;
  EXPECT_FALSE(ServiceContainer::init_container(std::move(second)).has_value());
  EXPECT_EQ(ServiceContainer::global().value()->context, second_context);
  EXPECT_EQ(ServiceContainer::context_service(), second_context);
  // The handle fetched before still refers to the first container, whose components live on
  // until it is released.
  EXPECT_NE(held.value()->context, second_context);
  EXPECT_FALSE(first_context_alive.expired());
  // Assigning an error releases the held handle, the last owner of the first container once the
  // slot has been refilled.
  held = SystemError::container_not_initialized();
  EXPECT_TRUE(first_context_alive.expired());
}

TEST(ServiceContainer, AccessorsFromManyThreadsSeeTheSameComponents) {
  Recorder rec;
  ServiceContainerBuilder b(rec.factories());
  b.with_component_parameters(config_params())
      .with_component_parameters(DatabaseServiceParameters{})
      .with_component_parameters(mqtt_params());
  auto c = b.build();
  // Copied before the move, as `c` gives its components away on the next line.
  auto expected = c.context;
  (void)ServiceContainer::init_container(std::move(c));
  std::vector<std::thread> threads;
  // Counted rather than asserted in the threads; 8 threads with 1000 reads each make 8000
  // comparisons.
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i)
        if (ServiceContainer::context_service() != expected) ++mismatches;
    });
  // Joining first makes the count final and keeps the captured locals alive until the last thread
  // is done.
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace vel::service
