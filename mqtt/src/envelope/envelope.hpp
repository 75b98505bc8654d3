// The JSON envelope around event and status payloads.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace vel::mqtt {

// Keys, in this order: "id", "type", "version", "correlationId" (left out when absent),
// "source", "ts", "payload".
struct TamroEnvelope {
  std::string id;        // random UUID v4, hyphenated lower case
  std::string type;      // the caller's message type
  std::string version;   // envelope format version, "1.0.0"
  std::optional<std::string> correlation_id;
  std::string source;    // sender id
  std::string ts;        // creation time, UTC, RFC 3339 with milliseconds and "Z"
  nlohmann::json payload;

  // The compact JSON text; fails (and yields the writer's error) when a text is not valid UTF-8.
  Result<std::string> to_json() const;
  // Reads an envelope from JSON text with the same keys; unknown keys are ignored.
  static Result<TamroEnvelope> from_json(std::string_view text);

  friend bool operator==(const TamroEnvelope&, const TamroEnvelope&) = default;
};

inline constexpr const char* kEnvelopeVersion = "1.0.0";

// A new envelope with a fresh id and the current UTC time.
TamroEnvelope create_envelope(std::string type, std::string source, nlohmann::json payload,
                              std::optional<std::string> correlation_id);

// A random version-4 UUID as 36 characters of hyphenated lower-case hex.
std::string new_uuid_v4();

// `t` as RFC 3339 in UTC with exactly three fractional digits and "Z", e.g.
// 2026-01-31T08:15:02.047Z.
std::string format_utc_millis(std::chrono::system_clock::time_point t);

}  // namespace vel::mqtt
