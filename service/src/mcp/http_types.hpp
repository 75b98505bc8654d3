// Plain HTTP request and reply values, so that the MCP HTTP router can be driven without a
// socket.  The Beast session loop converts to and from them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel::mcp {

struct HttpRequest {
  std::string method;  // "POST", "GET", ...
  std::string target;  // path and query, as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The value of the header `name` (case-insensitive), the first when repeated.
  std::optional<std::string_view> header(std::string_view name) const;
  // Every value of the header `name` (case-insensitive), one per header line, in order.
  std::vector<std::string_view> header_values(std::string_view name) const;
  HttpRequest& with(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }
};

struct HttpReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool close = false;  // close the connection after this reply

  std::optional<std::string_view> header(std::string_view name) const;
};

}  // namespace vel::mcp
