// `TelemetryConfig`: settings for shipping telemetry to a collector, with built-in defaults, the
// process-wide default instance `TELEMETRY_CONFIG` and a reader of nine environment variables.
// Nothing in the service reads these settings yet; the reader is for the telemetry export.
//
// Thread safety: `default_ref()` initialises the shared instance once, safely across threads, and
// it never changes afterwards; the other operations build new records.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vel::service {

// Whole seconds, unsigned 64-bit like the environment values they come from.
using Seconds = std::chrono::duration<std::uint64_t>;

// The collector's default address: plain HTTP, host only, on the loopback interface.
inline constexpr const char* kDefaultTelemetryCollectorEndpoint = "http://127.0.0.1";
// A placeholder authorization value, not a credential.
inline constexpr const char* kDefaultTelemetryAuthToken = "Bearer <replace-with-token>";

struct TelemetryConfig {
  std::string collector_endpoint;
  std::string auth_token;  // never logged
  std::string tenant;
  Seconds request_timeout{0};
  Seconds success_rate_window{0};
  std::size_t backlog_threshold = 0;
  std::size_t max_inflight_events = 0;
  Seconds credential_poll_interval{0};
  std::uint32_t max_retry_attempts = 0;

  // A new record holding the built-in defaults.
  static TelemetryConfig defaults();
  // The process-wide default instance, created from `defaults()` on first use.
  static const TelemetryConfig& default_ref();
  // A copy of the default instance with every given value in place of the field's value.
  static TelemetryConfig with_overrides(std::optional<std::string> collector_endpoint,
                                        std::optional<std::string> auth_token,
                                        std::optional<std::string> tenant,
                                        std::optional<Seconds> request_timeout,
                                        std::optional<Seconds> success_rate_window,
                                        std::optional<std::size_t> backlog_threshold,
                                        std::optional<std::size_t> max_inflight_events,
                                        std::optional<Seconds> credential_poll_interval,
                                        std::optional<std::uint32_t> max_retry_attempts);
  // The defaults with the values of the TELEMETRY_* environment variables that are set and
  // acceptable; logs what it ignored, clamped or replaced (never the token's value).
  static TelemetryConfig from_env();

  friend bool operator==(const TelemetryConfig&, const TelemetryConfig&) = default;
};

// Reads an unsigned decimal number: digits only, with one optional leading "+".  Returns the value,
// or the reader's message for an empty text, an invalid digit or a value too large for `T`.
template <class T>
std::variant<T, std::string> parse_unsigned(std::string_view text);

extern template std::variant<std::uint32_t, std::string> parse_unsigned(std::string_view);
extern template std::variant<std::uint64_t, std::string> parse_unsigned(std::string_view);

}  // namespace vel::service
