// The standard OpenTelemetry environment variables as the SDK settings read them: defaults, the
// kinds of values and their bounds, a signal's own variable over the general one, one warning per
// variable not taken (never showing a header's value), lists of pairs, files, the batch sizes.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "otel/settings.hpp"
#include "test_support.hpp"

namespace vel::otel::sdk {
namespace {

using namespace std::chrono_literals;
using Env = std::map<std::string, std::string>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Lets a test state its whole environment as a map, so a variable it does not list counts as
// unset.
SdkSettings read(const Env& env) { return read_settings(telemetry::testing::env_of(env)); }

// Ends each line with a newline, so no warnings give an empty string and one warning gives its
// text plus "\n"; the batch test compares against exactly that.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST(SdkSettings, WithoutVariablesTheDefaultsHold) {
  auto s = read({});
  for (const auto& e : s.exporters) {
    EXPECT_EQ(e.timeout, 10s);
    EXPECT_TRUE(e.headers.empty());
    EXPECT_FALSE(e.gzip);
    EXPECT_EQ(e.ca_file, "");
    EXPECT_EQ(e.client_certificate, "");
    EXPECT_EQ(e.client_key, "");
  }
  // Spans and logs have the same default sizes but not the same delay: 5000 ms for spans, 1000 ms
  // for logs.
  EXPECT_EQ(s.span_batch.max_queue, 2048u);
  EXPECT_EQ(s.span_batch.max_batch, 512u);
  EXPECT_EQ(s.span_batch.delay, 5000ms);
  EXPECT_EQ(s.span_batch.export_timeout, 30000ms);
  EXPECT_EQ(s.log_batch.max_queue, 2048u);
  EXPECT_EQ(s.log_batch.max_batch, 512u);
  EXPECT_EQ(s.log_batch.delay, 1000ms);
  EXPECT_EQ(s.log_batch.export_timeout, 30000ms);
  EXPECT_EQ(s.metric_export_timeout, 30000ms);
  EXPECT_EQ(s.temporality, Temporality::Cumulative);
  EXPECT_TRUE(s.resource.empty());
  EXPECT_TRUE(s.warnings.empty());
}

TEST(SdkSettings, NumbersWithinTheirBoundsElseOneWarningAndTheDefault) {
  struct Case {
    std::string name, value;
    std::chrono::milliseconds expected;
    std::string warning;  // empty: none
  };
  auto delay = [](const SdkSettings& s) { return s.span_batch.delay; };
  // Blanks around a number are trimmed, but signs, fractions and units are refused. The upper
  // bound 2147483647 is itself accepted and one more is not. A refused value leaves the default in
  // place and yields one warning that quotes it.
  const std::vector<Case> cases = {
      {"OTEL_EXPORTER_OTLP_TIMEOUT", "2500", 2500ms, ""},
      {"OTEL_EXPORTER_OTLP_TIMEOUT", " 42\t", 42ms, ""},
      {"OTEL_EXPORTER_OTLP_TIMEOUT", "0", kLongestTimeout, ""},  // no limit
      {"OTEL_EXPORTER_OTLP_TIMEOUT", "2147483647", 2147483647ms, ""},
      {"OTEL_EXPORTER_OTLP_TIMEOUT", "", 10s, ""},  // empty counts as unset
      {"OTEL_EXPORTER_OTLP_TIMEOUT", "-1", 10s,
       "OTEL_EXPORTER_OTLP_TIMEOUT ignored: \"-1\" is not a whole number from 0 to 2147483647"},
      {"OTEL_EXPORTER_OTLP_TIMEOUT", "2147483648", 10s,
       "OTEL_EXPORTER_OTLP_TIMEOUT ignored: \"2147483648\" is not a whole number from 0 to 2147483647"},
      {"OTEL_EXPORTER_OTLP_TIMEOUT", "1.5", 10s,
       "OTEL_EXPORTER_OTLP_TIMEOUT ignored: \"1.5\" is not a whole number from 0 to 2147483647"},
      {"OTEL_EXPORTER_OTLP_TIMEOUT", "10s", 10s,
       "OTEL_EXPORTER_OTLP_TIMEOUT ignored: \"10s\" is not a whole number from 0 to 2147483647"},
      {"OTEL_EXPORTER_OTLP_TIMEOUT", "+5", 10s,
       "OTEL_EXPORTER_OTLP_TIMEOUT ignored: \"+5\" is not a whole number from 0 to 2147483647"},
      {"OTEL_BSP_SCHEDULE_DELAY", "0", 0ms, ""},  // a delay of 0 is no delay, not "no limit"
      {"OTEL_BSP_SCHEDULE_DELAY", "abc", 5000ms,
       "OTEL_BSP_SCHEDULE_DELAY ignored: \"abc\" is not a whole number from 0 to 2147483647"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + "=" + c.value);
    auto s = read({{c.name, c.value}});
    // The general timeout applies to any signal without a variable of its own, so reading it
    // through the log exporter is enough.
    auto got = c.name == "OTEL_BSP_SCHEDULE_DELAY" ? delay(s) : s.exporter(Signal::Logs).timeout;
    EXPECT_EQ(got, c.expected);
    if (c.warning.empty())
      EXPECT_TRUE(s.warnings.empty()) << joined(s.warnings);
    else
      EXPECT_EQ(s.warnings, std::vector<std::string>{c.warning});
  }
  // Sizes start at 1.
  auto s = read({{"OTEL_BLRP_MAX_QUEUE_SIZE", "0"}, {"OTEL_BSP_MAX_QUEUE_SIZE", "4096"}});
  // A refused variable does not disturb its neighbour: the log queue returns to 2048 while the
  // span queue takes 4096.
  EXPECT_EQ(s.log_batch.max_queue, 2048u);
  EXPECT_EQ(s.span_batch.max_queue, 4096u);
  EXPECT_EQ(s.warnings, std::vector<std::string>{
                            "OTEL_BLRP_MAX_QUEUE_SIZE ignored: \"0\" is not a whole number from 1 to 2147483647"});
}

TEST(SdkSettings, ASignalsOwnVariableWinsAndAnInvalidOneLeavesTheGeneral) {
  // One environment covers the combinations: a valid own value over a general one, an invalid own
  // value, an own value that switches something off, and signals with no value of their own.
  auto s = read({{"OTEL_EXPORTER_OTLP_TIMEOUT", "2000"},
                 {"OTEL_EXPORTER_OTLP_TRACES_TIMEOUT", "500"},
                 {"OTEL_EXPORTER_OTLP_METRICS_TIMEOUT", "soon"},
                 {"OTEL_EXPORTER_OTLP_COMPRESSION", "GZIP"},
                 {"OTEL_EXPORTER_OTLP_LOGS_COMPRESSION", "none"},
                 {"OTEL_EXPORTER_OTLP_HEADERS", "k=general"},
                 {"OTEL_EXPORTER_OTLP_METRICS_HEADERS", "m=1"}});
  EXPECT_EQ(s.exporter(Signal::Traces).timeout, 500ms);
  // "soon" is refused, and the fallback is the general 2000 ms, not the built-in 10 s.
  EXPECT_EQ(s.exporter(Signal::Metrics).timeout, 2000ms);
  EXPECT_EQ(s.exporter(Signal::Logs).timeout, 2000ms);
  // "GZIP" is accepted, so the case of the value does not matter.
  EXPECT_TRUE(s.exporter(Signal::Traces).gzip);
  EXPECT_TRUE(s.exporter(Signal::Metrics).gzip);
  // "none" is a value in its own right and overrides the general gzip; it is not treated as unset.
  EXPECT_FALSE(s.exporter(Signal::Logs).gzip);
  // A signal's own list replaces the general one, it does not add to it.
  EXPECT_EQ(s.exporter(Signal::Traces).headers, (Pairs{{"k", "general"}}));
  EXPECT_EQ(s.exporter(Signal::Metrics).headers, (Pairs{{"m", "1"}}));
  EXPECT_EQ(s.warnings,
            std::vector<std::string>{
                "OTEL_EXPORTER_OTLP_METRICS_TIMEOUT ignored: \"soon\" is not a whole number from 0 to 2147483647"});

  // The general variable serves three signals and is warned of once.
  s = read({{"OTEL_EXPORTER_OTLP_COMPRESSION", "zstd"}, {"OTEL_EXPORTER_OTLP_METRICS_TEMPORALITY_PREFERENCE", "sum"}});
  // An unknown compression leaves the bodies uncompressed for all signals.
  for (const auto& e : s.exporters) EXPECT_FALSE(e.gzip);
  EXPECT_EQ(s.temporality, Temporality::Cumulative);
  // Warnings are compared as an ordered list, so the order in which the settings are read is part
  // of what this checks.
  EXPECT_EQ(s.warnings, (std::vector<std::string>{
                            "OTEL_EXPORTER_OTLP_COMPRESSION ignored: \"zstd\" is not one of none, gzip",
                            "OTEL_EXPORTER_OTLP_METRICS_TEMPORALITY_PREFERENCE ignored: \"sum\" is not one of "
                            "cumulative, delta, lowmemory"}));
}

TEST(SdkSettings, TemporalityPreference) {
  // The values are matched without regard to case, and "lowmemory" gives the same setting as
  // "delta".
  const std::vector<std::pair<std::string, Temporality>> cases = {
      {"cumulative", Temporality::Cumulative}, {"Delta", Temporality::Delta}, {"LOWMEMORY", Temporality::Delta}};
  for (const auto& [value, expected] : cases) {
    auto s = read({{"OTEL_EXPORTER_OTLP_METRICS_TEMPORALITY_PREFERENCE", value}});
    EXPECT_EQ(s.temporality, expected) << value;
    EXPECT_TRUE(s.warnings.empty());
  }
  EXPECT_EQ(read({{"OTEL_METRIC_EXPORT_TIMEOUT", "1500"}}).metric_export_timeout, 1500ms);
}

TEST(SdkSettings, HeadersArePercentDecodedPairsAndABadListIsDroppedWithoutShowingIt) {
  auto s = read({{"OTEL_EXPORTER_OTLP_HEADERS",
                  "api-key=s%3Dcr%20et , X-Tenant = acme,,x-empty=,a=1,A=2,note=x=y"}});
  // The list is split at commas and blanks around keys and values are trimmed. The empty element
  // between two commas is skipped without a warning, and a key with an empty value is allowed.
  EXPECT_TRUE(s.warnings.empty()) << joined(s.warnings);
  // Escapes are decoded after splitting, so %3D becomes an "=" inside the value, and only the
  // first "=" of an element separates key from value. Header names compare without regard to case:
  // "A=2" replaces the value of "a" but keeps its place and spelling.
  EXPECT_EQ(s.exporter(Signal::Traces).headers,
            (Pairs{{"api-key", "s=cr et"}, {"X-Tenant", "acme"}, {"x-empty", ""}, {"a", "2"}, {"note", "x=y"}}));

  struct Case {
    std::string value, why;
  };
  // Elements are counted from 1. One bad element rejects the whole list, even when others are
  // fine, as in the first case. Control characters are looked for after decoding, because %0D%0A
  // would otherwise become a line break and start another header.
  const std::vector<Case> cases = {
      {"a=1,secret-only", "its element 2 is not a key=value pair"},
      {"k=secret%zz", "its element 1 has a malformed percent escape"},
      {"k=secret%4", "its element 1 has a malformed percent escape"},
      {"=secret", "its element 1 has an empty key"},
      {"bad key=secret", "its element 1 has a key that is not a header name"},
      {"k=secret%0D%0AInjected: yes", "its element 1 has a value with a control character"},
      {"k=secret%00", "its element 1 has a value with a control character"},
      {"k=secret%FF", "its element 1 is not UTF-8 once decoded"},
      {"content-type=secret", "its element 1 names a header the exporter sets itself"},
      {"Host=secret", "its element 1 names a header the exporter sets itself"},
  };
  for (const auto& c : cases) {
    s = read({{"OTEL_EXPORTER_OTLP_LOGS_HEADERS", c.value}, {"OTEL_EXPORTER_OTLP_HEADERS", "g=1"}});
    EXPECT_EQ(s.warnings, std::vector<std::string>{"OTEL_EXPORTER_OTLP_LOGS_HEADERS ignored: " + c.why}) << c.value;
    // Every case has the word "secret" in its value, so this fails as soon as a reason quotes any
    // part of it. Header values are often credentials and must not end up in a log.
    EXPECT_EQ(joined(s.warnings).find("secret"), std::string::npos);
    // Not taken: the general list applies to the signal, as if its own were unset.
    EXPECT_EQ(s.exporter(Signal::Logs).headers, (Pairs{{"g", "1"}})) << c.value;
  }
}

TEST(SdkSettings, ResourceAttributesAreAddedAfterTheServicesOwn) {
  auto s = read({{"OTEL_RESOURCE_ATTRIBUTES",
                  "deployment.environment=prod, service.name=other,team=a%2Cb%3Dc,telemetry.sdk.language=go"}});
  EXPECT_TRUE(s.warnings.empty()) << joined(s.warnings);
  // The service's own attributes win: the variable also names "service.name" and
  // "telemetry.sdk.language", and both keep the values set in code.
  auto res = Resource::for_service("velmaris", s.resource);
  std::map<std::string, std::string> attrs;
  // The access throws if an attribute is not a string, which would fail the test.
  for (const auto& [k, v] : res.attributes) attrs[k] = std::get<std::string>(v);
  // The count is taken from the list, since the map above would hide a key entered twice. Four
  // attributes are the service's own, and two of the variable's four are new.
  EXPECT_EQ(res.attributes.size(), 6u);
  EXPECT_EQ(attrs["service.name"], "velmaris");
  EXPECT_EQ(attrs["telemetry.sdk.language"], "cpp");
  EXPECT_EQ(attrs["deployment.environment"], "prod");
  // An escaped comma and equals sign survive the splitting and end up in the value.
  EXPECT_EQ(attrs["team"], "a,b=c");

  // A fault anywhere drops the whole list (resource keys need not be header names).
  s = read({{"OTEL_RESOURCE_ATTRIBUTES", "my key=1,broken"}});
  // The first pair is valid, blank in its key included, but it is dropped along with the broken
  // second one.
  EXPECT_TRUE(s.resource.empty());
  EXPECT_EQ(s.warnings,
            std::vector<std::string>{"OTEL_RESOURCE_ATTRIBUTES ignored: its element 2 is not a key=value pair"});
}

TEST(SdkSettings, CertificateFilesMustBeReadableFiles) {
  telemetry::testing::TempDir dir;
  auto pem = (dir.path / "ca.pem").string();
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // settings are read. A lone header line is enough: the check is whether the file can be read,
  // not whether it holds a certificate.
  std::ofstream(pem) << "-----BEGIN CERTIFICATE-----\n";
  auto s = read({{"OTEL_EXPORTER_OTLP_CERTIFICATE", pem},
                 {"OTEL_EXPORTER_OTLP_TRACES_CLIENT_CERTIFICATE", pem},
                 {"OTEL_EXPORTER_OTLP_TRACES_CLIENT_KEY", (dir.path / "missing.key").string()},
                 {"OTEL_EXPORTER_OTLP_METRICS_CERTIFICATE", dir.path.string()}});
  EXPECT_EQ(s.exporter(Signal::Traces).ca_file, pem);
  EXPECT_EQ(s.exporter(Signal::Metrics).ca_file, pem);  // its own is a folder: the general one
  // A client certificate is kept even though the key that goes with it was refused; the two are
  // checked one by one.
  EXPECT_EQ(s.exporter(Signal::Traces).client_certificate, pem);
  EXPECT_EQ(s.exporter(Signal::Logs).client_certificate, "");
  EXPECT_EQ(s.exporter(Signal::Traces).client_key, "");
  ASSERT_EQ(s.warnings.size(), 2u) << joined(s.warnings);
  EXPECT_EQ(s.warnings[0], "OTEL_EXPORTER_OTLP_TRACES_CLIENT_KEY ignored: \"" + (dir.path / "missing.key").string() +
                               "\" is not a readable file (No such file or directory)");
  // Opening a folder is reported with a reason of its own rather than with a system error.
  EXPECT_EQ(s.warnings[1], "OTEL_EXPORTER_OTLP_METRICS_CERTIFICATE ignored: \"" + dir.path.string() +
                               "\" is not a readable file (not a file)");
}

TEST(SdkSettings, TheBatchNeverExceedsTheQueue) {
  struct Case {
    Env env;
    std::size_t queue, batch;
    std::string warning;
  };
  // A default batch that is too large is cut silently, while one set explicitly is refused with a
  // warning. The default then takes its place and is cut in turn: a batch of 200 with a queue of
  // 100 gives 512, then 100. With the queue at 2048, a batch of 4096 falls back to 512, not to
  // 2048. A batch as large as the queue is allowed.
  const std::vector<Case> cases = {
      {{{"OTEL_BSP_MAX_QUEUE_SIZE", "100"}}, 100, 100, ""},  // the default batch is cut to the queue
      {{{"OTEL_BSP_MAX_QUEUE_SIZE", "100"}, {"OTEL_BSP_MAX_EXPORT_BATCH_SIZE", "40"}}, 100, 40, ""},
      {{{"OTEL_BSP_MAX_QUEUE_SIZE", "100"}, {"OTEL_BSP_MAX_EXPORT_BATCH_SIZE", "200"}}, 100, 100,
       "OTEL_BSP_MAX_EXPORT_BATCH_SIZE ignored: 200 is more than the queue size 100"},
      {{{"OTEL_BSP_MAX_EXPORT_BATCH_SIZE", "4096"}}, 2048, 512,
       "OTEL_BSP_MAX_EXPORT_BATCH_SIZE ignored: 4096 is more than the queue size 2048"},
      {{{"OTEL_BSP_MAX_EXPORT_BATCH_SIZE", "1"}}, 2048, 1, ""},
  };
  for (const auto& c : cases) {
    auto s = read(c.env);
    EXPECT_EQ(s.span_batch.max_queue, c.queue);
    EXPECT_EQ(s.span_batch.max_batch, c.batch);
    EXPECT_EQ(s.log_batch.max_batch, 512u);  // the log processor has variables of its own
    EXPECT_EQ(joined(s.warnings), c.warning.empty() ? "" : c.warning + "\n");
  }
  auto s = read({{"OTEL_BLRP_MAX_QUEUE_SIZE", "10"}, {"OTEL_BLRP_MAX_EXPORT_BATCH_SIZE", "5"},
                 {"OTEL_BLRP_SCHEDULE_DELAY", "250"}, {"OTEL_BLRP_EXPORT_TIMEOUT", "0"}});
  EXPECT_EQ(s.log_batch.max_queue, 10u);
  EXPECT_EQ(s.log_batch.max_batch, 5u);
  EXPECT_EQ(s.log_batch.delay, 250ms);
  // For an export timeout 0 means no limit, unlike for a delay, where it means no waiting.
  EXPECT_EQ(s.log_batch.export_timeout, kLongestTimeout);
  // The log processor's variables leave the span processor at its defaults.
  EXPECT_EQ(s.span_batch.delay, 5000ms);
}

TEST(SdkSettings, TheServicesCredentialReplacesAnAuthorizationHeader) {
  Pairs env = {{"authorization", "Bearer from-env"}, {"x-tenant", "acme"}};
  // Without a credential of its own the service leaves the list as it is, including an
  // authorization header from the environment.
  EXPECT_EQ(with_authorization(env, std::nullopt), env);
  // The header name is matched without regard to case, so the lower-case entry is removed instead
  // of being sent next to the new one. The others keep their order and the credential goes last.
  EXPECT_EQ(with_authorization(env, "Basic dXNlcjpwYXNz"),
            (Pairs{{"x-tenant", "acme"}, {"Authorization", "Basic dXNlcjpwYXNz"}}));
  EXPECT_EQ(with_authorization({}, "Basic x"), (Pairs{{"Authorization", "Basic x"}}));
}

}  // namespace
}  // namespace vel::otel::sdk
