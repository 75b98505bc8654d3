/*
 * Holds one set of service settings, hands them out by value, checks them on request and prints
 * them as a debug text. Construction only moves the parameters in, so unchecked values stay
 * possible until a caller runs validate(). Each accessor first opens a span through op_span(),
 * which attaches the text from debug(). For that reason debug() reads the fields directly: calling
 * an accessor from it would open another span and recurse without end.
 */
#include "services/config/config_service.hpp"

#include <fmt/format.h>

#include <cmath>
#include <memory>

#include "base/log.hpp"
#include "base/system_error.hpp"
#include "base/text.hpp"

namespace vel::service {

namespace {

// A float as a debug text that always shows it is a float: 1 -> "1.0", 0.25 -> "0.25".
std::string debug_float(double v) {
  // fmt prints the shortest text that reads back as the same value, so 1.0 comes out as "1" and
  // needs the suffix. 1e+20 already shows an exponent, and the isfinite test keeps inf and nan
  // from becoming "inf.0" and "nan.0".
  std::string s = fmt::format("{}", v);
  if (std::isfinite(v) && s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

}  // namespace

std::string BatchConfig::debug() const {
  return fmt::format(
      "BatchConfig {{ max_queue_size: {}, max_export_batch_size: {}, scheduled_delay_ms: {}, "
      "max_export_timeout_ms: {} }}",
      max_queue_size, max_export_batch_size, scheduled_delay_ms, max_export_timeout_ms);
}

std::string TimeoutConfig::debug() const {
  return fmt::format("TimeoutConfig {{ connect_timeout_secs: {}, request_timeout_secs: {} }}",
                     connect_timeout_secs, request_timeout_secs);
}

ConfigService::ConfigService(ConfigServiceParameters p)
    : url_(std::move(p.url)),
      port_(p.port),
      service_name_(std::move(p.service_name)),
      service_version_(std::move(p.service_version)),
      service_namespace_(std::move(p.service_namespace)),
      deployment_environment_(std::move(p.deployment_environment)),
      sample_rate_(p.sample_rate),
      batch_config_(p.batch_config),
      timeout_config_(p.timeout_config) {}

ConfigService ConfigService::from(ConfigServiceParameters p) {
  log::ScopedSpan span(log::Level::Info, kConfigTarget, "from");
  return ConfigService(std::move(p));
}

// These values pass validate(): the name is set, the ratio 1.0 is the upper bound and both batch
// sizes are 8.
ConfigService ConfigService::default_value() {
  return ConfigService(ConfigServiceParameters{
      .url = "127.0.0.1",
      .port = 3456,
      .service_name = "sendraco",
      .service_version = "0.471.70",
      .service_namespace = "tamro",
      .deployment_environment = "development",
      .sample_rate = 1.0,
      .batch_config = {.max_queue_size = 8,
                       .max_export_batch_size = 8,
                       .scheduled_delay_ms = 100,
                       .max_export_timeout_ms = 500},
      .timeout_config = {.connect_timeout_secs = 10, .request_timeout_secs = 5},
  });
}

// Strings are quoted and escaped, numbers are bare. The version, the namespace and the batch
// limits have no accessor, so this text is the only place where they leave the object.
std::string ConfigService::debug() const {
  return fmt::format(
      "ConfigService {{ url: {}, port: {}, service_name: {}, service_version: {}, "
      "service_namespace: {}, deployment_environment: {}, sample_rate: {}, batch_config: {}, "
      "timeout_config: {} }}",
      vel::text::debug_quoted(url_), port_, vel::text::debug_quoted(service_name_), vel::text::debug_quoted(service_version_),
      vel::text::debug_quoted(service_namespace_), vel::text::debug_quoted(deployment_environment_),
      debug_float(sample_rate_), batch_config_.debug(), timeout_config_.debug());
}

// Every operation runs in an INFO span named after it, whose one field `self` is the debug form.
log::ScopedSpan ConfigService::op_span(const char* name) const {
  // The debug text is built only when the level is enabled, which spares disabled logging the
  // formatting on each call. Callers keep the result in a named local, since a discarded span
  // would end before the operation runs.
  return log::ScopedSpan(log::Level::Info, kConfigTarget, name,
                         log::enabled(log::Level::Info, kConfigTarget)
                             ? log::Fields{log::Field("self", log::Value(debug()))}
                             : log::Fields{});
}

// Checks run in a fixed order and the first failure is returned alone. The address, port, delays
// and time-outs are not looked at, so an empty url still validates.
Status ConfigService::validate() const {
  auto span = op_span("validate");
  if (service_name_.empty()) return Error("Service name cannot be empty");
  // Written so that NaN fails too.
  if (!(sample_rate_ >= 0.0 && sample_rate_ <= 1.0))
    return Error("采样率必须在 0.0 到 1.0 之间");
  if (batch_config_.max_queue_size == 0) return Error("最大队列大小必须大于 0");
  if (batch_config_.max_export_batch_size == 0) return Error("最大导出批次大小必须大于 0");
  return ok();
}

std::chrono::seconds ConfigService::request_timeout() const {
  auto span = op_span("request_timeout");
  // Saturate instead of wrapping: a u64 count above the signed range stays the largest duration.
  constexpr auto kMax = static_cast<std::uint64_t>(std::chrono::seconds::max().count());
  // With a 64-bit signed count the limit is 9223372036854775807. Adding the saturated value to a
  // clock's time point would overflow, so callers have to bound it first.
  auto secs = timeout_config_.request_timeout_secs;
  return std::chrono::seconds(static_cast<std::chrono::seconds::rep>(secs > kMax ? kMax : secs));
}

std::optional<std::string> ConfigService::url() const {
  auto span = op_span("url");
  if (url_.empty()) return std::nullopt;
  return url_;
}

std::uint16_t ConfigService::port() const {
  auto span = op_span("port");
  return port_;
}

std::string ConfigService::service_name() const {
  auto span = op_span("service_name");
  return service_name_;
}

std::string ConfigService::deployment_environment() const {
  auto span = op_span("deployment_environment");
  return deployment_environment_;
}

double ConfigService::sample_rate() const {
  auto span = op_span("sample_rate");
  return sample_rate_;
}

// Does not call validate(); the caller gets the service whatever the parameters hold.
std::shared_ptr<IConfigService> make_config_service(ConfigServiceParameters params) {
  return std::make_shared<ConfigService>(std::move(params));
}

}  // namespace vel::service
