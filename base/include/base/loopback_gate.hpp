// The Host/Origin gate that every HTTP and WebSocket listener of the service puts first.
//
// A web page in a browser must not reach the local service, neither by naming it (the browser
// sends the page's Origin) nor by DNS rebinding (the browser sends the attacker's name as Host).
// So a request passes only when it carries exactly one Host header naming a loopback host, and
// at most one Origin header naming a loopback origin.  Native clients send no Origin.
//
// Names are compared exactly (never by prefix): "localhost" in any case, "127.0.0.1" and "[::1]".
// A port, when written, is one to five digits with a value up to 65535; "host:" with an empty
// port, user information ("a@127.0.0.1") and anything after the port fail closed.
//
// Thread safety: pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vel::net {

// A Host value (or the authority of an Origin) that names a loopback host.
struct LoopbackAuthority {
  std::optional<std::uint16_t> port;  // nullopt when no port is written
};

// `authority` ("name" or "name:port") as a loopback authority; nullopt when it is anything else.
std::optional<LoopbackAuthority> loopback_authority(std::string_view authority);

// True for an Origin value "http://" or "https://" (scheme in any case) followed by a loopback
// authority and nothing else.  "null" and every other scheme are refused.
bool loopback_origin(std::string_view origin);

// What the gate says of one request.
struct GateVerdict {
  enum class Kind { Allowed, ForeignHost, ForeignOrigin };
  Kind kind = Kind::ForeignHost;
  std::optional<std::uint16_t> host_port;  // the Host's port, when allowed and written
  bool allowed() const { return kind == Kind::Allowed; }
};

// Checks a request's Host header values and Origin header values, one element per header line
// as received.  Host is checked first: none, two, or a foreign one gives `ForeignHost`; then two
// Origins or a foreign one gives `ForeignOrigin`.  The caller adds its own checks (the MCP
// endpoint also wants the Host port to be the port it is bound to).
GateVerdict check_loopback_request(std::span<const std::string_view> hosts, std::span<const std::string_view> origins);

}  // namespace vel::net
