#include "base/loopback_gate.hpp"

namespace vel::net {

namespace {

bool iequals_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool loopback_name(std::string_view name) {
  return iequals_ascii(name, "localhost") || name == "127.0.0.1" || name == "[::1]";
}

// One to five digits with a value up to 65535.
std::optional<std::uint16_t> parse_port(std::string_view s) {
  if (s.empty() || s.size() > 5) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (v > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(v);
}

}  // namespace

std::optional<LoopbackAuthority> loopback_authority(std::string_view a) {
  std::string_view name = a;
  std::optional<std::string_view> port;
  if (!a.empty() && a.front() == '[') {
    auto close = a.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    name = a.substr(0, close + 1);
    std::string_view rest = a.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port = rest.substr(1);
    }
  } else if (auto colon = a.find(':'); colon != std::string_view::npos) {
    name = a.substr(0, colon);
    port = a.substr(colon + 1);
  }
  if (!loopback_name(name)) return std::nullopt;
  LoopbackAuthority out;
  if (port) {
    out.port = parse_port(*port);
    if (!out.port) return std::nullopt;
  }
  return out;
}

bool loopback_origin(std::string_view origin) {
  std::string_view rest;
  if (origin.size() > 7 && iequals_ascii(origin.substr(0, 7), "http://"))
    rest = origin.substr(7);
  else if (origin.size() > 8 && iequals_ascii(origin.substr(0, 8), "https://"))
    rest = origin.substr(8);
  else
    return false;
  return loopback_authority(rest).has_value();
}

GateVerdict check_loopback_request(std::span<const std::string_view> hosts, std::span<const std::string_view> origins) {
  GateVerdict v;
  if (hosts.size() != 1) return v;
  auto host = loopback_authority(hosts.front());
  if (!host) return v;
  if (origins.size() > 1 || (origins.size() == 1 && !loopback_origin(origins.front()))) {
    v.kind = GateVerdict::Kind::ForeignOrigin;
    return v;
  }
  v.kind = GateVerdict::Kind::Allowed;
  v.host_port = host->port;
  return v;
}

}  // namespace vel::net
