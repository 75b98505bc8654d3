// The standard OpenTelemetry environment variables, read through one table: each row names a
// variable (or, for the exporter and batch rows, its part after the prefix), the kind of its
// value, which fixes how it is read and its bounds, and the setting it fills.  The defaults are
// those of the settings records (settings.hpp, batch.hpp).
#include "otel/settings.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>

#include "base/platform.hpp"
#include "base/text.hpp"

namespace vel::otel::sdk {

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;
using std::chrono::milliseconds;

// The largest number a variable takes: 2^31 - 1, the range every SDK supports.
constexpr std::int64_t kLargest = 2147483647;

enum class Kind {
  Timeout,   // whole milliseconds from 0; 0 means no limit, taken as kLongestTimeout
  Duration,  // whole milliseconds from 0
  Size,      // a whole number from 1
  Choice,    // one of the row's choices, in any case
  File,      // the path of a readable file
  Pairs,     // key=value elements separated by commas, percent-decoded (W3C baggage without metadata)
  Headers,   // Pairs whose keys are HTTP header names and whose values are header values
};

struct Value {
  std::int64_t number = 0;  // Timeout, Duration and Size; for Choice the index of the choice
  std::string text;         // File
  Pairs pairs;              // Pairs and Headers
};

template <class T>
struct Row {
  std::string_view name;
  Kind kind;
  void (*apply)(T& settings, Value& value);
  std::array<std::string_view, 3> choices{};
};

// OTEL_EXPORTER_OTLP_<SIGNAL>_<name>, else OTEL_EXPORTER_OTLP_<name>, for each signal.
constexpr std::string_view kExporterPrefix = "OTEL_EXPORTER_OTLP_";
constexpr std::array<std::string_view, 3> kSignalParts = {"TRACES_", "METRICS_", "LOGS_"};
const Row<ExporterSettings> kExporterRows[] = {
    {"TIMEOUT", Kind::Timeout, [](ExporterSettings& s, Value& v) { s.timeout = milliseconds(v.number); }},
    {"HEADERS", Kind::Headers, [](ExporterSettings& s, Value& v) { s.headers = std::move(v.pairs); }},
    {"COMPRESSION", Kind::Choice, [](ExporterSettings& s, Value& v) { s.gzip = v.number == 1; },
     {"none", "gzip"}},
    {"CERTIFICATE", Kind::File, [](ExporterSettings& s, Value& v) { s.ca_file = std::move(v.text); }},
    {"CLIENT_CERTIFICATE", Kind::File,
     [](ExporterSettings& s, Value& v) { s.client_certificate = std::move(v.text); }},
    {"CLIENT_KEY", Kind::File, [](ExporterSettings& s, Value& v) { s.client_key = std::move(v.text); }},
};

// OTEL_BSP_<name> for the span processor, OTEL_BLRP_<name> for the log processor.
const Row<BatchSettings> kBatchRows[] = {
    {"SCHEDULE_DELAY", Kind::Duration, [](BatchSettings& s, Value& v) { s.delay = milliseconds(v.number); }},
    {"EXPORT_TIMEOUT", Kind::Timeout,
     [](BatchSettings& s, Value& v) { s.export_timeout = milliseconds(v.number); }},
    {"MAX_QUEUE_SIZE", Kind::Size,
     [](BatchSettings& s, Value& v) { s.max_queue = static_cast<std::size_t>(v.number); }},
    {"MAX_EXPORT_BATCH_SIZE", Kind::Size,
     [](BatchSettings& s, Value& v) { s.max_batch = static_cast<std::size_t>(v.number); }},
};
constexpr std::string_view kBatchSizeRow = "MAX_EXPORT_BATCH_SIZE";

const Row<SdkSettings> kSdkRows[] = {
    {"OTEL_METRIC_EXPORT_TIMEOUT", Kind::Timeout,
     [](SdkSettings& s, Value& v) { s.metric_export_timeout = milliseconds(v.number); }},
    // For the synchronous instruments this SDK has, "lowmemory" chooses what "delta" does.
    {"OTEL_EXPORTER_OTLP_METRICS_TEMPORALITY_PREFERENCE", Kind::Choice,
     [](SdkSettings& s, Value& v) { s.temporality = v.number == 0 ? Temporality::Cumulative : Temporality::Delta; },
     {"cumulative", "delta", "lowmemory"}},
    {"OTEL_RESOURCE_ATTRIBUTES", Kind::Pairs,
     [](SdkSettings& s, Value& v) {
       for (auto& [k, val] : v.pairs) s.resource.emplace_back(std::move(k), std::move(val));
     }},
};

// The headers every export request carries with the exporter's own values.
constexpr std::array<std::string_view, 7> kOwnHeaders = {
    "Content-Type", "Content-Encoding", "Content-Length", "Transfer-Encoding", "Host", "Expect", "Connection"};

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Digits only, at most kLargest.
std::optional<std::int64_t> whole_number(std::string_view s) {
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::int64_t n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size() || n > kLargest) return std::nullopt;
  return n;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `s` with each %XX replaced by its byte; nullopt when a '%' is not followed by two hex digits.
std::optional<std::string> percent_decoded(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out.push_back(s[i]);
      continue;
    }
    int hi = i + 2 < s.size() ? hex_digit(s[i + 1]) : -1;
    int lo = hi >= 0 ? hex_digit(s[i + 2]) : -1;
    if (lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

// An HTTP header name: one or more token characters (RFC 9110 section 5.6.2).
bool is_header_name(std::string_view s) {
  constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
  return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           kMarks.find(c) != std::string_view::npos;
  });
}

// A header value: no control character but the tab (so no line break can end the header early).
bool is_header_value(std::string_view s) {
  return std::none_of(s.begin(), s.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && u != '\t') || u == 0x7f;
  });
}

// Puts `key` = `value` into `pairs`, replacing an entry of the same key (without regard to case
// when `any_case`): the last one given wins.
void put(Pairs& pairs, std::string key, std::string value, bool any_case) {
  for (auto& [k, v] : pairs) {
    if (any_case ? text::ascii_iequals(k, key) : k == key) {
      v = std::move(value);
      return;
    }
  }
  pairs.emplace_back(std::move(key), std::move(value));
}

// Reads the list; on a fault, the reason, which never shows the list's text.
std::optional<Pairs> read_pairs(std::string_view list, bool headers, std::string& why) {
  Pairs out;
  std::size_t n = 0;
  bool fine = true;
  text::for_each_list_element(list, [&](std::string_view element) {
    if (!fine) return;
    ++n;
    auto fail = [&](std::string_view reason) {
      why = "its element " + std::to_string(n) + " " + std::string(reason);
      fine = false;
    };
    auto eq = element.find('=');
    if (eq == std::string_view::npos) return fail("is not a key=value pair");
    auto key = percent_decoded(trim_blanks(element.substr(0, eq)));
    auto value = percent_decoded(trim_blanks(element.substr(eq + 1)));
    if (!key || !value) return fail("has a malformed percent escape");
    if (key->empty()) return fail("has an empty key");
    if (!text::is_valid_utf8(*key) || !text::is_valid_utf8(*value)) return fail("is not UTF-8 once decoded");
    if (headers) {
      if (!is_header_name(*key)) return fail("has a key that is not a header name");
      if (!is_header_value(*value)) return fail("has a value with a control character");
      for (auto own : kOwnHeaders)
        if (text::ascii_iequals(*key, own)) return fail("names a header the exporter sets itself");
    }
    put(out, std::move(*key), std::move(*value), headers);
  });
  if (!fine) return std::nullopt;
  return out;
}

// The readable regular file `path`, or the reason it is not one.
bool readable_file(const std::string& path, std::string& why) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    why = ec ? ec.message() : "not a file";
    return false;
  }
  if (::access(path.c_str(), R_OK) != 0) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}

// The variables of one environment, each read once: a variable that several settings consult (the
// general exporter variables serve three signals) is read, and warned of, only the first time.
class Reader {
 public:
  Reader(const EnvLookup& env, std::vector<std::string>& warnings) : env_(env), warnings_(warnings) {}

  // The value of variable `name` read as `kind`; nullopt when it is unset, empty or not valid.
  const std::optional<Value>& value(const std::string& name, Kind kind,
                                    const std::array<std::string_view, 3>& choices = {}) {
    auto [it, fresh] = seen_.try_emplace(name);
    if (fresh) it->second = read(name, kind, choices);
    return it->second;
  }

  // Fills `row`'s setting of `target` from the first of `names` that gives a value.
  template <class T>
  void apply(T& target, const Row<T>& row, std::initializer_list<std::string> names) {
    for (const auto& name : names) {
      if (const auto& v = value(name, row.kind, row.choices)) {
        Value copy = *v;
        row.apply(target, copy);
        return;
      }
    }
  }

  void warn(std::string line) { warnings_.push_back(std::move(line)); }

 private:
  std::optional<Value> read(const std::string& name, Kind kind, const std::array<std::string_view, 3>& choices) {
    auto raw = env_(name);
    if (!raw) return std::nullopt;
    std::string_view v = trim_blanks(*raw);
    if (v.empty()) return std::nullopt;
    Value out;
    auto ignored = [&](std::string why) -> std::optional<Value> {
      warn(name + " ignored: " + why);
      return std::nullopt;
    };
    switch (kind) {
      case Kind::Timeout:
      case Kind::Duration:
      case Kind::Size: {
        const std::int64_t least = kind == Kind::Size ? 1 : 0;
        auto n = whole_number(v);
        if (!n || *n < least)
          return ignored(text::debug_quoted(v) + " is not a whole number from " + std::to_string(least) +
                         " to " + std::to_string(kLargest));
        out.number = kind == Kind::Timeout && *n == 0 ? kLongestTimeout.count() : *n;
        return out;
      }
      case Kind::Choice: {
        std::string names;
        for (std::size_t i = 0; i < choices.size() && !choices[i].empty(); ++i) {
          if (text::ascii_iequals(v, choices[i])) {
            out.number = static_cast<std::int64_t>(i);
            return out;
          }
          names += (i ? ", " : "") + std::string(choices[i]);
        }
        return ignored(text::debug_quoted(v) + " is not one of " + names);
      }
      case Kind::File: {
        std::string why;
        if (!readable_file(std::string(v), why))
          return ignored(text::debug_quoted(v) + " is not a readable file (" + why + ")");
        out.text = std::string(v);
        return out;
      }
      case Kind::Pairs:
      case Kind::Headers: {
        std::string why;
        auto pairs = read_pairs(v, kind == Kind::Headers, why);
        if (!pairs) return ignored(why);
        out.pairs = std::move(*pairs);
        return out;
      }
    }
    return std::nullopt;
  }

  const EnvLookup& env_;
  std::vector<std::string>& warnings_;
  std::map<std::string, std::optional<Value>> seen_;
};

void read_batch(Reader& r, BatchSettings& b, std::string_view prefix) {
  const std::string p(prefix);
  for (const auto& row : kBatchRows) r.apply(b, row, {p + std::string(row.name)});
  if (b.max_batch <= b.max_queue) return;
  // A batch larger than the queue could never fill: the batch size given is not taken, and the
  // default one is cut to the queue's size.
  const std::string batch_name = p + std::string(kBatchSizeRow);
  if (r.value(batch_name, Kind::Size))
    r.warn(batch_name + " ignored: " + std::to_string(b.max_batch) + " is more than the queue size " +
           std::to_string(b.max_queue));
  b.max_batch = std::min(BatchSettings{}.max_batch, b.max_queue);
}

}  // namespace

SdkSettings read_settings(const EnvLookup& env) {
  SdkSettings out;
  Reader r(env, out.warnings);
  const std::string prefix(kExporterPrefix);
  for (std::size_t s = 0; s < out.exporters.size(); ++s)
    for (const auto& row : kExporterRows)
      r.apply(out.exporters[s], row,
              {prefix + std::string(kSignalParts[s]) + std::string(row.name), prefix + std::string(row.name)});
  read_batch(r, out.span_batch, "OTEL_BSP_");
  read_batch(r, out.log_batch, "OTEL_BLRP_");
  for (const auto& row : kSdkRows) r.apply(out, row, {std::string(row.name)});
  return out;
}

SdkSettings read_settings_from_environment() {
  return read_settings([](const std::string& name) { return platform::env_var(name.c_str()); });
}

std::vector<std::pair<std::string, std::string>> with_authorization(
    std::vector<std::pair<std::string, std::string>> headers, const std::optional<std::string>& credential) {
  if (!credential) return headers;
  std::erase_if(headers, [](const auto& h) { return text::ascii_iequals(h.first, "Authorization"); });
  headers.emplace_back("Authorization", *credential);
  return headers;
}

}  // namespace vel::otel::sdk
