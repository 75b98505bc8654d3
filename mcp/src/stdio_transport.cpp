/*
 * Serves one client over a pair of file descriptors, one JSON message per line. next_message turns
 * input lines into messages and answers unusable ones itself, and write_line sends the replies.
 * The handshake is enforced in start alone, so it has to succeed before serve takes over with the
 * same peer state.
 */
#include "mcp/stdio_transport.hpp"

#include <unistd.h>

#include <cerrno>

namespace vel::mcp {

StdioTransport::StdioTransport(const rt::Executor& ex, std::shared_ptr<const ServerHandler> handler, int in_fd,
                               int out_fd, std::size_t max_line)
    : handler_(std::move(handler)), reader_(ex, in_fd, max_line), out_fd_(out_fd) {}

// Repeats until the whole line is out: if 60 of 100 bytes are taken, the next write starts at
// offset 60. After a failure part of a line may have gone out, so every later call returns false
// without writing.
bool StdioTransport::write_line(const Json& msg) {
  if (write_failed_) return false;
  std::string text = dump(msg);
  text.push_back('\n');
  std::size_t off = 0;
  while (off < text.size()) {
    ssize_t n = ::write(out_fd_, text.data() + off, text.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      write_failed_ = true;
      return false;
    }
    off += static_cast<std::size_t>(n);
  }
  return true;
}

rt::Task<std::optional<Message>> StdioTransport::next_message() {
  for (;;) {
    auto line = co_await reader_.next();
    if (!line) co_return std::nullopt;
    if (line->find_first_not_of(" \t\r") == std::string::npos) continue;
    auto parsed = parse_json(*line);
    if (auto* err = std::get_if<std::string>(&parsed)) {
      // No id could be read, so the error carries null. A failed write is not checked here; the
      // next write_line reports it.
      write_line(make_error(nullptr, RpcError{kParseError, "Parse error: " + *err, {}}));
      continue;
    }
    auto classified = classify(std::move(std::get<Json>(parsed)));
    if (auto* bad = std::get_if<std::pair<Json, RpcError>>(&classified)) {
      write_line(make_error(bad->first, bad->second));
      continue;
    }
    co_return std::get<Message>(std::move(classified));
  }
}

rt::Task<Status> StdioTransport::start() {
  auto first = co_await next_message();
  if (!first) co_return Error("connection closed: initialize request");
  // Nothing may come before initialize, not even a ping; any other message ends the start.
  if (first->kind != Message::Kind::Request || first->method != "initialize")
    co_return Error("expected initialize request, got " + (first->method.empty() ? "a response" : first->method));
  RpcOutcome out = co_await handle_request(*handler_, peer_, first->method, first->params);
  bool failed = std::holds_alternative<RpcError>(out);
  // Copied now, because the next line moves the outcome into the reply. A refusal is still sent to
  // the client before start returns its error.
  std::string why = failed ? std::get<RpcError>(out).message : "";
  if (!write_line(make_reply(first->id, std::move(out)))) co_return Error("failed to write to standard output");
  if (failed) co_return Error("initialize request refused: " + why);
  auto second = co_await next_message();
  if (!second) co_return Error("connection closed: initialized notification");
  if (second->kind != Message::Kind::Notification || second->method != "notifications/initialized")
    co_return Error("expected initialized notification, got " +
                    (second->method.empty() ? "a response" : second->method));
  handle_notification(peer_, second->method);
  co_return ok();
}

// Handles one message at a time: the next line is awaited only after the current reply is written.
// End of input is a normal finish.
rt::Task<Status> StdioTransport::serve() {
  for (;;) {
    auto msg = co_await next_message();
    if (!msg) co_return ok();
    auto reply = co_await handle_message(*handler_, peer_, *msg);
    if (reply && !write_line(*reply)) co_return Error("failed to write to standard output");
  }
}

}  // namespace vel::mcp
