/*
 * Turns JSON-RPC text into messages and outcomes back into text. A body goes through parse_json
 * and then classify, which yields a Message or the error to send with the id it belongs to;
 * dump_reply writes the outcome of a request. json_syntax_error and message_id read the text
 * directly, without building a tree of the whole message.
 */
#include "mcp/json_rpc.hpp"

#include "json/dump.hpp"
#include "json/read.hpp"
#include "json/text_source.hpp"

namespace vel::mcp {

Json RpcError::to_json() const {
  Json e = Json::object();
  e["code"] = code;
  e["message"] = message;
  if (data) e["data"] = *data;
  return e;
}

static_assert(kMaxNesting == json::k_max_depth, "messages nest as deep as the reader allows");

std::variant<Json, std::string> parse_json(std::string_view text) {
  Json value;
  if (auto e = json::read_text(text, value)) return e->display();
  return value;
}

RpcError batch_refusal() { return RpcError{kInvalidRequest, "Invalid Request: batch requests are not supported", {}}; }

// Walks the text without keeping values; nullopt means well formed. Errors are worded by
// display(), as in parse_json.
std::optional<std::string> json_syntax_error(std::string_view text) {
  json::ReadOptions options;
  options.count_skipped_levels = true;  // nested as deep as parse_json allows, no deeper
  json::TextSource s(text, options);
  if (s.skip_value() && s.finish()) return std::nullopt;
  return s.error().display();
}

static bool valid_id(const Json& id) { return id.is_string() || id.is_number_integer(); }

std::variant<Message, std::pair<Json, RpcError>> classify(Json&& value) {
  auto invalid = [](Json id, std::string why) {
    return std::pair<Json, RpcError>{std::move(id), RpcError{kInvalidRequest, "Invalid Request: " + why, {}}};
  };
  if (value.is_array()) return std::pair<Json, RpcError>{nullptr, batch_refusal()};
  if (!value.is_object()) return invalid(nullptr, "a message must be a JSON object");
  Json id = nullptr;
  auto idit = value.find("id");
  bool has_id = idit != value.end();
  // Taken before the other checks so that their errors can carry it: {"id":7,"jsonrpc":"1.0"} is
  // refused with id 7, while an id of the wrong type leaves null.
  if (has_id && valid_id(*idit)) id = *idit;
  auto ver = value.find("jsonrpc");
  if (ver == value.end() || !ver->is_string() || ver->get_ref<const std::string&>() != "2.0")
    return invalid(id, "\"jsonrpc\" must be \"2.0\"");
  // An explicit null id ends here too, so it is not taken for a notification, which has no id
  // member at all.
  if (has_id && !valid_id(*idit)) return invalid(nullptr, "\"id\" must be a string or an integer");
  Message m;
  auto meth = value.find("method");
  if (meth != value.end()) {
    if (!meth->is_string()) return invalid(id, "\"method\" must be a string");
    m.method = meth->get<std::string>();
    auto p = value.find("params");
    if (p != value.end()) {
      if (!p->is_object() && !p->is_array() && !p->is_null())
        return invalid(id, "\"params\" must be an object");
      // Moves the params out of the caller's value, so nothing after this may read them from
      // there.
      m.params = std::move(*p);
    }
    m.kind = has_id ? Message::Kind::Request : Message::Kind::Notification;
    m.id = id;
    return m;
  }
  // Reached only without a "method": a message with both "method" and "result" counts as a request
  // or notification.
  if (has_id && (value.contains("result") || value.contains("error"))) {
    m.kind = Message::Kind::Response;
    m.id = id;
    return m;
  }
  return invalid(id, "not a request, notification or response");
}

Json make_response(const Json& id, Json result) {
  Json r = Json::object();
  r["jsonrpc"] = "2.0";
  r["id"] = id;
  r["result"] = std::move(result);
  return r;
}

Json make_error(const Json& id, const RpcError& err) {
  Json r = Json::object();
  r["jsonrpc"] = "2.0";
  r["id"] = id;
  r["error"] = err.to_json();
  return r;
}

Json make_reply(const Json& id, RpcOutcome outcome) {
  if (auto* r = std::get_if<Json>(&outcome)) return make_response(id, std::move(*r));
  return make_error(id, std::get<RpcError>(outcome));
}

std::string dump(const Json& value) { return json::dump_compact(value); }

// Replaces an overlong string id by null rather than cutting it, since a shortened id would match
// no request of the client.
Json echoed_id(const Json& id) {
  if (id.is_string() && id.get_ref<const std::string&>().size() > kMaxEcho) return nullptr;
  return id;
}

std::string_view text_prefix(std::string_view text, std::size_t max) {
  if (text.size() <= max) return text;
  // Steps back over UTF-8 continuation bytes so that no character is split: if byte max is the
  // second byte of a two-byte character, the cut falls before its first. text[end] is in range
  // because the text is longer than max.
  std::size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string echoed(std::string_view client_text) {
  if (client_text.size() <= kMaxEcho) return std::string(client_text);
  return std::string(text_prefix(client_text, kMaxEcho)) + "…";
}

// Finds the top-level id by skipping all other members. The scan runs to the end of the object, so
// a syntax error after the id still gives null.
Json message_id(std::string_view text) {
  json::TextSource s(text);
  if (s.peek() != json::Tok::object || !s.begin_object()) return nullptr;
  Json id = nullptr;
  bool first = true;
  std::string_view key;
  for (;;) {
    const int r = s.next_member(first, key);
    if (r <= 0) return r == 0 ? id : Json();
    if (key != "id") {
      if (!s.skip_value()) return nullptr;
      continue;
    }
    // A repeated id replaces the earlier one, even with null: {"id":1,"id":true} gives null.
    id = nullptr;
    if (s.peek() == json::Tok::string) {
      std::string_view text_id;
      if (!s.take_key(text_id)) return nullptr;
      id = text_id.size() <= kMaxEcho ? Json(std::string(text_id)) : Json(nullptr);
    } else if (s.peek() == json::Tok::number) {
      json::Number n;
      if (!s.take_number(n)) return nullptr;
      if (n.kind == json::Number::unsigned_) id = n.u;
      if (n.kind == json::Number::signed_) id = n.i;
    } else if (!s.skip_value()) {
      return nullptr;
    }
  }
}

// Writes the members directly, which spares copying the result into a reply object as
// make_response would need. A member added to make_response or make_error must be added here as
// well, in its sorted place.
std::string dump_reply(const Json& id, const RpcOutcome& outcome) {
  // The members in the order an object's keys are written: by byte order of the keys.
  std::string out;
  if (const auto* result = std::get_if<Json>(&outcome)) {
    out += "{\"id\":";
    json::append_compact(out, id);
    out += ",\"jsonrpc\":\"2.0\",\"result\":";
    json::append_compact(out, *result);
  } else {
    out += "{\"error\":";
    json::append_compact(out, std::get<RpcError>(outcome).to_json());
    out += ",\"id\":";
    json::append_compact(out, id);
    out += ",\"jsonrpc\":\"2.0\"";
  }
  out += '}';
  return out;
}

}  // namespace vel::mcp
