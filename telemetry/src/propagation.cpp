#include "telemetry/api.hpp"

namespace vel::otel {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // upper case is not allowed by W3C trace-context
}

template <std::size_t N>
bool parse_hex(std::string_view s, std::array<std::uint8_t, N>& out) {
  if (s.size() != 2 * N) return false;
  bool all_zero = true;
  for (std::size_t i = 0; i < N; ++i) {
    int hi = hex_value(s[2 * i]), lo = hex_value(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    if (out[i]) all_zero = false;
  }
  return !all_zero;
}

}  // namespace

// Placeholder extraction (version 00 only); the telemetry package's propagator replaces it with
// the full validation of traceparent and tracestate.
std::optional<log::RemoteContext> extract_trace_context(
    const std::map<std::string, std::string>& carrier) {
  auto it = carrier.find("traceparent");
  if (it == carrier.end()) return std::nullopt;
  std::string_view tp = it->second;
  if (tp.size() != 55 || tp.substr(0, 3) != "00-" || tp[35] != '-' || tp[52] != '-')
    return std::nullopt;
  log::RemoteContext ctx;
  if (!parse_hex(tp.substr(3, 32), ctx.trace_id) || !parse_hex(tp.substr(36, 16), ctx.span_id))
    return std::nullopt;
  int hi = hex_value(tp[53]), lo = hex_value(tp[54]);
  if (hi < 0 || lo < 0) return std::nullopt;
  ctx.flags = static_cast<std::uint8_t>(hi * 16 + lo);
  if (auto ts = carrier.find("tracestate"); ts != carrier.end()) ctx.tracestate = ts->second;
  return ctx;
}

}  // namespace vel::otel
