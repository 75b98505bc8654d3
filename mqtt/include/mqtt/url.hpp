// Broker URL rules: cutting an address into host and port, parsing and checking a ws/wss URL, and
// forming the address to connect to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "mqtt/error.hpp"

namespace vel::mqtt {

// An authority ("host", "host:port", "[v6]", "[v6]:port") cut at its port separator: the last ':'
// that one or more ASCII digits and nothing else follow.  Without one the whole authority is the
// host.  Every function below that splits an address cuts it this way.  The cut never fails;
// `problem` says whether its parts name a host and port to connect to.  The views point into
// `authority`.
struct HostPort {
  enum class Problem : std::uint8_t {
    None,
    EmptyHost,       // nothing before the port, or nothing at all
    PortOutOfRange,  // a port above 65535
    // A ':', '[' or ']' where a host has none ("h:", "::1", "[::1", "[::1]x", "[]"): an IPv6
    // address is one literal, '[' first and ']' last with something between and no bracket inside.
    StrayColonOrBracket,
  };
  std::string_view host;              // as written: an IPv6 literal keeps its brackets
  std::string_view port_digits;       // the port as written; empty when there is none
  std::optional<std::uint16_t> port;  // its value; nullopt when there is none or it is above 65535
  Problem problem = Problem::None;
  friend bool operator==(const HostPort&, const HostPort&) = default;
};
HostPort split_host_port(std::string_view authority);

// The host as a resolver takes it: an IPv6 literal without its brackets ("[::1]" gives "::1");
// any other host as it is.
std::string_view bare_host(std::string_view host);

// "host:port" as a Host header and a URL write it (RFC 3986 section 3.2.2): an IPv6 address in
// brackets, whether `host` has them or not.
std::string host_with_port(std::string_view host, std::uint16_t port);

struct MqttUrlParse {
  std::string authority;  // the text after "://" (or the whole trimmed URL), port and path kept
  std::string scheme;     // "ws" or "wss"
  std::string host;       // as written: an IPv6 literal keeps its brackets
  std::optional<std::uint16_t> port;
  friend bool operator==(const MqttUrlParse&, const MqttUrlParse&) = default;
};

// Parses a broker URL.  A missing scheme means "ws".  The rest (the authority and any path) is
// cut at its port by `split_host_port`: a path after the port, or a "]" last, leaves no port and
// the whole rest is the host.  Every failure is `InvalidUrl` with a text naming the problem: a
// scheme other than ws and wss, nothing after it, a port above 65535, an empty host.  The form of
// the host is not judged here (the connection fails on a host it cannot reach).
MqttResult<MqttUrlParse> parse_mqtt_url(std::string_view url);

// `parse_mqtt_url` without its result: nullopt when the URL is usable, else the error.
std::optional<MqttError> validate_mqtt_url(std::string_view url);

// The address the client connects to: "<scheme>://<authority>" where the authority keeps its own
// port when it has a host and a port separator (any digits), and gets ":<default_port>" otherwise;
// an empty authority becomes 127.0.0.1.  Any path, query or fragment is dropped.  Cannot fail.
std::string normalize_ws_broker_addr(std::string_view addr, std::uint16_t default_port);

// The host and port of a normalised "scheme://host:port" address, the host as written (an IPv6
// literal keeps its brackets, for the Host header; the connection takes them off to resolve it).
// `fallback` when the address names no port, or no host and port to connect to, with the whole
// authority as the host.
std::pair<std::string, std::uint16_t> broker_host_port(const std::string& addr, std::uint16_t fallback);

}  // namespace vel::mqtt
