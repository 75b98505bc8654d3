#include "mcp/http_router.hpp"

#include <algorithm>
#include <array>
#include <bit>

#include "base/loopback_gate.hpp"
#include "base/text.hpp"

namespace vel::mcp {

namespace {

constexpr const char* kSessionHeader = "Mcp-Session-Id";

// True when `text` holds `lower_needle` (given in lower case), letters compared without case.
bool contains_ci(std::string_view text, std::string_view lower_needle) {
  if (lower_needle.size() > text.size()) return false;
  for (std::size_t i = 0; i + lower_needle.size() <= text.size(); ++i)
    if (text::ascii_iequals(text.substr(i, lower_needle.size()), lower_needle)) return true;
  return false;
}

HttpReply typed_reply(int status, const char* content_type, std::string body) {
  HttpReply r;
  r.status = status;
  r.headers.emplace_back("Content-Type", content_type);
  r.body = std::move(body);
  return r;
}

HttpReply json_text_reply(int status, std::string body) { return typed_reply(status, "application/json", std::move(body)); }

HttpReply json_reply(int status, const Json& body) { return json_text_reply(status, dump(body)); }

// The reply to a request: its response or error, as make_reply gives it.
HttpReply rpc_reply(const Json& id, const RpcOutcome& out) { return json_text_reply(200, dump_reply(id, out)); }

HttpReply plain(int status, std::string text) { return typed_reply(status, "text/plain; charset=utf-8", std::move(text)); }

// A request target as the router reads it: its path, and for the absolute form
// ("http://127.0.0.1:PORT/mcp", which a server must accept, RFC 9112 section 3.2.2) the
// authority, which then stands for the Host field.
struct Target {
  std::optional<std::string_view> authority;
  std::string_view path;
};

Target split_target(std::string_view target) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (target.size() < scheme.size() || !text::ascii_iequals(target.substr(0, scheme.size()), scheme)) continue;
    std::string_view rest = target.substr(scheme.size());
    const auto end = rest.find_first_of("/?#");
    return {rest.substr(0, end), end == std::string_view::npos ? std::string_view("/") : rest.substr(end)};
  }
  return {std::nullopt, target};
}

bool path_is_mcp(std::string_view target) {
  auto q = target.find_first_of("?#");
  std::string_view path = target.substr(0, q);
  return path == "/mcp" || path.starts_with("/mcp/");
}

// True when an Accept header lets us answer with application/json.
bool accepts_json(std::string_view accept) {
  return contains_ci(accept, "application/json") || contains_ci(accept, "*/*") ||
         contains_ci(accept, "application/*");
}

// The methods a request's kind can name; any other is answered with a small error.
constexpr std::array<std::string_view, 6> kKindMethods = {"initialize", "ping",        "tools/list",
                                                          "prompts/list", "tools/call", "prompts/get"};

// The bound of a tool call's answer that its arguments set: its "limit", when that is a count, in
// buckets of powers of four (1: 0 or 1, 2: 2 to 7, 3: 8 to 31, ...); 0 when none is set.
std::uint64_t limit_bucket(const Json& params) {
  auto args = params.find("arguments");
  if (args == params.end() || !args->is_object()) return 0;
  auto limit = args->find("limit");
  if (limit == args->end()) return 0;
  std::uint64_t n = 0;
  if (limit->is_number_unsigned()) {
    n = limit->get<std::uint64_t>();
  } else if (limit->is_number_integer() && limit->get<std::int64_t>() >= 0) {
    n = static_cast<std::uint64_t>(limit->get<std::int64_t>());
  } else {
    return 0;
  }
  return 1 + static_cast<std::uint64_t>(std::bit_width(n)) / 2;
}

// A request's kind, from the closed set of what the handler knows, each kept apart exactly: its
// method (top byte), the place of the tool or prompt it names among the handler's (the bytes
// below) and a tool call's limit bucket (the lowest byte).  0 for anything else: an unknown
// method, tool or prompt is answered with a small error.
std::uint64_t request_kind(const Message& msg, const ServerHandler& handler) {
  const auto m = std::find(kKindMethods.begin(), kKindMethods.end(), msg.method);
  if (m == kKindMethods.end()) return 0;
  const std::uint64_t method = static_cast<std::uint64_t>(m - kKindMethods.begin()) + 1;
  const bool tool = msg.method == "tools/call";
  if (!tool && msg.method != "prompts/get") return method << 56;
  if (!msg.params.is_object()) return 0;
  auto name = msg.params.find("name");
  if (name == msg.params.end() || !name->is_string()) return 0;
  const std::string& named = name->get_ref<const std::string&>();
  const std::optional<std::size_t> place =
      tool ? handler.tool_router().position(named) : handler.prompt_router().position(named);
  if (!place) return 0;
  return method << 56 | static_cast<std::uint64_t>(*place + 1) << 8 | (tool ? limit_bucket(msg.params) : 0);
}

}  // namespace

HttpReply rpc_error_reply(int status, int code, std::string message, const Json& id) {
  return json_reply(status, make_error(id, RpcError{code, std::move(message), {}}));
}

std::size_t HttpSettings::body_room(const RequestReader& reader, std::size_t read) const {
  const std::size_t capacity = reader.request().body.capacity();
  const std::size_t need = reader.body_capacity_for(read);
  if (need <= capacity) return capacity;
  const std::size_t ahead = capacity < body_step ? body_step : std::max(body_step, rt::kMappedBlockSize);
  return std::max(need, reader.body_capacity_for(ahead));
}

HttpRouter::HttpRouter(HandlerPtr handler, HttpSettings settings, std::uint16_t bound_port)
    : settings_(settings),
      port_(bound_port),
      handler_(handler),
      sessions_(std::move(handler), settings.max_sessions, settings.session_idle_expiry) {}

std::optional<HttpReply> HttpRouter::refusal(const HttpRequest& req) const {
  // The gate comes first: a page in a browser must not reach the service by DNS rebinding.
  // The Host (or the authority of an absolute target) must also carry the port this server is
  // bound to.
  const Target target = split_target(req.target);
  const std::vector<std::string_view> hosts =
      target.authority ? std::vector<std::string_view>{*target.authority} : req.header_values("Host");
  auto gate = net::check_loopback_request(hosts, req.header_values("Origin"));
  if (gate.kind == net::GateVerdict::Kind::ForeignHost || (gate.allowed() && gate.host_port != port_))
    return plain(403, "Forbidden: Host is not a loopback host of this server");
  if (!gate.allowed()) return plain(403, "Forbidden: Origin is not a loopback origin");
  if (!path_is_mcp(target.path)) return plain(404, "Not Found");
  if (req.method == "POST") {
    auto ct = req.header("Content-Type");
    if (!ct || !contains_ci(*ct, "application/json"))
      return rpc_error_reply(415, kInvalidRequest, "Unsupported Media Type: Content-Type must be application/json");
    if (auto acc = req.header("Accept"); acc && !accepts_json(*acc))
      return rpc_error_reply(406, kInvalidRequest, "Not Acceptable: client must accept application/json");
    return std::nullopt;
  }
  if (req.method == "DELETE") return std::nullopt;
  HttpReply r = plain(405, "Method Not Allowed");
  r.headers.emplace_back("Allow", "POST, DELETE");
  return r;
}

rt::Task<HttpReply> HttpRouter::route(const HttpRequest& req) { co_return co_await answer(prepare(req)); }

HttpRouter::Call HttpRouter::prepare(const HttpRequest& req) const {
  Call call;
  call.req_ = &req;
  if (auto refused = refusal(req)) {
    call.reply_ = std::move(*refused);
    return call;
  }
  if (req.method != "POST") return call;
  if (req.body.size() > settings_.request.max_body) {
    call.reply_ = rpc_error_reply(413, kInvalidRequest, "Payload Too Large");
    return call;
  }
  // A batch is refused before its elements are parsed: only checked, as parse_json would check
  // it, so that it gets the answer it would get parsed, without its tree.
  if (const auto first = req.body.find_first_not_of(" \t\r\n"); first != std::string::npos && req.body[first] == '[') {
    if (auto err = json_syntax_error(req.body)) {
      call.reply_ = rpc_error_reply(400, kParseError, "Parse error: " + *err);
    } else {
      call.reply_ = json_reply(400, make_error(nullptr, batch_refusal()));
    }
    return call;
  }
  auto parsed = parse_json(req.body);
  if (auto* err = std::get_if<std::string>(&parsed)) {
    call.reply_ = rpc_error_reply(400, kParseError, "Parse error: " + *err);
    return call;
  }
  auto classified = classify(std::move(std::get<Json>(parsed)));
  if (auto* bad = std::get_if<std::pair<Json, RpcError>>(&classified)) {
    call.reply_ = json_reply(400, make_error(bad->first, bad->second));
    return call;
  }
  call.msg_ = std::move(std::get<Message>(classified));
  if (call.msg_->kind == Message::Kind::Request) call.kind_ = request_kind(*call.msg_, *handler_);
  return call;
}

rt::Task<HttpReply> HttpRouter::answer(Call call) {
  if (call.reply_) co_return std::move(*call.reply_);
  if (!call.msg_) co_return remove(*call.req_);
  co_return co_await post(*call.req_, std::move(*call.msg_));
}

rt::Task<HttpReply> HttpRouter::post(const HttpRequest& req, Message msg) {
  if (msg.kind == Message::Kind::Request && msg.method == "initialize") {
    auto session = sessions_.create();
    if (!session) co_return rpc_error_reply(503, -32000, "Service Unavailable: too many sessions", echoed_id(msg.id));
    PeerState peer;
    RpcOutcome out = co_await handle_request(*session->handler, peer, msg.method, msg.params);
    if (std::holds_alternative<RpcError>(out)) {
      sessions_.remove(session->id);
      co_return rpc_reply(msg.id, out);
    }
    {
      std::lock_guard lk(session->mu);
      session->peer = std::move(peer);
    }
    HttpReply r = rpc_reply(msg.id, out);
    r.headers.emplace_back(kSessionHeader, session->id);
    co_return r;
  }

  auto sid = req.header(kSessionHeader);
  if (!sid) co_return rpc_error_reply(400, -32000, "Bad Request: Mcp-Session-Id header is required");
  if (auto pv = req.header("MCP-Protocol-Version"); pv && !is_known_protocol_version(*pv))
    co_return rpc_error_reply(400, -32000, "Bad Request: Unsupported protocol version: " + echoed(*pv));
  auto session = sessions_.acquire(*sid);
  if (!session) co_return rpc_error_reply(404, -32001, "Session not found");
  struct Release {
    SessionTable& t;
    std::shared_ptr<Session> s;
    ~Release() { t.release(s); }
  } release{sessions_, session};

  if (msg.kind != Message::Kind::Request) {
    if (msg.kind == Message::Kind::Notification) {
      std::lock_guard lk(session->mu);
      handle_notification(session->peer, msg.method);
    }
    HttpReply r;
    r.status = 202;
    co_return r;
  }
  // Only `initialize` (answered above) reads or changes the peer state: every other request gets
  // a scratch one, and requests of one session may run at once.
  PeerState scratch;
  RpcOutcome out = co_await handle_request(*session->handler, scratch, msg.method, msg.params);
  co_return rpc_reply(msg.id, out);
}

HttpReply HttpRouter::remove(const HttpRequest& req) {
  auto sid = req.header(kSessionHeader);
  if (!sid) return rpc_error_reply(400, -32000, "Bad Request: Mcp-Session-Id header is required");
  if (!sessions_.remove(std::string(*sid))) return rpc_error_reply(404, -32001, "Session not found");
  HttpReply r;
  r.status = 200;
  return r;
}

}  // namespace vel::mcp
