// The MCP streamable-HTTP router, driven with plain request values, the HTTP
// server's connection time limits over loopback sockets, and the stdio transport over pipes.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "base/heap.hpp"
#include "mcp/http_router.hpp"
#include "mcp/http_server.hpp"
#include "mcp/stdio_transport.hpp"
#include "echo_handler.hpp"
#include "http_server_fixture.hpp"

namespace vel::mcp {
namespace {

using testing::EchoHandler;

constexpr std::uint16_t kPort = 50123;
const std::string kInit =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})";
const std::string kCall = R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"echo","arguments":{"a":1}}})";

HandlerPtr handler() { return std::make_shared<const EchoHandler>(); }

HttpRequest post(std::string body, std::string host = "127.0.0.1:50123") {
  HttpRequest r;
  r.method = "POST";
  r.target = "/mcp";
  r.with("Host", std::move(host)).with("Content-Type", "application/json").with("Accept", "application/json, text/event-stream");
  r.body = std::move(body);
  return r;
}

class HttpRouterTest : public ::testing::Test {
 protected:
  rt::Runtime runtime{2};
  HttpRouter router{handler(), HttpSettings{}, kPort};
  HttpReply route(const HttpRequest& r) { return runtime.block_on(router.route(r)); }
  std::string open_session() {
    auto r = route(post(kInit));
    EXPECT_EQ(r.status, 200);
    return std::string(r.header("Mcp-Session-Id").value_or(""));
  }
};

TEST_F(HttpRouterTest, GateRefusesForeignHostAndOriginFirst) {
  // Beyond the loopback gate, the Host must carry the port this server is bound to.
  const std::pair<const char*, int> hosts[] = {
      {"127.0.0.1:50123", 200}, {"LOCALHOST:50123", 200}, {"[::1]:50123", 200}, {"127.0.0.1", 403},
      {"127.0.0.1:80", 403},    {"evil.example:50123", 403}, {"127.0.0.1:050123", 403},
  };
  for (const auto& [host, status] : hosts) EXPECT_EQ(route(post(kInit, host)).status, status) << host;
  auto r = post(kInit);
  r.with("Origin", "http://evil.example");
  EXPECT_EQ(route(r).status, 403);
  auto twice = post(kInit);
  twice.with("Host", "127.0.0.1:50123");
  EXPECT_EQ(route(twice).status, 403);
  EXPECT_EQ(router.sessions().size(), 3u);  // one for each accepted Host above
}

TEST_F(HttpRouterTest, PathsAndMethods) {
  auto other = post(kInit);
  other.target = "/other";
  EXPECT_EQ(route(other).status, 404);
  auto below = post(kInit);
  below.target = "/mcp/x?y=1";
  EXPECT_EQ(route(below).status, 200);
  // The absolute form: its authority is what the gate checks, in place of the Host field.
  const std::pair<const char*, int> absolute[] = {
      {"http://127.0.0.1:50123/mcp", 200},       {"HTTPS://localhost:50123/mcp/x?y", 200},
      {"http://evil.example:50123/mcp", 403},    {"http://127.0.0.1:80/mcp", 403},
      {"http://127.0.0.1:50123/other", 404},     {"http://127.0.0.1:50123", 404},
      {"http:///mcp", 403},
  };
  for (const auto& [target, status] : absolute) {
    auto r = post(kInit, "evil.example");
    r.target = target;
    EXPECT_EQ(route(r).status, status) << target;
  }
  auto get = post("");
  get.method = "GET";
  auto r = route(get);
  EXPECT_EQ(r.status, 405);
  EXPECT_EQ(r.header("Allow"), "POST, DELETE");
}

TEST_F(HttpRouterTest, SessionLifecycle) {
  EXPECT_EQ(route(post(kCall)).status, 400);  // no session id
  auto unknown = post(kCall);
  unknown.with("Mcp-Session-Id", "nope");
  EXPECT_EQ(route(unknown).status, 404);

  std::string sid = open_session();
  ASSERT_EQ(sid.size(), 32u);
  auto call = post(kCall);
  call.with("Mcp-Session-Id", sid);
  auto r = route(call);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(Json::parse(r.body)["result"]["content"][0]["text"], R"({"a":1})");
  auto note = post(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
  note.with("Mcp-Session-Id", sid);
  EXPECT_EQ(route(note).status, 202);
  auto badver = post(kCall);
  badver.with("Mcp-Session-Id", sid).with("MCP-Protocol-Version", "1999-01-01");
  EXPECT_EQ(route(badver).status, 400);

  HttpRequest del;
  del.method = "DELETE";
  del.target = "/mcp";
  del.with("Host", "127.0.0.1:50123").with("Mcp-Session-Id", sid);
  EXPECT_EQ(route(del).status, 200);
  EXPECT_EQ(route(call).status, 404);
  EXPECT_EQ(route(del).status, 404);
}

TEST_F(HttpRouterTest, MalformedBodiesGetClearErrors) {
  struct Case {
    std::string body;
    int status;
    int code;
    std::string message;  // checked when not empty
  };
  // A parse error names where reading stopped, in the reader's own words.
  for (const auto& c : std::vector<Case>{
           {"{", 400, kParseError, "Parse error: EOF while parsing an object at line 1 column 1"},
           {"{\"jsonrpc\":\"2.0\",\n \"id\":1,,}", 400, kParseError, "Parse error: key must be a string at line 2 column 9"},
           {"{\"a\":\"\xff\"}", 400, kParseError, "Parse error: invalid unicode code point at line 1 column 7"},
           {"{} x", 400, kParseError, "Parse error: trailing characters at line 1 column 4"},
           {std::string(128, '[') + std::string(128, ']'), 400, kParseError,
            "Parse error: recursion limit exceeded at line 1 column 128"},
           {"[]", 400, kInvalidRequest, ""},
           {R"({"jsonrpc":"1.0","id":1,"method":"x"})", 400, kInvalidRequest, ""},
           {"\"text\"", 400, kInvalidRequest, ""}}) {
    auto r = route(post(c.body));
    EXPECT_EQ(r.status, c.status) << c.body.substr(0, 40);
    auto err = Json::parse(r.body)["error"];
    EXPECT_EQ(err["code"], c.code) << c.body.substr(0, 40);
    if (!c.message.empty()) {
      EXPECT_EQ(err["message"], c.message) << c.body.substr(0, 40);
    }
  }
  // 127 levels are read; the message is then refused only for not being a request.
  auto deep = route(post(std::string(127, '[') + std::string(127, ']')));
  EXPECT_EQ(Json::parse(deep.body)["error"]["code"], kInvalidRequest);
  auto wrong_type = post(kInit);
  wrong_type.headers[1].second = "text/plain";
  EXPECT_EQ(route(wrong_type).status, 415);
  auto big = post(std::string(HttpSettings{}.request.max_body + 1, ' '));
  EXPECT_EQ(route(big).status, 413);
}

TEST_F(HttpRouterTest, MediaTypesAreMatchedWithoutCaseAnywhereInTheHeader) {
  struct Case {
    const char* content_type;
    const char* accept;
    int status;
  };
  for (const auto& c : std::vector<Case>{
           {"application/json", "application/json, text/event-stream", 200},
           {"Application/JSON; charset=utf-8", "TEXT/EVENT-STREAM, APPLICATION/JSON", 200},
           {"application/json", "*/*", 200},
           {"application/json", "text/html;q=0.5, Application/*", 200},
           {"text/plain", "application/json", 415},
           {"application/jso", "application/json", 415},
           {"", "application/json", 415},
           {"application/json", "text/event-stream", 406},
           {"application/json", "application/jso", 406},
           {"application/json", "", 406}}) {
    auto r = post(kInit);
    r.headers[1].second = c.content_type;
    r.headers[2].second = c.accept;
    EXPECT_EQ(route(r).status, c.status) << c.content_type << " / " << c.accept;
  }
}

// A request's kind comes from the closed set of what the handler knows: its method, the tool it
// names and the bucket of the limit its arguments set, kept apart exactly; anything the handler
// does not know (a method, a tool or a prompt) and what is answered without one (refusals,
// errors, notifications, DELETE) is 0, whatever the client sends.
TEST_F(HttpRouterTest, RequestsAreOfAKindFromTheClosedSetTheHandlerKnows) {
  auto call = [](const char* name, const char* rest) {
    return std::string(R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":")") + name + "\"" + rest + "}}";
  };
  auto method = [](const std::string& m) { return R"({"jsonrpc":"2.0","id":7,"method":")" + m + R"("})"; };
  auto limit = [&](const char* n) { return call("echo", (std::string(R"(,"arguments":{"limit":)") + n + "}").c_str()); };
  auto kind_of = [&](const HttpRequest& r) {
    HttpRouter::Call c = router.prepare(r);
    router.read(c);
    return c.kind();
  };
  HttpRequest del = post("");
  del.method = "DELETE";
  // Requests in the same group are of one kind; each group's kind differs from every other's.
  const std::vector<std::vector<HttpRequest>> groups = {
      {post(method("not/a/method")), post(method(std::string(5000, 'x'))), post(call("echo2", "")),
       post(call("ech", "")), post(R"({"jsonrpc":"2.0","id":7,"method":"prompts/get","params":{"name":"echo"}})"),
       post(R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":7}})"),
       post(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"), post(R"({"jsonrpc":"2.0","id":7,"result":{}})"),
       post("{not json"), post(R"({"jsonrpc":"2.0","id":7})"), post(call("echo", ""), "evil.example:50123"), del},
      {post(call("echo", "")), post(call("echo", R"(,"arguments":{"a":[1,2,3]})")),
       post(R"({"id":"x","params":{"name":"echo"},"method":"tools/call","jsonrpc":"2.0"})"), post(limit("-5")),
       post(limit("\"100\"")), post(limit("2.5"))},
      {post(limit("0")), post(limit("1"))},
      {post(limit("2")), post(limit("7"))},
      {post(limit("8")), post(limit("31"))},
      {post(limit("100000")), post(limit("131071"))},
      {post(limit("18446744073709551615"))},
      {post(method("tools/list")), post(R"({"jsonrpc":"2.0","id":8,"method":"tools/list","params":{"name":"echo"}})")},
      {post(method("initialize"))},
      {post(method("ping"))},
      {post(method("prompts/list"))},
  };
  std::vector<std::uint64_t> kinds;
  for (const auto& group : groups) {
    const std::uint64_t k = kind_of(group.front());
    for (const auto& r : group) EXPECT_EQ(kind_of(r), k) << r.method << " " << r.body.substr(0, 200);
    for (std::uint64_t other : kinds) EXPECT_NE(k, other) << group.front().body.substr(0, 200);
    kinds.push_back(k);
  }
  EXPECT_EQ(kinds.front(), 0u);
}

// An unknown method of megabytes, an unknown protocol version: the error names them, cut short.
TEST_F(HttpRouterTest, ErrorsAboutWhatTheClientSentStaySmall) {
  const std::string sid = open_session();
  const std::string huge(4'000'000, 'm');
  auto unknown = post(R"({"jsonrpc":"2.0","id":9,"method":")" + huge + R"("})");
  unknown.with("Mcp-Session-Id", sid);
  HttpReply r = route(unknown);
  EXPECT_EQ(r.status, 200);
  EXPECT_LT(r.body.size(), 400u);
  EXPECT_NE(r.body.find("Method not found: mmm"), std::string::npos) << r.body;
  EXPECT_NE(r.body.find(R"("id":9)"), std::string::npos) << r.body;
  auto version = post(R"({"jsonrpc":"2.0","id":9,"method":"ping"})");
  version.with("Mcp-Session-Id", sid).with("MCP-Protocol-Version", std::string(2000, '9'));
  r = route(version);
  EXPECT_EQ(r.status, 400);
  EXPECT_LT(r.body.size(), 400u);
}

// What a client sent is quoted in an error only in a bounded form.
// What the heap took on this thread while `fn` ran (base/heap.hpp), what it holds after less before.
template <class F>
std::int64_t heap_taken(F&& fn) {
  const std::int64_t before = rt::thread_heap();
  fn();
  return rt::thread_heap() - before;
}

// `count` copies of `item`, separated by commas.
std::string repeated(std::string_view item, std::size_t count) {
  std::string out;
  out.reserve(count * (item.size() + 1));
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += ',';
    out += item;
  }
  return out;
}

// A request's message is measured before it is read: `prepare` builds no tree (the heap holds
// nothing of it after) and tells the most the tree will take while it is built, which reading it
// then takes, less the element blocks its arrays outgrew.  A batch, and a body that is not one well-formed value,
// are refused there and never built, with the answer a parse would give: the batch refusal when
// it is well-formed, the reader's own words for where it stopped when it is not.
TEST_F(HttpRouterTest, ARequestsTreeIsMeasuredBeforeItIsReadAndABatchIsNeverBuilt) {
  const std::string padded = R"({"jsonrpc":"2.0","id":"pad-1","method":"tools/call","params":{"name":"echo",)"
                             R"("arguments":{"pad":[)" + repeated("{}", 100000) + R"(],"text":")" +
                             std::string(1000, 't') + "\"}}}";
  HttpRequest req = post(padded);
  std::optional<HttpRouter::Call> call;
  EXPECT_LT(heap_taken([&] { call.emplace(router.prepare(req)); }), 4096);
  const std::size_t tree = call->tree();
  EXPECT_GE(tree, std::size_t{100000} * (16 + 48));
  EXPECT_LE(tree, std::size_t{100000} * 128);
  const std::int64_t read = heap_taken([&] { router.read(*call); });
  EXPECT_LE(static_cast<std::size_t>(read), tree);
  EXPECT_GE(static_cast<std::size_t>(read), tree / 4 * 3);
  EXPECT_EQ(call->tree(), 0u);
  EXPECT_EQ(call->id(), "pad-1");
  EXPECT_NE(call->kind(), 0u);

  struct Refused {
    std::string body;
    std::string message;
  };
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  for (const Refused& b : std::vector<Refused>{
           {"[" + repeated("{}", 100000) + "]", "Invalid Request: batch requests are not supported"},
           {" \r\n\t[]", "Invalid Request: batch requests are not supported"},
           {"[{\"a\":1},", ""},
           {"[\"\xff\"]", ""},
           {"[1] x", ""},
           {"[{}, {]", ""},
           {"{\"jsonrpc\":\"2.0\",\"params\":[" + repeated("{}", 100000) + "}", ""},
           {deep, "Parse error: recursion limit exceeded at line 1 column 128"}}) {
    HttpRequest refused = post(b.body);
    std::optional<HttpRouter::Call> c;
    EXPECT_LT(heap_taken([&] { c.emplace(router.prepare(refused)); }), 4096) << b.body.substr(0, 20);  // the refusal's text, no tree
    EXPECT_EQ(c->tree(), 0u);
    const HttpReply r = runtime.block_on(router.answer(std::move(*c)));
    EXPECT_EQ(r.status, 400);
    const Json err = Json::parse(r.body)["error"];
    const std::string message =
        b.message.empty() ? "Parse error: " + std::get<std::string>(parse_json(b.body)) : b.message;
    EXPECT_EQ(err["message"], message) << b.body.substr(0, 20);
    EXPECT_EQ(err["code"], message.starts_with("Parse error") ? kParseError : kInvalidRequest);
  }
}

// A session keeps of `initialize` only a bounded form: the client's name, version and title cut
// to 256 bytes at a character's start (a member that is no text kept empty, the rest of
// clientInfo not at all), and its protocol version when known or short.
TEST_F(HttpRouterTest, ASessionKeepsABoundedFormOfWhatTheClientSent) {
  struct Case {
    std::string client_info;
    std::string protocol;
    PeerState::ClientInfo kept;
    std::string kept_protocol;
  };
  const std::string long_name(300, 'n');
  std::string accents = "a";  // then 400 bytes of two-byte characters: byte 256 starts none
  for (int i = 0; i < 200; ++i) accents += "\xc3\xa9";
  const std::vector<Case> cases = {
      {R"({"name":"t","version":"1","title":"T"})", "2025-11-25", {"t", "1", "T"}, "2025-11-25"},
      {R"({"name":")" + long_name + R"(","version":2,"extra":[)" + repeated("{}", 50000) + "]}",
       "2024-11-05",
       {long_name.substr(0, 256), "", ""},
       "2024-11-05"},
      {R"({"name":")" + accents + R"(","title":null})", "2030-01-01", {accents.substr(0, 255), "", ""}, "2030-01-01"},
      {R"([{"name":"t"}])", std::string(33, '9'), {"", "", ""}, ""},
  };
  for (const Case& c : cases) {
    const std::string init = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":")" +
                             c.protocol + R"(","capabilities":{},"clientInfo":)" + c.client_info + "}}";
    const HttpReply r = route(post(init));
    ASSERT_EQ(r.status, 200) << r.body;
    auto session = router.sessions().acquire(std::string(r.header("Mcp-Session-Id").value_or("")));
    ASSERT_TRUE(session);
    {
      std::lock_guard lk(session->mu);
      EXPECT_EQ(session->peer.client_info.name, c.kept.name);
      EXPECT_EQ(session->peer.client_info.version, c.kept.version);
      EXPECT_EQ(session->peer.client_info.title, c.kept.title);
      EXPECT_EQ(session->peer.client_protocol_version, c.kept_protocol);
    }
    router.sessions().release(session);
  }
}

// The id a reply made in place of an unparsed message names: found without building the tree,
// as classify would take it, and bounded as echoed_id bounds it.
TEST(JsonRpc, AMessagesIdIsReadWithoutItsTree) {
  const std::pair<std::string, Json> cases[] = {
      {R"({"jsonrpc":"2.0","id":7,"method":"x","params":{"a":[{},{}]}})", 7},
      {R"({"params":{"id":3,"a":[1,[2]]},"id":"a\u0062"})", "ab"},
      {R"({"id":-4})", -4},
      {R"({"id":1,"id":2})", 2},
      {R"({"id":1.5})", nullptr},
      {R"({"id":[1]})", nullptr},
      {R"({"id":null})", nullptr},
      {R"({"id":")" + std::string(129, 'i') + R"("})", nullptr},
      {R"({"id":")" + std::string(128, 'i') + R"("})", std::string(128, 'i')},
      {R"({"id":5,"x":)", nullptr},
      {R"([{"id":5}])", nullptr},
      {"", nullptr},
  };
  for (const auto& [text, id] : cases) EXPECT_EQ(message_id(text), id) << text.substr(0, 40);
}

TEST(JsonRpc, ErrorsQuoteTheClientsTextCutToABound) {
  EXPECT_EQ(echoed("tools/lisst"), "tools/lisst");
  EXPECT_EQ(echoed(std::string(kMaxEcho, 'a')), std::string(kMaxEcho, 'a'));
  EXPECT_EQ(echoed(std::string(4'000'000, 'a')), std::string(kMaxEcho, 'a') + "…");
  // Cut at a character's start: "é" is two bytes, the 128th byte begins the 64th.
  std::string accents;
  for (int i = 0; i < 100; ++i) accents += "\u00e9";
  EXPECT_EQ(echoed(accents), accents.substr(0, kMaxEcho) + "…");
  EXPECT_EQ(echoed("a" + accents), "a" + accents.substr(0, kMaxEcho - 2) + "…");
}

TEST(JsonRpc, ReplyTextIsTheDumpOfTheReplyObject) {
  CallToolResult escaped = CallToolResult::success({R"([{\"name\":\"a\\u0001\"}])"});
  escaped.escaped = true;
  const std::vector<Json> ids = {nullptr, 7, -1, "id \"quoted\" \u00e9"};
  const std::vector<RpcOutcome> outcomes = {
      Json::object(),
      Json{{"z", 1}, {"a", Json::array({1.5, "x", nullptr})}},
      std::move(escaped).to_json(),
      RpcError{kInvalidParams, "bad \xff text", {}},
      RpcError{-32001, "with data", Json{{"available", Json::array({"p"})}}},
  };
  for (const auto& id : ids)
    for (const auto& out : outcomes) EXPECT_EQ(dump_reply(id, out), dump(make_reply(id, out))) << dump(id);
}

// The HTTP server on a loopback port with a short idle limit.
class HttpServerTest : public testing::HttpServerFixture {
 protected:
  static constexpr auto kIdle = std::chrono::milliseconds(300);

  HttpSettings settings() const override {
    HttpSettings s;
    s.connection_idle_timeout = kIdle;
    s.header_timeout = kIdle;
    return s;
  }
};

// A silent connection is closed after the header deadline; one that started a request and did
// not finish its headers is told so (408) first.
TEST_F(HttpServerTest, ASilentOrUnfinishedRequestIsClosedAfterTheHeaderDeadline) {
  auto silent = connect();
  EXPECT_TRUE(closed_by_server(silent));
  auto unfinished = connect();
  boost::asio::write(unfinished, boost::asio::buffer(get().substr(0, 20)));
  std::string got = read_all(unfinished);
  EXPECT_TRUE(got.starts_with("HTTP/1.1 408 Request Timeout\r\n")) << got;
  EXPECT_NE(got.find("Connection: close\r\n"), std::string::npos) << got;
}

// A kept-alive connection may stay silent for the idle limit; once its next request has begun,
// its headers have the header deadline.
TEST_F(HttpServerTest, AKeptAliveConnectionGetsTheHeaderDeadlineFromItsNextRequest) {
  auto s = connect();
  boost::asio::write(s, boost::asio::buffer(get()));
  boost::beast::flat_buffer buf;
  boost::beast::http::response<boost::beast::http::string_body> res;
  boost::beast::http::read(s, buf, res);
  EXPECT_EQ(res.result_int(), 405);
  std::this_thread::sleep_for(kIdle / 2);
  boost::asio::write(s, boost::asio::buffer(get().substr(0, 20)));
  std::this_thread::sleep_for(kIdle * 3 / 4);  // past the idle limit from the answer, not from the first byte
  boost::asio::write(s, boost::asio::buffer(get().substr(20)));
  boost::beast::http::read(s, buf, res);
  EXPECT_EQ(res.result_int(), 405);
}

// The limit runs per request: a client that keeps asking past several limits stays served, and is
// closed once it falls silent.
TEST_F(HttpServerTest, ABusyConnectionStaysOpenPastTheIdleLimit) {
  namespace http = boost::beast::http;
  auto s = connect();
  boost::beast::flat_buffer buf;
  auto until = std::chrono::steady_clock::now() + 4 * kIdle;
  int answered = 0;
  while (std::chrono::steady_clock::now() < until) {
    boost::asio::write(s, boost::asio::buffer(get()));
    http::response<http::string_body> res;
    boost::system::error_code ec;
    http::read(s, buf, res, ec);
    ASSERT_FALSE(ec) << ec.message() << " after " << answered << " answers";
    EXPECT_EQ(res.result_int(), 405);
    ++answered;
    std::this_thread::sleep_for(kIdle / 3);
  }
  EXPECT_TRUE(closed_by_server(s));
}

// A handler whose one tool, "wait", answers after a while: its caller is being answered, and so
// cannot be shed, all that time.
class SlowHandler : public EchoHandler {
 public:
  SlowHandler() {
    tools_.add(ToolAttr{"wait", "Wait", std::make_shared<const Json>(Json{{"type", "object"}})},
               [](const Json&) -> rt::Task<ToolOutcome> {
                 co_await rt::sleep(std::chrono::milliseconds(1500));
                 co_return CallToolResult::success({"done"});
               });
  }
  const ToolRouter& tool_router() const override { return tools_; }

 private:
  ToolRouter tools_;
};

// One connection allowed: while it is being answered nothing can make room, and a newcomer is
// told to come back (503 with Retry-After) and closed rather than reset.
class BusyServerTest : public HttpServerTest {
 protected:
  HttpSettings settings() const override {
    HttpSettings s = HttpServerTest::settings();
    s.max_connections = 1;
    s.header_timeout = std::chrono::seconds(10);
    return s;
  }
  HandlerPtr served() const override { return std::make_shared<const SlowHandler>(); }
};

TEST_F(BusyServerTest, ANewcomerFindingEveryConnectionAtWorkIsToldToComeBack) {
  namespace http = boost::beast::http;
  auto busy = connect();
  boost::asio::write(busy, boost::asio::buffer(post_text(kInit)));
  boost::beast::flat_buffer buf;
  http::response<http::string_body> res;
  http::read(busy, buf, res);
  ASSERT_EQ(res.result_int(), 200);
  // Its one place taken, the table is pressed: the answer closes its connection, and the call
  // goes on a new one once the server has closed it.
  EXPECT_FALSE(res.keep_alive());
  read_all(busy);
  busy = connect();
  buf.clear();
  const std::string sid(res["Mcp-Session-Id"]);
  const std::string wait = R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"wait","arguments":{}}})";
  boost::asio::write(busy, boost::asio::buffer(post_text(wait, "Mcp-Session-Id: " + sid + "\r\n")));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // its call is under way

  auto newcomer = connect();
  boost::asio::write(newcomer, boost::asio::buffer(post_text(kInit)));
  std::string got = read_all(newcomer);
  EXPECT_TRUE(got.starts_with("HTTP/1.1 503 Service Unavailable\r\n")) << got;
  EXPECT_NE(got.find("Retry-After: 1\r\n"), std::string::npos) << got;
  EXPECT_NE(got.find("Connection: close\r\n"), std::string::npos) << got;

  http::response<http::string_body> answered;  // the call at work is answered all the same
  http::read(busy, buf, answered);
  EXPECT_EQ(answered.result_int(), 200);
  EXPECT_NE(answered.body().find("done"), std::string::npos) << answered.body();
}

// Runs the stdio transport over pipes with `input` as everything the client sends.
struct StdioRun {
  Status started, served;
  std::string output;
};
StdioRun run_stdio(const std::string& input) {
  int in[2], out[2];
  EXPECT_EQ(::pipe(in), 0);
  EXPECT_EQ(::pipe(out), 0);
  EXPECT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(in[1]);
  rt::Runtime runtime(2);
  StdioRun run;
  runtime.block_on([](int in_fd, int out_fd, StdioRun* run) -> rt::Task<void> {
    StdioTransport t(co_await boost::asio::this_coro::executor, std::make_shared<const EchoHandler>(), in_fd, out_fd);
    run->started = co_await t.start();
    if (run->started) run->served = co_await t.serve();
  }(in[0], out[1], &run));
  ::close(out[1]);
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) run.output.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  ::close(in[0]);
  return run;
}

TEST(StdioTransport, HandshakeThenServeUntilInputEnds) {
  auto run = run_stdio(kInit + "\n" + R"({"jsonrpc":"2.0","method":"notifications/initialized"})" + "\n\nnot json\n" + kCall + "\n");
  ASSERT_TRUE(run.started);
  EXPECT_TRUE(run.served);
  std::vector<Json> lines;
  std::size_t pos = 0, nl;
  while ((nl = run.output.find('\n', pos)) != std::string::npos) {
    lines.push_back(Json::parse(run.output.substr(pos, nl - pos)));
    pos = nl + 1;
  }
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["result"]["protocolVersion"], "2025-11-25");
  EXPECT_EQ(lines[1]["error"]["code"], kParseError);
  EXPECT_EQ(lines[1]["error"]["message"], "Parse error: expected ident at line 1 column 2");
  EXPECT_TRUE(lines[1]["id"].is_null());
  EXPECT_EQ(lines[2]["result"]["content"][0]["text"], R"({"a":1})");
}

TEST(StdioTransport, StartFailsWithoutACompleteHandshake) {
  struct Case {
    std::string input;
    std::string error;
  };
  for (const auto& c : std::vector<Case>{
           {"", "connection closed: initialize request"},
           {kCall + "\n", "expected initialize request, got tools/call"},
           {kInit + "\n", "connection closed: initialized notification"},
           {kInit + "\n" + kCall + "\n", "expected initialized notification, got tools/call"}}) {
    auto run = run_stdio(c.input);
    ASSERT_FALSE(run.started) << c.input;
    EXPECT_EQ(run.started.error().text(), c.error);
  }
}

}  // namespace
}  // namespace vel::mcp
