/*
 * Builds the telemetry settings by laying values from environment variables over built-in
 * defaults. from_env() reads each variable into an optional, and with_overrides() copies the
 * shared defaults and replaces just the fields whose optional is set. A number that does not parse
 * therefore falls back to its default instead of failing start-up. Range rules for the poll
 * interval and the retry count live in from_env() alone, and it also logs which settings were
 * overridden, by name and without their values.
 */
#include "services/config/telemetry_config.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <limits>
#include <vector>

#include "base/log.hpp"
#include "base/platform.hpp"
#include "services/config/config_service.hpp"

namespace vel::service {

// Returns the number, or the reason as text in the other alternative. One leading plus is
// accepted, so "+5" gives 5, while "+", "-1" and " 5" are invalid digits.
template <class T>
std::variant<T, std::string> parse_unsigned(std::string_view text) {
  if (text.empty()) return std::string("cannot parse integer from empty string");
  std::string_view digits = text;
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::string("invalid digit found in string");
  // Left to right, the first failure wins (as the standard number readers do).
  T value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::string("invalid digit found in string");
    auto d = static_cast<T>(c - '0');
    // Tests before multiplying, as unsigned arithmetic would wrap silently. For 32 bits,
    // 4294967295 arrives with value 429496729 and d 5, and (max - 5) / 10 is 429496729, so it
    // fits. With a last digit of 6 the bound drops to 429496728 and the number is refused.
    if (value > (std::numeric_limits<T>::max() - d) / 10)
      return std::string("number too large to fit in target type");
    value = static_cast<T>(value * 10 + d);
  }
  return value;
}

// The template's body is in this source file, so other files can link only against the types
// instantiated here. A new type used elsewhere needs its own line.
template std::variant<std::uint32_t, std::string> parse_unsigned(std::string_view);
template std::variant<std::uint64_t, std::string> parse_unsigned(std::string_view);

TelemetryConfig TelemetryConfig::defaults() {
  return TelemetryConfig{
      .collector_endpoint = kDefaultTelemetryCollectorEndpoint,
      .auth_token = kDefaultTelemetryAuthToken,
      .tenant = "openobserve-default",
      .request_timeout = Seconds(5),
      .success_rate_window = Seconds(300),
      .backlog_threshold = 5000,
      .max_inflight_events = 10000,
      .credential_poll_interval = Seconds(60),
      .max_retry_attempts = 3,
  };
}

// Built on the first call, once even if several threads arrive together, and valid until the
// program ends.
const TelemetryConfig& TelemetryConfig::default_ref() {
  static const TelemetryConfig TELEMETRY_CONFIG = defaults();
  return TELEMETRY_CONFIG;
}

// An unset optional keeps the default; a set one is taken as it is, including 0 or an empty
// string. Neighbouring parameters share types, so swapped arguments still compile.
TelemetryConfig TelemetryConfig::with_overrides(
    std::optional<std::string> collector_endpoint, std::optional<std::string> auth_token,
    std::optional<std::string> tenant, std::optional<Seconds> request_timeout,
    std::optional<Seconds> success_rate_window, std::optional<std::size_t> backlog_threshold,
    std::optional<std::size_t> max_inflight_events,
    std::optional<Seconds> credential_poll_interval,
    std::optional<std::uint32_t> max_retry_attempts) {
  TelemetryConfig c = default_ref();
  if (collector_endpoint) c.collector_endpoint = std::move(*collector_endpoint);
  if (auth_token) c.auth_token = std::move(*auth_token);
  if (tenant) c.tenant = std::move(*tenant);
  if (request_timeout) c.request_timeout = *request_timeout;
  if (success_rate_window) c.success_rate_window = *success_rate_window;
  if (backlog_threshold) c.backlog_threshold = *backlog_threshold;
  if (max_inflight_events) c.max_inflight_events = *max_inflight_events;
  if (credential_poll_interval) c.credential_poll_interval = *credential_poll_interval;
  if (max_retry_attempts) c.max_retry_attempts = *max_retry_attempts;
  return c;
}

namespace {

// The variable's number, or nullopt when it is unset, not valid text or not acceptable.
template <class T>
std::optional<T> quiet_number(const char* name) {
  auto v = platform::env_var(name);
  if (!v) return std::nullopt;
  auto r = parse_unsigned<T>(*v);
  // The parser's error text is dropped here, so a mistyped value leaves no trace in the log. Zero
  // is a number like the others and is passed on.
  if (auto* n = std::get_if<T>(&r)) return *n;
  return std::nullopt;
}

}  // namespace

TelemetryConfig TelemetryConfig::from_env() {
  constexpr const char* kPollVar = "TELEMETRY_CREDENTIAL_POLL_INTERVAL_SECS";
  constexpr const char* kRetryVar = "TELEMETRY_MAX_RETRY_ATTEMPTS";
  constexpr std::uint64_t kMaxPollSecs = 60;
  // Used only in the warning text. It has to match max_retry_attempts in defaults(), which is
  // where the effective value comes from.
  constexpr std::uint32_t kDefaultRetries = 3;

  auto endpoint = platform::env_var("TELEMETRY_COLLECTOR_ENDPOINT");
  auto token = platform::env_var("TELEMETRY_AUTH_TOKEN");
  auto tenant = platform::env_var("TELEMETRY_TENANT");
  std::optional<Seconds> request_timeout, success_window, poll_interval;
  if (auto n = quiet_number<std::uint64_t>("TELEMETRY_REQUEST_TIMEOUT_SECS")) request_timeout = Seconds(*n);
  if (auto n = quiet_number<std::uint64_t>("TELEMETRY_SUCCESS_WINDOW_SECS")) success_window = Seconds(*n);
  auto backlog = quiet_number<std::size_t>("TELEMETRY_BACKLOG_THRESHOLD");
  auto inflight = quiet_number<std::size_t>("TELEMETRY_MAX_INFLIGHT_EVENTS");

  // Unlike the quiet numbers above, a bad value here is logged. "45" gives 45 s, "120" is cut to
  // 60 s, and "0" or "abc" leaves the optional unset, so the default of 60 s applies.
  if (auto v = platform::env_var(kPollVar)) {
    auto r = parse_unsigned<std::uint64_t>(*v);
    if (auto* err = std::get_if<std::string>(&r)) {
      log::warn(kConfigTarget, fmt::format("Failed to parse {}: {}", kPollVar, *err));
    } else if (auto n = std::get<std::uint64_t>(r); n == 0) {
      log::warn(kConfigTarget,
                "Ignoring TELEMETRY_CREDENTIAL_POLL_INTERVAL_SECS=0; polling interval must be >=1s");
    } else if (n > kMaxPollSecs) {
      log::warn(kConfigTarget,
                fmt::format("Clamping TELEMETRY_CREDENTIAL_POLL_INTERVAL_SECS={}s to {}s (spec "
                            "mandates <=60s)",
                            n, kMaxPollSecs));
      // A clamped value still counts as an override and is named in the list below.
      poll_interval = Seconds(kMaxPollSecs);
    } else {
      poll_interval = Seconds(n);
    }
  }

  // Zero and unreadable texts are ignored with a warning. There is no upper limit beyond the
  // 32-bit range.
  std::optional<std::uint32_t> retries;
  if (auto v = platform::env_var(kRetryVar)) {
    auto r = parse_unsigned<std::uint32_t>(*v);
    if (auto* err = std::get_if<std::string>(&r)) {
      log::warn(kConfigTarget, fmt::format("Failed to parse {}: {}", kRetryVar, *err));
    } else if (auto n = std::get<std::uint32_t>(r); n == 0) {
      log::warn(kConfigTarget,
                fmt::format("Ignoring TELEMETRY_MAX_RETRY_ATTEMPTS=0; using default {}", kDefaultRetries));
    } else {
      retries = n;
    }
  }

  // Lists what was set, even where the value equals the default. The token is left out because it
  // gets a warning of its own below.
  std::vector<std::string_view> overridden;
  if (endpoint) overridden.push_back("collector_endpoint");
  if (tenant) overridden.push_back("tenant");
  if (request_timeout) overridden.push_back("request_timeout");
  if (success_window) overridden.push_back("success_rate_window");
  if (backlog) overridden.push_back("backlog_threshold");
  if (inflight) overridden.push_back("max_inflight_events");
  if (poll_interval) overridden.push_back("credential_poll_interval");
  if (retries) overridden.push_back("max_retry_attempts");
  // Noted before the optionals are moved from, so the logging below does not depend on their state
  // after the move.
  const bool token_given = token.has_value();

  TelemetryConfig c = with_overrides(std::move(endpoint), std::move(token), std::move(tenant),
                                     request_timeout, success_window, backlog, inflight,
                                     poll_interval, retries);

  if (!overridden.empty())
    log::info(kConfigTarget, "Telemetry configuration overrides detected via environment variables",
              {{"fields", log::Value(fmt::format("{}", fmt::join(overridden, ",")))}});
  if (token_given)
    log::warn(kConfigTarget,
              "Telemetry auth token overridden via TELEMETRY_AUTH_TOKEN; ensure rotation is tracked "
              "and secret hot-swap is validated");
  return c;
}

}  // namespace vel::service
