// The MCP streamable-HTTP endpoint without a socket: a parsed HTTP request in, the reply out.
//
// Every request first passes the DNS-rebinding gate (Host, or the authority of an absolute-form
// target, must name a loopback host with the bound port; an Origin, when present, must be a
// loopback origin; else 403).  Then only "/mcp"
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

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/runtime.hpp"
#include "mcp/http_types.hpp"
#include "mcp/request_reader.hpp"
#include "mcp/session_table.hpp"

namespace vel::mcp {

struct HttpSettings {
  // The bounds of a request's head, chunk lines and body (request_reader.hpp gives their reasons).
  RequestLimits request;
  std::size_t max_sessions = 1024;
  Clock::duration session_idle_expiry = std::chrono::minutes(30);

  // A connection's deadlines, by stage.  Each bounds how long a client that stalls holds a
  // connection (and so a place under `max_connections`).
  //
  // The headers of a request must be complete this soon after the connection's accept, or after
  // the first byte of a request on a kept-alive connection: a client sends them in one piece, so
  // only a stalled one needs longer.  A request that misses it is answered 408 and closed.
  Clock::duration header_timeout = std::chrono::seconds(10);
  // A body must keep arriving: it may end `body_grace` after its headers plus 1 s per
  // `body_min_rate` bytes that have arrived (not that were declared), so a client that declares
  // megabytes and sends a byte a second is cut after about `body_grace`, while one on the
  // loopback interface (hundreds of MB/s) never comes near it.
  Clock::duration body_grace = std::chrono::seconds(10);
  std::size_t body_min_rate = 64 * 1024;
  // A kept-alive connection that sends nothing for this long is closed: clients reuse a
  // connection within seconds, and an idle one is the first shed when the cap is reached.
  Clock::duration connection_idle_timeout = std::chrono::seconds(60);
  // An answer must be written this soon; a client that stops reading is closed.
  Clock::duration write_timeout = std::chrono::seconds(30);
  // Connections served at once (each holds a descriptor and a 16 KiB read buffer).  A new one past
  // the cap makes room by closing the one whose progress is oldest (see connection_table.hpp);
  // when none can be closed it is answered 503 with `busy_retry_after`.  Start-up lowers it to
  // what the descriptor limit leaves (see descriptor_budget.hpp).
  std::size_t max_connections = 1024;
  // A connection that has made no progress for this long (no byte of its request received, no
  // byte of its answer taken by its socket) is stalled: it may be closed to make room for a
  // newcomer, and a stalled writer is closed when the answers being written pass the memory
  // budget.  Loopback clients send a request and take an answer in milliseconds, so only a
  // client that has stopped comes near it.
  Clock::duration stall_time = std::chrono::seconds(1);
  // What request bodies being read and answers being written may hold together.  A body asks for
  // its whole declared length (a chunked one for a read at a time) and, finding no room, waits
  // unread in the kernel's buffers until some is given back (a body within 16 KiB, its read
  // buffer, is always given room); an answer is written in any case, past the budget the stalled
  // writers are closed, oldest progress first, and requests wait to be routed until the answers
  // leave room.  256 MiB holds 64
  // bodies at the 4 MiB limit, or about 30 of the largest answers of the demo catalogue's size
  // class (8 MB for 26,000 POUs), while a flood of 1,024 connections cannot take the service
  // past it plus 16 MiB of read buffers and the same of first body bytes.
  std::size_t memory_budget = std::size_t{256} << 20;
  // The Retry-After, in seconds, of that 503: a moment, since the connections at work are being
  // answered.
  unsigned busy_retry_after = 1;

  // The time, counted from the end of the headers, by which `received` bytes of a body are due
  // at `body_min_rate`; the body's deadline is `body_grace` later.
  Clock::duration body_due(std::uint64_t received) const {
    const std::uint64_t rate = body_min_rate ? body_min_rate : 1;
    const std::uint64_t n = std::min<std::uint64_t>(received, 1ull << 40);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(n * 1'000'000 / rate));
  }
};

class HttpRouter {
 public:
  HttpRouter(HandlerPtr handler, HttpSettings settings, std::uint16_t bound_port);

  rt::Task<HttpReply> route(const HttpRequest& req);
  // The refusal that a request with these headers gets whatever its body holds (403, 404, 405,
  // 406, 415), or none.  `route` applies it first; the server answers it before reading the body
  // of a request that asks to be told (`Expect: 100-continue`).
  std::optional<HttpReply> refusal(const HttpRequest& head) const;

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
