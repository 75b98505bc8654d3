// The records the SDK hands to its exporters: finished spans, log records and collected metrics,
// with the resource they belong to.  Plain values; copied or moved between threads.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "telemetry/api.hpp"

namespace vel::otel::sdk {

// Nanoseconds since the Unix epoch.
std::uint64_t unix_nanos(std::chrono::system_clock::time_point t);
std::uint64_t now_nanos();

struct Resource {
  Attributes attributes;
  // `service.name` plus the SDK's own attributes (language, name, version), then those of `extra`
  // whose keys are not among them: the service's own attributes win.
  static Resource for_service(const std::string& service_name, const Attributes& extra = {});
};

// What the sums of counters and the histograms export: their total since the instrument began
// (cumulative), or their change since the previous export (delta).  Up-down counters and gauges
// are always cumulative.
enum class Temporality { Cumulative, Delta };

enum class StatusCode : std::uint8_t { Unset = 0, Ok = 1, Error = 2 };

struct SpanEventData {
  std::uint64_t time_ns = 0;
  std::string name;
  Attributes attributes;
};

struct FinishedSpan {
  std::string scope;  // instrumentation scope (the tracer's name)
  std::array<std::uint8_t, 16> trace_id{};
  std::array<std::uint8_t, 8> span_id{};
  std::optional<std::array<std::uint8_t, 8>> parent_span_id;
  bool parent_remote = false;
  std::string trace_state;
  std::uint8_t trace_flags = 0;
  std::string name;
  SpanKind kind = SpanKind::Internal;
  std::uint64_t start_ns = 0;
  std::uint64_t end_ns = 0;
  Attributes attributes;
  std::vector<SpanEventData> events;
  StatusCode status = StatusCode::Unset;
  std::string status_message;
};

struct LogRecordData {
  std::string scope;
  std::uint64_t time_ns = 0;
  std::uint64_t observed_ns = 0;
  int severity_number = 0;  // 1 TRACE, 5 DEBUG, 9 INFO, 13 WARN, 17 ERROR
  std::string severity_text;
  std::string body;
  Attributes attributes;
  std::optional<std::array<std::uint8_t, 16>> trace_id;
  std::optional<std::array<std::uint8_t, 8>> span_id;
  std::uint8_t trace_flags = 0;
};

struct NumberPoint {
  Attributes attributes;
  std::uint64_t start_ns = 0;
  std::uint64_t time_ns = 0;
  bool is_int = false;
  double as_double = 0;
  std::int64_t as_int = 0;
};

struct HistogramPoint {
  Attributes attributes;
  std::uint64_t start_ns = 0;
  std::uint64_t time_ns = 0;
  std::uint64_t count = 0;
  double sum = 0;
  double min = 0;
  double max = 0;
  std::vector<double> bounds;
  std::vector<std::uint64_t> bucket_counts;  // bounds.size() + 1 buckets
};

struct MetricData {
  enum class Kind { Sum, Gauge, Histogram };
  std::string name;
  std::string description;
  std::string unit;
  Kind kind = Kind::Sum;
  bool monotonic = false;  // for Sum
  bool delta = false;      // for Sum and Histogram: the points are changes since the last export
  std::vector<NumberPoint> numbers;
  std::vector<HistogramPoint> histograms;
};

struct ScopeMetricsData {
  std::string scope;
  std::vector<MetricData> metrics;
};

// OTLP protobuf request bodies (ExportTraceServiceRequest, ExportMetricsServiceRequest,
// ExportLogsServiceRequest), grouped by instrumentation scope in first-seen order.
std::string encode_traces(const Resource& res, const std::vector<FinishedSpan>& spans);
std::string encode_metrics(const Resource& res, const std::vector<ScopeMetricsData>& scopes);
std::string encode_logs(const Resource& res, const std::vector<LogRecordData>& logs);

}  // namespace vel::otel::sdk
