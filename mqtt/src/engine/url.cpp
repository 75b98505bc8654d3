#include "mqtt/url.hpp"

#include "base/text.hpp"

namespace vel::mqtt {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!is_digit(c)) return false;
  return true;
}

// A non-empty host with no ':', '[' or ']' but inside one IPv6 literal: "[" address "]", with
// something between the brackets and no other bracket.
bool colons_and_brackets_in_place(std::string_view host) {
  if (host.front() != '[') return host.find_first_of(":[]") == std::string_view::npos;
  return host.size() > 2 && host.back() == ']' &&
         host.substr(1, host.size() - 2).find_first_of("[]") == std::string_view::npos;
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

HostPort split_host_port(std::string_view authority) {
  HostPort out;
  out.host = authority;
  if (auto c = authority.rfind(':'); c != std::string_view::npos && all_digits(authority.substr(c + 1))) {
    out.host = authority.substr(0, c);
    out.port_digits = authority.substr(c + 1);
    out.port = text::parse_u16(out.port_digits);  // leading zeros are allowed; the value is what counts
  }
  if (!out.port_digits.empty() && !out.port)
    out.problem = HostPort::Problem::PortOutOfRange;
  else if (out.host.empty())
    out.problem = HostPort::Problem::EmptyHost;
  else if (!colons_and_brackets_in_place(out.host))
    out.problem = HostPort::Problem::StrayColonOrBracket;
  return out;
}

std::string_view bare_host(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
  return host;
}

std::string host_with_port(std::string_view host, std::uint16_t port) {
  const bool bracket = host.find(':') != std::string_view::npos && host.front() != '[';
  std::string out;
  if (bracket) out += '[';
  out += host;
  if (bracket) out += ']';
  out += ':';
  out += std::to_string(port);
  return out;
}

MqttResult<MqttUrlParse> parse_mqtt_url(std::string_view url) {
  const std::string_view t = trim(url);
  if (t.empty()) return MqttError::invalid_url(std::string(url));

  std::string scheme;
  std::string_view rest;
  if (auto p = t.find("://"); p != std::string_view::npos) {
    scheme = lower_ascii(t.substr(0, p));
    rest = t.substr(p + 3);
  } else {
    scheme = "ws";
    rest = t;
  }
  if (scheme != "ws" && scheme != "wss")
    return MqttError::invalid_url("unsupported scheme '" + scheme + "' (allowed: ws, wss)");
  if (rest.empty()) return MqttError::invalid_url("no host after '" + scheme + "://'");

  const HostPort hp = split_host_port(rest);
  switch (hp.problem) {
    case HostPort::Problem::PortOutOfRange:
      return MqttError::invalid_url("invalid port '" + std::string(hp.port_digits) + "' in url '" + std::string(url) +
                                    "'");
    case HostPort::Problem::EmptyHost:
      return MqttError::invalid_url("empty host in url '" + std::string(url) + "'");
    case HostPort::Problem::StrayColonOrBracket:  // accepted as written: connecting to it fails
    case HostPort::Problem::None:
      break;
  }
  return MqttUrlParse{std::string(rest), std::move(scheme), std::string(hp.host), hp.port};
}

std::optional<MqttError> validate_mqtt_url(std::string_view url) {
  auto r = parse_mqtt_url(url);
  if (auto* e = std::get_if<MqttError>(&r)) return *e;
  return std::nullopt;
}

std::string normalize_ws_broker_addr(std::string_view addr, std::uint16_t default_port) {
  const std::string_view t = trim(addr);
  std::string_view scheme = "ws";
  std::string_view rest = t;
  if (auto p = t.find("://"); p != std::string_view::npos && p > 0) {
    scheme = t.substr(0, p);
    rest = t.substr(p + 3);
  }
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  std::string out(scheme);
  out += "://";
  const HostPort hp = split_host_port(authority);
  if (!hp.host.empty() && !hp.port_digits.empty()) {
    out += authority;
    return out;
  }
  out += authority.empty() ? std::string_view("127.0.0.1") : authority;
  out += ':';
  out += std::to_string(default_port);
  return out;
}

std::pair<std::string, std::uint16_t> broker_host_port(const std::string& addr, std::uint16_t fallback) {
  std::string_view a = addr;
  if (auto p = a.find("://"); p != std::string_view::npos) a.remove_prefix(p + 3);
  const HostPort hp = split_host_port(a);
  if (hp.problem != HostPort::Problem::None || !hp.port) return {std::string(a), fallback};
  return {std::string(hp.host), *hp.port};
}

}  // namespace vel::mqtt
