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
#include "mcp/json_rpc.hpp"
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
  // An answer's client must keep taking it: the write may end `write_grace` after it began plus
  // 1 s per `answer_min_rate` bytes the socket has taken, so a client that takes a few bytes a
  // second, or nothing once its buffers are full, is closed after about `write_grace`, while one
  // that reads a large answer at full speed never comes near it, whatever its size.  The same
  // holds for the go-ahead and for refusals.
  Clock::duration write_grace = std::chrono::seconds(10);
  std::size_t answer_min_rate = 64 * 1024;
  // The kernel's send buffer of a connection (SO_SNDBUF; 0 leaves the system's, which grows to
  // 4 MiB): a socket tells that it has taken bytes only when a good part of its buffer has
  // drained, so with a large buffer a client that reads 1.5 MB/s looks stalled for a second at a
  // time, and one that reads nothing parks megabytes in the kernel (and, its answers all taken,
  // looks like a client just answered, which the table keeps a while).  64 KiB (the kernel counts
  // twice that) shows every client's reading within a few tens of milliseconds, and still moves
  // gigabytes a second to a client that reads at full speed.
  std::size_t send_buffer = 64 * 1024;
  // A request waits this long at most for its turn to be routed (see connection_table.hpp); then
  // it is answered 503 with `busy_retry_after`.
  Clock::duration routing_wait = std::chrono::seconds(30);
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
  // What request bodies being read, answers being made and answers being written may hold
  // together, counted as they take it (connection_table.hpp tells how).  A body asks for room a
  // step ahead of what it has received (`body_room`) and, finding no room, waits unread in the
  // kernel's buffers until some is given back (a body within 16 KiB, its read buffer, is always
  // given room); an answer takes room while it is made, and a making that finds none for its next
  // step stops and is replaced by a 503 with `busy_retry_after`; requests of kinds whose answers
  // take much to make wait their turn; and while room is wanted, the connections that hold memory
  // and have stalled are closed, oldest progress first.  256 MiB holds 64 bodies at the 4 MiB
  // limit, or about 15 makings of the demo catalogue's size class (8 MB for 26,000 POUs), while a
  // flood of 1,024 connections cannot take the service past it plus 16 MiB of read buffers, the
  // same of first body bytes, a small answer and a small making each, one body, and a step of
  // each making under way.
  std::size_t memory_budget = std::size_t{256} << 20;
  // The room a body asks for ahead of what it has received, at least: a tool call's arguments
  // fit in one step, and a client that declares megabytes and sends a byte a second holds no more.
  // A body that needs more than its first step grows to a block that the allocator maps alone
  // (rt::kMappedBlockSize) or to twice what it holds, whichever is more (`body_room`).
  std::size_t body_step = 64 * 1024;
  // The Retry-After, in seconds, of the 503s (the cap, the memory budget, a request's wait for
  // its turn): a moment, since the connections and answers that take the room are at work.
  unsigned busy_retry_after = 1;

  // The capacity the body of `reader` is to be given before its next read of `read` bytes, from
  // which the room it holds against the budget is grown: its capacity while that takes the read;
  // else a step ahead of what has been received (`body_step`), and once the body has had its
  // step, a block of at least rt::kMappedBlockSize, never past what it declared
  // (RequestReader::body_capacity_for).  Blocks that large are mapped alone and unmapped when
  // freed, and their pages become resident only as the body fills them: so a body that grows
  // leaves no freed copies behind in the allocator's arenas, where a flood of growing bodies
  // would otherwise hold far more memory than the budget counts.
  std::size_t body_room(const RequestReader& reader, std::size_t read) const;

  // The time, counted from the end of the headers, by which `received` bytes of a body are due
  // at `body_min_rate`; the body's deadline is `body_grace` later.
  Clock::duration body_due(std::uint64_t received) const { return due(received, body_min_rate); }
  // The time, counted from the start of a write, by which `taken` bytes of it are due at
  // `answer_min_rate`; the write's deadline is `write_grace` later.
  Clock::duration answer_due(std::uint64_t taken) const { return due(taken, answer_min_rate); }

 private:
  static Clock::duration due(std::uint64_t bytes, std::uint64_t rate) {
    const std::uint64_t n = std::min<std::uint64_t>(bytes, 1ull << 40);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(n * 1'000'000 / (rate ? rate : 1)));
  }
};

class HttpRouter {
 public:
  // A request read as far as it can be before it is handled: its reply when that is known
  // already (a refusal, a body that is not one JSON-RPC message), else its message, or, before it
  // is read, the room its message's tree will take.  Holds the request by reference: it must
  // outlive the call.
  class Call {
   public:
    // The most heap the tree of the request's message holds while it is read
    // (json::measure_tree), known from its text before it is read: what a server gives it room
    // for first.  0 once read, or when nothing is to be read (the reply is known already).
    std::size_t tree() const { return tree_; }
    // The kind of request, for the answers it is expected to get: a number made of its method,
    // the tool or prompt it names and the limit its arguments set, from the closed set of what
    // the handler knows; 0 when its answer is known to be small (a refusal, an error, an unknown
    // method, tool or prompt, a notification's or response's 202, a DELETE).
    std::uint64_t kind() const { return kind_; }
    // The id of the request read, for a reply made in its place (`echoed_id`; null when none
    // was read).
    Json id() const { return msg_ ? echoed_id(msg_->id) : Json(); }

   private:
    friend class HttpRouter;
    const HttpRequest* req_ = nullptr;
    std::optional<HttpReply> reply_;
    std::optional<Message> msg_;
    std::uint64_t kind_ = 0;
    std::size_t tree_ = 0;
  };

  HttpRouter(HandlerPtr handler, HttpSettings settings, std::uint16_t bound_port);

  // `answer(prepare(req))`.
  rt::Task<HttpReply> route(const HttpRequest& req);
  // Checks `req` and measures its message without reading it: a body that is not one well-formed
  // JSON value, or that is a batch, has its refusal at once, and nothing of it is built.
  Call prepare(const HttpRequest& req) const;
  // Reads the message of a prepared request (its tree built), when it has one to read.
  void read(Call& call) const;
  // Handles a prepared request (read first, if it was not): its reply.
  rt::Task<HttpReply> answer(Call call);
  // The refusal that a request with these headers gets whatever its body holds (403, 404, 405,
  // 406, 415), or none.  `route` applies it first; the server answers it before reading the body
  // of a request that asks to be told (`Expect: 100-continue`).
  std::optional<HttpReply> refusal(const HttpRequest& head) const;

  SessionTable& sessions() { return sessions_; }
  const HttpSettings& settings() const { return settings_; }

 private:
  rt::Task<HttpReply> post(const HttpRequest& req, Message msg);
  HttpReply remove(const HttpRequest& req);

  HttpSettings settings_;
  std::uint16_t port_;
  HandlerPtr handler_;
  SessionTable sessions_;
};

// A reply carrying a JSON-RPC error, with a null id for refusals before a message is read.
HttpReply rpc_error_reply(int status, int code, std::string message, const Json& id = nullptr);

}  // namespace vel::mcp
