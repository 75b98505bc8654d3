// The MCP streamable-HTTP endpoint without a socket: a parsed HTTP request in, the reply out.
//
// Every request first passes the DNS-rebinding gate (Host must name a loopback host with the
// bound port; an Origin, when present, must be a loopback origin; else 403).  Then only "/mcp"
// and the paths below it are served:
//   POST    one JSON-RPC message.  `initialize` creates a session and answers with its id in
//           "Mcp-Session-Id"; every other message must name a live session.  Requests are
//           answered with application/json, notifications and responses with 202.
//   GET     405: the server sends no messages of its own, so it offers no event stream.
//   DELETE  ends the named session.
// Refusals: 400 (no session id, malformed message, unknown protocol version), 404 (unknown or
// expired session, other paths), 405, 406, 413 (body over the limit), 415, 503 (table full).
//
// Thread safety: `route` may run on any number of connections at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "base/runtime.hpp"
#include "mcp/http_types.hpp"
#include "mcp/session_table.hpp"

namespace vel::mcp {

struct HttpSettings {
  // Largest request body read; larger ones get 413.  A tool call's arguments are a few hundred
  // bytes, so 4 MiB leaves room for any honest client.
  std::size_t max_body = 4 * 1024 * 1024;
  std::size_t max_sessions = 1024;
  Clock::duration session_idle_expiry = std::chrono::minutes(30);
  // A connection that sends nothing for this long is closed.
  Clock::duration connection_idle_timeout = std::chrono::seconds(60);
  std::size_t max_connections = 1024;
};

class HttpRouter {
 public:
  HttpRouter(HandlerPtr handler, HttpSettings settings, std::uint16_t bound_port);

  rt::Task<HttpReply> route(const HttpRequest& req);

  SessionTable& sessions() { return sessions_; }
  const HttpSettings& settings() const { return settings_; }

 private:
  rt::Task<HttpReply> post(const HttpRequest& req);
  HttpReply remove(const HttpRequest& req);

  HttpSettings settings_;
  std::uint16_t port_;
  SessionTable sessions_;
};

// A reply carrying a JSON-RPC error with a null id (for refusals before a message is read).
HttpReply rpc_error_reply(int status, int code, std::string message);

}  // namespace vel::mcp
