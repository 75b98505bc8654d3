// JSON-RPC 2.0 messages for the MCP kit: error values, message classification and the response
// and error objects that the transports send back.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "json/tree_cost.hpp"

namespace vel::mcp {

using Json = nlohmann::json;

// Standard JSON-RPC error codes.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;

// The deepest nesting of arrays and objects that a message may have: 127 levels read, the 128th
// opening is refused.
inline constexpr int kMaxNesting = 127;

// A JSON-RPC error object.  `data` is left out of the wire form when absent.
struct RpcError {
  int code = kInternalError;
  std::string message;
  std::optional<Json> data;
  Json to_json() const;
  friend bool operator==(const RpcError&, const RpcError&) = default;
};

// What a method handler answers: the "result" value or an error.
using RpcOutcome = std::variant<Json, RpcError>;

// Parses one message text with the record layer's reader.  Refuses malformed JSON, invalid UTF-8
// and nesting deeper than kMaxNesting with the reader's error text, which ends with the line and
// column where reading stopped ("EOF while parsing an object at line 1 column 1").  A repeated key
// keeps its last value.  The most its tree holds while it is built can be known from the text
// first (json::measure_tree).
std::variant<Json, std::string> parse_json(std::string_view text);

// One incoming message, classified.
struct Message {
  enum class Kind { Request, Notification, Response };
  Kind kind = Kind::Request;
  Json id;              // requests and responses: a string or an integer
  std::string method;   // requests and notifications
  Json params;          // requests and notifications: the "params" value, or null when absent

  Message() = default;
  Message(const Message&) = default;
  Message(Message&&) noexcept = default;
  Message& operator=(const Message&) = default;
  Message& operator=(Message&&) noexcept = default;
  // A request's "params" can be a tree of tens of MiB: freed in place (json::free_tree).
  ~Message() { json::free_tree(params); }
};

// The error that a batch (an array of messages) gets: batches are not served.
RpcError batch_refusal();

// Classifies a parsed value as a request, a notification or a response.  Returns the
// -32600 error (with the offending id when one could be read) for anything that is not a single
// JSON-RPC 2.0 message.  A message's "params" value is moved out of `value`, not copied.
std::variant<Message, std::pair<Json, RpcError>> classify(Json&& value);

// {"jsonrpc":"2.0","id":id,"result":result}
Json make_response(const Json& id, Json result);
// {"jsonrpc":"2.0","id":id,"error":{...}}
Json make_error(const Json& id, const RpcError& err);
// The response for an outcome: a result or an error.
Json make_reply(const Json& id, RpcOutcome outcome);

// Compact JSON text; invalid UTF-8 in strings is replaced rather than thrown on.
std::string dump(const Json& value);
// A text the client sent, as an error message quotes it: at most `kMaxEcho` bytes of it, cut at a
// character's start and ended with "…" when cut, so that what a client sends cannot make an
// error reply large.
inline constexpr std::size_t kMaxEcho = 128;
std::string echoed(std::string_view client_text);
// The longest start of `text` of at most `max` bytes that ends at a character's start.
std::string_view text_prefix(std::string_view text, std::size_t max);
// A request's id for a reply made in its place outside its handling (a refusal that tells the
// client to come back): the id, unless it is a string longer than `kMaxEcho` (null then), so
// that such a reply stays small.
Json echoed_id(const Json& id);
// The id of the message in `text` for a reply made in its place when the message could not be
// parsed for want of memory: read without building its tree, as `classify` would take it (a
// string or an integer; of repeated ids the last) and bounded as `echoed_id` bounds it; null when
// the text is not an object or holds no such id.  Never throws.
Json message_id(std::string_view text);
// The compact text of make_reply(id, outcome), written without building the outer object.
std::string dump_reply(const Json& id, const RpcOutcome& outcome);

}  // namespace vel::mcp
