// W3C trace-context extraction: the "traceparent" and "tracestate" header values.
#include <algorithm>
#include <array>
#include <set>

#include "telemetry/api.hpp"

namespace vel::otel {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // upper case is not allowed in trace-context values
}

// Fills `out` from exactly 2*N lower-case hex digits; false on any other character or length.
template <std::size_t N>
bool parse_hex(std::string_view s, std::array<std::uint8_t, N>& out) {
  if (s.size() != 2 * N) return false;
  for (std::size_t i = 0; i < N; ++i) {
    int hi = hex_value(s[2 * i]), lo = hex_value(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return true;
}

template <std::size_t N>
bool all_zero(const std::array<std::uint8_t, N>& a) {
  return std::all_of(a.begin(), a.end(), [](std::uint8_t b) { return b == 0; });
}

// HTTP optional white space around a header value or a list member.
std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool is_lcalpha(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_key_char(char c) {
  return is_lcalpha(c) || is_digit(c) || c == '_' || c == '-' || c == '*' || c == '/';
}

// key = simple-key / multi-tenant-key
//   simple-key = lcalpha 0*255( lcalpha / DIGIT / "_" / "-"/ "*" / "/" )
//   multi-tenant-key = tenant-id "@" system-id
//   tenant-id = ( lcalpha / DIGIT ) 0*240( lcalpha / DIGIT / "_" / "-"/ "*" / "/" )
//   system-id = lcalpha 0*13( lcalpha / DIGIT / "_" / "-"/ "*" / "/" )
bool valid_key(std::string_view k) {
  auto at = k.find('@');
  if (at == std::string_view::npos) {
    if (k.empty() || k.size() > 256 || !is_lcalpha(k[0])) return false;
    return std::all_of(k.begin(), k.end(), is_key_char);
  }
  std::string_view tenant = k.substr(0, at), system = k.substr(at + 1);
  if (tenant.empty() || tenant.size() > 241 || !(is_lcalpha(tenant[0]) || is_digit(tenant[0])))
    return false;
  if (system.empty() || system.size() > 14 || !is_lcalpha(system[0])) return false;
  return std::all_of(tenant.begin(), tenant.end(), is_key_char) &&
         std::all_of(system.begin(), system.end(), is_key_char);
}

// value = 0*255(chr) nblk-chr; nblk-chr = %x21-2B / %x2D-3C / %x3E-7E; chr = %x20 / nblk-chr
bool valid_value(std::string_view v) {
  if (v.empty() || v.size() > 256 || v.back() == ' ') return false;
  for (char c : v) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7e || c == ',' || c == '=') return false;
  }
  return true;
}

constexpr std::size_t kMaxTracestateMembers = 32;

}  // namespace

std::optional<log::RemoteContext> parse_traceparent(std::string_view value) {
  std::string_view tp = trim_ows(value);
  // version "-" trace-id "-" parent-id "-" trace-flags: 55 characters for version 00.
  if (tp.size() < 55 || tp[2] != '-' || tp[35] != '-' || tp[52] != '-') return std::nullopt;
  int vh = hex_value(tp[0]), vl = hex_value(tp[1]);
  if (vh < 0 || vl < 0) return std::nullopt;
  int version = vh * 16 + vl;
  if (version == 0xff) return std::nullopt;  // forbidden version
  if (version == 0 && tp.size() != 55) return std::nullopt;
  // A later version may append fields, each after a "-"; only the version-00 part is read.
  if (version > 0 && tp.size() > 55 && tp[55] != '-') return std::nullopt;
  log::RemoteContext ctx;
  std::array<std::uint8_t, 1> flags{};
  if (!parse_hex(tp.substr(3, 32), ctx.trace_id) || !parse_hex(tp.substr(36, 16), ctx.span_id) ||
      !parse_hex(tp.substr(53, 2), flags))
    return std::nullopt;
  if (all_zero(ctx.trace_id) || all_zero(ctx.span_id)) return std::nullopt;
  ctx.flags = flags[0];
  return ctx;
}

std::optional<std::string> parse_tracestate(std::string_view value) {
  std::string out;
  std::set<std::string_view> keys;
  std::size_t members = 0;
  std::size_t pos = 0;
  while (pos <= value.size()) {
    std::size_t comma = value.find(',', pos);
    if (comma == std::string_view::npos) comma = value.size();
    std::string_view member = trim_ows(value.substr(pos, comma - pos));
    pos = comma + 1;
    if (member.empty()) continue;  // empty list members are allowed and ignored
    auto eq = member.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view key = member.substr(0, eq), val = member.substr(eq + 1);
    if (!valid_key(key) || !valid_value(val)) return std::nullopt;
    if (!keys.insert(key).second) return std::nullopt;  // a key may appear once
    if (++members > kMaxTracestateMembers) return std::nullopt;
    if (!out.empty()) out += ',';
    out.append(member);
  }
  return out;
}

std::optional<log::RemoteContext> extract_trace_context(
    const std::map<std::string, std::string>& carrier) {
  auto it = carrier.find("traceparent");
  if (it == carrier.end()) return std::nullopt;
  auto ctx = parse_traceparent(it->second);
  if (!ctx) return std::nullopt;
  if (auto ts = carrier.find("tracestate"); ts != carrier.end()) {
    if (auto state = parse_tracestate(ts->second)) ctx->tracestate = std::move(*state);
  }
  return ctx;
}

}  // namespace vel::otel
