/*
 * Looks up header fields and writes the head of an HTTP/1.x reply. Lookups compare names without
 * case and return views into the message's own headers, so they last only as long as those strings
 * stay unchanged. The body is not part of the head: the caller sends it right after.
 */
#include "mcp/http_types.hpp"

#include "base/text.hpp"

namespace vel::mcp {

std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (text::ascii_iequals(k, name)) return std::string_view(v);
  return std::nullopt;
}

// Keeps repeated fields, in order, where header() stops at the first: the router's loopback gate
// is given every Host and Origin value.
std::vector<std::string_view> HttpRequest::header_values(std::string_view name) const {
  std::vector<std::string_view> out;
  for (const auto& [k, v] : headers)
    if (text::ascii_iequals(k, name)) out.emplace_back(v);
  return out;
}

std::optional<std::string_view> HttpReply::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (text::ascii_iequals(k, name)) return std::string_view(v);
  return std::nullopt;
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 202: return "Accepted";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
  }
}

std::string wire_head(const HttpReply& reply, unsigned version, bool keep_alive) {
  const std::string length = std::to_string(reply.body.size());
  // An estimate for the fixed text, only to save reallocations; the 4 below is the colon, space
  // and line end of each field.
  std::size_t size = 64 + length.size();
  for (const auto& [k, v] : reply.headers) size += k.size() + v.size() + 4;
  std::string out;
  out.reserve(size);
  out.append(version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ").append(std::to_string(reply.status)).append(" ");
  out.append(reason_phrase(reply.status)).append("\r\n");
  for (const auto& [k, v] : reply.headers) out.append(k).append(": ").append(v).append("\r\n");
  out.append("Content-Length: ").append(length).append("\r\n");
  // Only a departure from the version's default is written: HTTP/1.0 closes unless told otherwise,
  // HTTP/1.1 stays open.
  if (version == 10 && keep_alive) out.append("Connection: keep-alive\r\n");
  if (version != 10 && !keep_alive) out.append("Connection: close\r\n");
  out.append("\r\n");
  return out;
}

}  // namespace vel::mcp
