#include "base/loopback_gate.hpp"

#include "base/text.hpp"

namespace vel::net {

namespace {

bool loopback_name(std::string_view name) {
  return text::ascii_iequals(name, "localhost") || name == "127.0.0.1" || name == "[::1]";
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
    // At most five digits: "080" is a port, "0000080" is not a loopback authority.
    if (port->size() <= 5) out.port = text::parse_u16(*port);
    if (!out.port) return std::nullopt;
  }
  return out;
}

bool loopback_origin(std::string_view origin) {
  std::string_view rest;
  if (origin.size() > 7 && text::ascii_iequals(origin.substr(0, 7), "http://"))
    rest = origin.substr(7);
  else if (origin.size() > 8 && text::ascii_iequals(origin.substr(0, 8), "https://"))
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
