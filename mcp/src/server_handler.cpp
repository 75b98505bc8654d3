/*
 * Answers the protocol's messages against a handler's routers, independent of how they arrive.
 * handle_message takes a classified message and passes requests to handle_request, which picks the
 * answer by method name, and notifications to handle_notification. What the peer says about itself
 * and how far its handshake has come is kept in the caller's PeerState. These coroutines take
 * their arguments by reference, so the handler, the peer state and the message must stay alive
 * until the task ends.
 */
#include "mcp/server_handler.hpp"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include "base/memory_meter.hpp"

namespace vel::mcp {

bool is_known_protocol_version(std::string_view v) {
  return v == "2025-11-25" || v == "2025-06-18" || v == "2025-03-26" || v == "2024-11-05";
}

namespace {

// The "params" or "arguments" of a request that had none (shared, never changed).
const Json& empty_object() {
  // Static, so call_tool may keep a pointer to it across a suspension.
  static const Json empty = Json::object();
  return empty;
}

// The text member `key` of `object`, cut to `max` bytes at a character's start; empty when it is
// absent or not a text.
std::string peer_text(const Json& object, const char* key, std::size_t max) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return {};
  return std::string(text_prefix(it->get_ref<const std::string&>(), max));
}

RpcError invalid_params(std::string msg) { return RpcError{kInvalidParams, std::move(msg), {}}; }

Json list_tools(const ServerHandler& h) {
  Json tools = Json::array();
  for (const ToolAttr* a : h.tool_router().list()) tools.push_back(a->to_json());
  Json r = Json::object();
  r["tools"] = std::move(tools);
  return r;
}

Json list_prompts(const ServerHandler& h) {
  Json prompts = Json::array();
  for (const PromptAttr* a : h.prompt_router().list()) prompts.push_back(a->to_json());
  Json r = Json::object();
  r["prompts"] = std::move(prompts);
  return r;
}

// True for the errors with which a cancelled task unwinds; those must keep unwinding.
bool is_cancellation(const boost::system::system_error& e) {
  return e.code() == boost::asio::error::operation_aborted;
}

// Runs a tool and separates two kinds of failure: a malformed request or unknown tool gives an
// RpcError, while an exception from the tool becomes a normal result marked as an error, with the
// exception's text in it.
rt::Task<RpcOutcome> call_tool(const ServerHandler& h, const Json& params) {
  if (!params.is_object()) co_return invalid_params("Invalid params: expected an object");
  auto name_it = params.find("name");
  if (name_it == params.end() || !name_it->is_string())
    co_return invalid_params("Invalid params: missing field `name`");
  const std::string name = name_it->get<std::string>();
  const ToolRoute* route = h.tool_router().find(name);
  // A null task counts as none. The contains test must come first, because indexing a const object
  // needs the key to exist. An unknown tool falls through to the next check whether or not it has
  // a task.
  if (route && params.contains("task") && !params["task"].is_null())
    co_return invalid_params("Tool does not support task-based invocation");
  if (!route) co_return invalid_params("tool not found");
  const Json* args = &empty_object();
  if (auto a = params.find("arguments"); a != params.end() && !a->is_null()) {
    if (!a->is_object()) co_return invalid_params("Invalid params: `arguments` must be an object");
    args = &*a;
  }
  ToolOutcome out;
  try {
    auto fn = route->call;  // keeps the operation alive for the whole call
    out = co_await (*fn)(*args);
  } catch (const rt::NoRoom&) {
    throw;  // the answer's making was refused its memory: the server answers for it
  } catch (const boost::system::system_error& e) {
    // Swallowing a cancellation here would let the cancelled task carry on and answer. This
    // handler stands before the std::exception one, which would catch the same error as its base
    // class.
    if (is_cancellation(e)) throw;
    out = CallToolResult::error(std::string("tool failed: ") + e.what());
  } catch (const std::exception& e) {
    out = CallToolResult::error(std::string("tool failed: ") + e.what());
  }
  // A tool can also return an RpcError itself, which is passed on as a protocol error. Otherwise
  // the result is moved, so its texts are not copied into the JSON.
  if (auto* err = std::get_if<RpcError>(&out)) co_return *err;
  co_return std::move(std::get<CallToolResult>(out)).to_json();
}

// Follows call_tool, with two differences: missing or null arguments reach the prompt as a null
// pointer instead of an empty object, and an exception from the render goes on to the caller.
rt::Task<RpcOutcome> get_prompt(const ServerHandler& h, const Json& params) {
  if (!params.is_object()) co_return invalid_params("Invalid params: expected an object");
  auto name_it = params.find("name");
  if (name_it == params.end() || !name_it->is_string())
    co_return invalid_params("Invalid params: missing field `name`");
  const std::string name = name_it->get<std::string>();
  const PromptRoute* route = h.prompt_router().find(name);
  if (!route) {
    Json data = Json::object();
    // Lets the client pick a valid name without a separate prompts/list request.
    data["available_prompts"] = h.prompt_router().names();
    co_return RpcError{kInvalidParams, "prompt '" + echoed(name) + "' not found", std::move(data)};
  }
  const Json* args = nullptr;  // in `params`, which outlives the render
  if (auto a = params.find("arguments"); a != params.end() && !a->is_null()) {
    if (!a->is_object()) co_return invalid_params("Invalid params: `arguments` must be an object");
    args = &*a;
  }
  // Shares ownership of the render function, so it lives until the await below is over.
  auto fn = route->render;
  co_return co_await (*fn)(args);
}

}  // namespace

rt::Task<RpcOutcome> handle_request(const ServerHandler& h, PeerState& peer, const std::string& method,
                                    const Json& params) {
  if (method == "initialize") {
    if (!params.is_object()) co_return invalid_params("Invalid params: expected an object");
    // Cleared first, so a repeated initialize leaves nothing from the earlier one when fields are
    // missing.
    peer.client_info = {};
    if (auto ci = params.find("clientInfo"); ci != params.end() && ci->is_object()) {
      peer.client_info.name = peer_text(*ci, "name", kMaxPeerText);
      peer.client_info.version = peer_text(*ci, "version", kMaxPeerText);
      peer.client_info.title = peer_text(*ci, "title", kMaxPeerText);
    }
    peer.client_protocol_version.clear();
    if (auto pv = params.find("protocolVersion"); pv != params.end() && pv->is_string()) {
      const std::string& v = pv->get_ref<const std::string&>();
      // An unfamiliar version does not fail the request: a short one is recorded, and one over the
      // limit leaves the field empty instead of being cut.
      if (is_known_protocol_version(v) || v.size() <= kMaxPeerVersion) peer.client_protocol_version = v;
    }
    peer.initialize_answered = true;
    co_return h.get_info();
  }
  if (method == "ping") co_return Json::object();
  // Binds without a copy. With null params, tools/call therefore reports a missing name rather
  // than a wrong type; initialize, handled above, refuses null.
  const Json& p = params.is_null() ? empty_object() : params;
  if (method == "tools/list") co_return list_tools(h);
  if (method == "tools/call") co_return co_await call_tool(h, p);
  if (method == "prompts/list") co_return list_prompts(h);
  if (method == "prompts/get") co_return co_await get_prompt(h, p);
  co_return RpcError{kMethodNotFound, "Method not found: " + echoed(method), {}};
}

void handle_notification(PeerState& peer, const std::string& method) {
  if (method == "notifications/initialized") peer.initialized = true;
}

// An empty optional means there is nothing to send, as for notifications and responses. A request
// gets a reply under its own id, whether its outcome is a result or an error.
rt::Task<std::optional<Json>> handle_message(const ServerHandler& h, PeerState& peer, const Message& m) {
  switch (m.kind) {
    case Message::Kind::Request:
      co_return make_reply(m.id, co_await handle_request(h, peer, m.method, m.params));
    case Message::Kind::Notification:
      handle_notification(peer, m.method);
      co_return std::nullopt;
    case Message::Kind::Response:
      co_return std::nullopt;
  }
  co_return std::nullopt;
}

}  // namespace vel::mcp
