// The MCP stdio transport: newline-delimited JSON-RPC over two file descriptors (standard input
// and output in the service, pipes in tests).
//
// `start` performs the initialization exchange: the first message must be an `initialize`
// request, which is answered, and the next one the "notifications/initialized" notification.
// `serve` then answers every further message, in order, until the input ends.
// Thread safety: one task drives a transport; it is the only writer of its output descriptor.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "base/runtime.hpp"
#include "mcp/server_handler.hpp"

namespace vel::mcp {

class StdioTransport {
 public:
  // Reads `in_fd` on a reader thread (lines longer than `max_line` are cut and then refused as
  // malformed) and writes to `out_fd`.
  StdioTransport(const rt::Executor& ex, std::shared_ptr<const ServerHandler> handler, int in_fd = 0,
                 int out_fd = 1, std::size_t max_line = 4 * 1024 * 1024);

  // The initialization exchange.  Fails with a text when the input ends first or a message out
  // of order arrives.
  rt::Task<Status> start();
  // Serves until the input ends (success) or the output cannot be written (error).
  rt::Task<Status> serve();

 private:
  bool write_line(const Json& msg);
  // The next message that is not blank, parsed; a malformed line is answered with -32700 /
  // -32600 here and skipped.  nullopt at end of input.
  rt::Task<std::optional<Message>> next_message();

  std::shared_ptr<const ServerHandler> handler_;
  rt::LineReader reader_;
  int out_fd_;
  PeerState peer_;
  bool write_failed_ = false;
};

}  // namespace vel::mcp
