/*
 * Checks the config service: the order of its validation rules, the values its getters return, its
 * debug text and the trace spans its operations open. The tests start from one valid parameter
 * record, or from the built-in default, and change only the fields under test before building a
 * service. Validation is compared by exact message text, so rewording a message means changing the
 * expected text here too. The span test depends on call order, because it compares the recorded
 * names as a sequence.
 */
#include "services/config/config_service.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "base/log.hpp"

namespace vel::service {
namespace {

// Builds a fresh record that passes validation, so a test can break one field and know that
// nothing else fails. The debug test spells out these same values, so a change here must be
// repeated there.
ConfigServiceParameters valid_params() {
  ConfigServiceParameters p;
  p.url = "127.0.0.1";
  p.port = 3456;
  p.service_name = "velmaris";
  p.service_version = "0.378.78";
  p.service_namespace = "velmaris";
  p.deployment_environment = "development";
  p.sample_rate = 1.0;
  // Filled by position: queue size 8, export batch size 8, scheduled delay 100 ms, export timeout
  // 500 ms.
  p.batch_config = {8, 8, 100, 500};
  p.timeout_config = {10, 5};
  return p;
}

struct ValidateCase {
  const char* what;
  // A plain function pointer, so the lambdas in the table cannot capture anything; each edits the
  // record passed to it.
  void (*change)(ConfigServiceParameters&);
  const char* error;  // nullptr: success
};

// A case that breaks several rules shows which check runs first: with both sizes 0 the queue
// message wins, and with everything wrong the name message wins. NaN has its own case because it
// compares false with both bounds, so a test for "below 0 or above 1" would let it through.
TEST(ConfigService, ValidateChecksInOrderAndStopsAtTheFirstFailure) {
  const ValidateCase cases[] = {
      {"valid", [](ConfigServiceParameters&) {}, nullptr},
      {"blank name passes", [](ConfigServiceParameters& p) { p.service_name = "   "; }, nullptr},
      {"rate 0.0", [](ConfigServiceParameters& p) { p.sample_rate = 0.0; }, nullptr},
      {"rate 1.0", [](ConfigServiceParameters& p) { p.sample_rate = 1.0; }, nullptr},
      {"other fields unchecked",
       [](ConfigServiceParameters& p) {
         p.url.clear();
         p.port = 0;
         p.service_version.clear();
         p.batch_config.scheduled_delay_ms = 0;
         p.timeout_config = {0, 0};
       },
       nullptr},
      {"empty name", [](ConfigServiceParameters& p) { p.service_name.clear(); },
       "Service name cannot be empty"},
      {"rate above 1", [](ConfigServiceParameters& p) { p.sample_rate = 1.0000001; },
       "采样率必须在 0.0 到 1.0 之间"},
      {"negative rate", [](ConfigServiceParameters& p) { p.sample_rate = -0.1; },
       "采样率必须在 0.0 到 1.0 之间"},
      {"NaN rate", [](ConfigServiceParameters& p) { p.sample_rate = std::numeric_limits<double>::quiet_NaN(); },
       "采样率必须在 0.0 到 1.0 之间"},
      {"queue size 0", [](ConfigServiceParameters& p) { p.batch_config.max_queue_size = 0; },
       "最大队列大小必须大于 0"},
      {"batch size 0", [](ConfigServiceParameters& p) { p.batch_config.max_export_batch_size = 0; },
       "最大导出批次大小必须大于 0"},
      {"both sizes 0: queue first",
       [](ConfigServiceParameters& p) { p.batch_config = {0, 0, 100, 500}; },
       "最大队列大小必须大于 0"},
      {"all wrong: name first",
       [](ConfigServiceParameters& p) {
         p.service_name.clear();
         p.sample_rate = 2;
         p.batch_config = {0, 0, 100, 500};
       },
       "Service name cannot be empty"},
  };
  for (const auto& c : cases) {
    auto p = valid_params();
    c.change(p);
    ConfigService svc(p);
    auto r = svc.validate();
    if (c.error == nullptr) {
      EXPECT_TRUE(r.ok()) << c.what << ": " << (r.ok() ? "" : r.error().text());
    } else {
      // ASSERT leaves the test at once, so the error is read only from a failed result; later
      // cases then do not run.
      ASSERT_FALSE(r.ok()) << c.what;
      EXPECT_EQ(r.error().text(), c.error) << c.what;
    }
  }
}

TEST(ConfigService, DefaultValueIsValid) {
  auto d = ConfigService::default_value();
  EXPECT_TRUE(d.validate().ok());
  EXPECT_EQ(d.url(), "127.0.0.1");
  EXPECT_EQ(d.port(), 3456);
  EXPECT_EQ(d.service_name(), "sendraco");
  EXPECT_EQ(d.request_timeout(), std::chrono::seconds(5));
}

// An empty url comes back as no value, while a single space is returned unchanged, so only
// emptiness counts and nothing is trimmed. Port 0 is likewise passed through as it is.
TEST(ConfigService, GettersReturnTheStoredValues) {
  auto p = valid_params();
  p.url = "";
  ConfigService empty_url(p);
  EXPECT_EQ(empty_url.url(), std::nullopt);

  p.url = " ";
  p.port = 0;
  p.deployment_environment = "staging";
  p.sample_rate = 0.25;
  p.timeout_config.request_timeout_secs = 5;
  ConfigService svc(p);
  EXPECT_EQ(svc.url(), " ");
  EXPECT_EQ(svc.port(), 0);
  EXPECT_EQ(svc.service_name(), "velmaris");
  EXPECT_EQ(svc.deployment_environment(), "staging");
  EXPECT_EQ(svc.sample_rate(), 0.25);
  EXPECT_EQ(svc.request_timeout(), std::chrono::seconds(5));

  // A count beyond the signed range saturates instead of wrapping to a negative duration.
  p.timeout_config.request_timeout_secs = std::numeric_limits<std::uint64_t>::max();
  // Converted directly to a signed 64-bit count, 18446744073709551615 would become -1 second,
  // which this comparison rejects.
  EXPECT_GT(ConfigService(p).request_timeout(), std::chrono::seconds(0));
}

TEST(ConfigService, EveryOperationRunsInAnInfoSpanWithSelf) {
  ConfigService svc(valid_params());
  // Starts after the service is constructed, so the list below holds only spans opened by the
  // calls that follow.
  log::Capture cap;
  (void)svc.validate();
  (void)svc.request_timeout();
  (void)svc.url();
  (void)svc.port();
  (void)svc.service_name();
  (void)svc.deployment_environment();
  (void)svc.sample_rate();
  auto from = ConfigService::from(valid_params());
  (void)from;

  auto spans = cap->opened();
  std::vector<std::string> names;
  for (const auto& s : spans) names.push_back(s->name);
  EXPECT_EQ(names, (std::vector<std::string>{"validate", "request_timeout", "url", "port",
                                             "service_name", "deployment_environment",
                                             "sample_rate", "from"}));
  // Stops before the last span, "from", which has no self field and is checked separately. Writing
  // the bound as i + 1 avoids unsigned wrap-around when the list is empty.
  for (std::size_t i = 0; i + 1 < spans.size(); ++i) {
    EXPECT_EQ(spans[i]->target, "sendraco::services::config");
    EXPECT_EQ(spans[i]->level, log::Level::Info);
    auto fields = spans[i]->fields();
    ASSERT_EQ(fields.size(), 1u) << spans[i]->name;
    EXPECT_EQ(fields[0].name, "self");
  }
  EXPECT_TRUE(spans.back()->fields().empty());  // "from" has no fields
  EXPECT_TRUE(cap->events().empty());
}

// The match is exact: strings are quoted, nested records carry their type name, and the rate
// prints as 1.0 rather than 1. Adding, renaming or reordering a field in the output breaks it.
TEST(ConfigService, DebugFormNamesEveryFieldWithItsValue) {
  EXPECT_EQ(ConfigService(valid_params()).debug(),
            "ConfigService { url: \"127.0.0.1\", port: 3456, service_name: \"velmaris\", "
            "service_version: \"0.378.78\", service_namespace: \"velmaris\", "
            "deployment_environment: \"development\", sample_rate: 1.0, batch_config: "
            "BatchConfig { max_queue_size: 8, max_export_batch_size: 8, scheduled_delay_ms: 100, "
            "max_export_timeout_ms: 500 }, timeout_config: TimeoutConfig { connect_timeout_secs: "
            "10, request_timeout_secs: 5 } }");
}

}  // namespace
}  // namespace vel::service
