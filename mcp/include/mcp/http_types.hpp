// Plain HTTP request and reply values, so that the MCP HTTP router can be driven without a
// socket.  The request reader (request_reader.hpp) makes the requests; `wire_head` writes the
// head of a reply, which the server sends followed by the reply's body.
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

// The reason phrase of `status` ("OK", "Bad Request", ...); "Unknown" for a status the server
// never sends.
std::string_view reason_phrase(int status);

// The head of `reply` as an HTTP/1.x response to a request of `version` (10 or 11): the status
// line, its fields, Content-Length, the Connection field that `keep_alive` needs for that version
// ("close" for 1.1, "keep-alive" for 1.0), and the empty line.  The body follows it on the wire
// as it stands in the reply: it is never copied next to its head.
std::string wire_head(const HttpReply& reply, unsigned version, bool keep_alive);

}  // namespace vel::mcp
