// The SDK settings that the standard OpenTelemetry environment variables give: for each signal the
// exporter's time-out, extra headers, compression and TLS files; the span and log batch
// processors; the periodic metric reader's export time-out and temporality; extra resource
// attributes.  `read_settings` reads them once, through one table of variables (settings.cpp).
//
// What the service sets itself is not among them: the collector endpoint, the metric interval and
// `service.name` come from the service, and its collector credential wins over an "Authorization"
// entry of the headers variables (the telemetry component merges the two).
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "otel/batch.hpp"
#include "otel/data.hpp"

namespace vel::otel::sdk {

// The per-request time-out of an export when no variable sets one.
inline constexpr std::chrono::milliseconds kExportTimeout{10000};
// The longest time a time-out variable can give, 2^31 - 1 ms (24.8 days); a time-out of 0, which
// the variables define as "no limit", is taken as this.
inline constexpr std::chrono::milliseconds kLongestTimeout{2147483647};

enum class Signal { Traces = 0, Metrics = 1, Logs = 2 };

// One exporter's settings.  The headers are secrets (they carry credentials): nothing logs them.
struct ExporterSettings {
  std::chrono::milliseconds timeout = kExportTimeout;
  // Extra request headers, in the order given, names unique without regard to case.
  std::vector<std::pair<std::string, std::string>> headers;
  bool gzip = false;               // request bodies gzip-compressed, with "Content-Encoding: gzip"
  std::string ca_file;             // PEM file of trusted certificates; empty: the system's store
  std::string client_certificate;  // PEM client certificate (chain) for mutual TLS; empty: none
  std::string client_key;          // its PEM private key; empty: none, or in the certificate file
};

struct SdkSettings {
  std::array<ExporterSettings, 3> exporters;  // indexed by Signal
  BatchSettings span_batch;                   // the OpenTelemetry defaults: 2048, 512, 5 s, 30 s
  BatchSettings log_batch{2048, 512, std::chrono::milliseconds(1000)};
  // The periodic metric reader: how long one collection and export may take, and whether
  // counters and histograms export their change since the last export (delta) or their total.
  std::chrono::milliseconds metric_export_timeout{30000};
  Temporality temporality = Temporality::Cumulative;
  // Attributes added to the resource of every signal, after the service's own (which win).
  Attributes resource;
  // One line per variable that was set but not taken, naming it (never showing a secret).
  std::vector<std::string> warnings;

  const ExporterSettings& exporter(Signal s) const { return exporters[static_cast<std::size_t>(s)]; }
};

// An environment: the value of a variable, or nullopt when it is unset.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The settings `env` gives.  A variable set to the empty text counts as unset.  A variable whose
// value is not valid for it leaves its setting as if it were unset, and adds a warning; a
// signal's own variable (OTEL_EXPORTER_OTLP_TRACES_TIMEOUT) wins over the general one
// (OTEL_EXPORTER_OTLP_TIMEOUT), which applies where the signal's own is unset or invalid.
SdkSettings read_settings(const EnvLookup& env);
// The same, from the process's environment (a value that is not UTF-8 counts as unset).
SdkSettings read_settings_from_environment();

// Extra headers merged with a credential of the service's own: without one, `headers`; with one,
// `headers` without any "Authorization" entry, and the credential as "Authorization" last.
std::vector<std::pair<std::string, std::string>> with_authorization(
    std::vector<std::pair<std::string, std::string>> headers, const std::optional<std::string>& credential);

}  // namespace vel::otel::sdk
