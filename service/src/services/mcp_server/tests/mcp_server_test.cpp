// The MCP server handler, driven in process through the kit's request handling, against a
// recording database.

#include <gtest/gtest.h>

#include "services/mcp_server/mcp_server.hpp"
#include "services/mcp_server/param_reader.hpp"
#include "services/mcp_server/tests/fakes.hpp"

namespace vel::service {
namespace {

using testing::Fakes;

class McpServerTest : public ::testing::Test {
 protected:
  Fakes fakes;
  McpServer server{fakes.deps()};
  rt::Runtime runtime{2};

  // The JSON-RPC reply to one request as a client reads it: {"result": ...} or {"error": ...}.
  Json request(const std::string& method, Json params) {
    mcp::PeerState peer;
    auto out = runtime.block_on(mcp::handle_request(server, peer, method, params));
    return Json::parse(mcp::dump(mcp::make_reply(1, std::move(out))));
  }
  Json call(const std::string& tool, std::optional<Json> args = std::nullopt) {
    Json p = {{"name", tool}};
    if (args) p["arguments"] = *args;
    return request("tools/call", p);
  }
};

TEST_F(McpServerTest, InitializeAnswersTheServerInformation) {
  Json r = request("initialize", {{"protocolVersion", "2025-11-25"},
                                  {"capabilities", Json::object()},
                                  {"clientInfo", {{"name", "t"}, {"version", "1"}}}});
  EXPECT_EQ(r["result"], Json::parse(R"({
    "protocolVersion": "2025-11-25",
    "capabilities": {"prompts": {}, "tools": {}},
    "serverInfo": {"name": "velmaris", "version": "0.378.78",
                   "description": "MCP server for managing database operations"},
    "instructions": "This is the MCP server for managing database operations."})"));
}

TEST_F(McpServerTest, ToolsListHoldsTheCatalogueInNameOrder) {
  Json tools = request("tools/list", Json::object())["result"]["tools"];
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"get_datatypes", "Get data types from the database"},
      {"get_device", "Get device from the database"},
      {"get_device_library", "Get devices by library ID"},
      {"get_hmi_styles", "Get HMI styles from the database"},
      {"get_hmi_widgets", "Get HMI widgets from the database"},
      {"get_library", "Get library from the database"},
      {"get_pou", "Get POU from the database"},
      {"get_pou_list", "Get list of POU from the database"},
      {"get_project_templates", "Get project templates from the database"},
      {"get_software_releases", "Get software releases from the database"},
      {"get_users", "Get users from the database"},
      {"info", "Get MCP server info"},
      {"query_library_datatypes", "Query library-datatype associations"},
      {"query_library_pou", "Query library-POU associations"},
      {"search_datatypes", "Search data types in the database"},
      {"search_devices", "Search devices in the database"},
      {"search_hmi_styles", "Search HMI styles in the database"},
      {"search_hmi_widgets", "Search HMI widgets in the database"},
      {"search_libraries", "Search libraries in the database"},
      {"search_pous", "Search POU in the database"},
      {"search_project_templates", "Search project templates in the database"},
      {"search_software_releases", "Search software releases in the database"},
      {"search_users", "Search users in the database"},
  };
  ASSERT_EQ(tools.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(tools[i]["name"], expected[i].first);
    EXPECT_EQ(tools[i]["description"], expected[i].second);
    EXPECT_EQ(tools[i].size(), 3u);  // name, description, inputSchema only
    EXPECT_EQ(tools[i]["inputSchema"]["type"], "object");
    if (expected[i].first == "info") {
      EXPECT_EQ(tools[i]["inputSchema"], Json::parse(R"({"type":"object","properties":{}})"));
    } else {
      EXPECT_FALSE(tools[i]["inputSchema"].contains("title"));
      EXPECT_FALSE(tools[i]["inputSchema"].contains("required"));
      EXPECT_EQ(tools[i]["inputSchema"]["$schema"], "https://json-schema.org/draft/2020-12/schema");
      EXPECT_EQ(tools[i]["inputSchema"]["properties"]["otel"],
                Json::parse(R"({"anyOf":[{"$ref":"#/$defs/OtelCarrier"},{"type":"null"}]})"));
    }
  }
}

TEST_F(McpServerTest, PublishedSchemasHaveTheDeclaredShapes) {
  const Json carrier = Json::parse(R"({"type":"object","properties":{
      "traceparent":{"type":["string","null"]},"tracestate":{"type":["string","null"]}}})");
  EXPECT_EQ(*server.get_tool("get_device_library")->input_schema, Json::parse(R"({
      "$schema":"https://json-schema.org/draft/2020-12/schema","type":"object",
      "properties":{"library_id":{"type":["integer","null"],"format":"int64"},
                    "otel":{"anyOf":[{"$ref":"#/$defs/OtelCarrier"},{"type":"null"}]}},
      "$defs":{"OtelCarrier":)" + carrier.dump() + "}}"));
  Json list = *server.get_tool("get_pou_list")->input_schema;
  EXPECT_EQ(list["properties"]["limit"], Json::parse(R"({"type":["integer","null"],"format":"int64"})"));
  EXPECT_EQ(list["properties"]["offset"], Json::parse(R"({"type":["integer","null"],"format":"int64"})"));
  Json rel = *server.get_tool("search_software_releases")->input_schema;
  EXPECT_EQ(rel["properties"]["is_stable"], Json::parse(R"({"type":["boolean","null"]})"));
  EXPECT_EQ(rel["properties"]["platform"], Json::parse(R"({"type":["string","null"]})"));
  EXPECT_FALSE(server.get_tool("no_such_tool").has_value());
}

// Every tool's arguments reach the right operation with the right arguments or filter object.
TEST_F(McpServerTest, EveryToolReachesItsOperation) {
  struct Case {
    std::string tool;
    std::string args;
    std::string op;
    std::string sent;
  };
  const std::vector<Case> cases = {
      {"get_pou", R"({"pou_id":4294967297,"name":""})", "get_pou", R"({"pou_id":4294967297,"name":""})"},
      {"get_pou", R"({})", "get_pou", R"({"pou_id":null,"name":null})"},
      {"get_pou", R"({"pou_id":null,"name":null,"otel":null})", "get_pou", R"({"pou_id":null,"name":null})"},
      {"get_library", R"({"library_id":-5,"name":"  "})", "get_library", R"({"library_id":-5,"name":"  "})"},
      {"get_device", R"({"device_id":7,"Name":"x","deviceId":1})", "get_device", R"({"device_id":7,"name":null})"},
      {"get_device_library", R"({"library_id":3})", "get_device_library", R"({"library_id":3})"},
      {"get_datatypes", R"({"library_id":1,"data_type":"INT"})", "get_datatypes", R"({"library_id":1,"data_type":"INT"})"},
      {"get_software_releases", R"({"name":"a","version":"1.0"})", "get_software_releases", R"({"name":"a","version":"1.0"})"},
      {"get_project_templates", R"({"template_id":2,"name":"t"})", "get_project_templates", R"({"template_id":2,"name":"t"})"},
      {"get_hmi_widgets", R"({"widget_id":9})", "get_hmi_widgets", R"({"widget_id":9,"name":null})"},
      {"get_hmi_styles", R"({"style_id":8,"name":""})", "get_hmi_styles", R"({"style_id":8,"name":""})"},
      {"get_users", R"({"user_id":6,"name":"bob"})", "get_users", R"({"user_id":6,"name":"bob"})"},
      {"query_library_pou", R"({"library_name":""})", "query_library_pou", R"({"library_name":""})"},
      {"query_library_datatypes", R"({})", "query_library_datatypes", R"({"library_name":null})"},
      {"search_pous", R"({})", "search_pous", R"({})"},
      {"search_pous", R"({"query":"   ","limit":-5})", "search_pous", R"({"name":"   ","limit":-5})"},
      {"get_pou_list", R"({})", "search_pous", R"({"limit":100,"offset":0})"},
      // 64-bit limits and offsets go through whole, never cut to their low 32 bits.
      {"get_pou_list", R"({"limit":4294967396,"offset":10})", "search_pous", R"({"limit":4294967396,"offset":10})"},
      {"get_pou_list", R"({"limit":2147483648,"offset":-1})", "search_pous", R"({"limit":2147483648,"offset":-1})"},
      {"search_users", R"({})", "search_users", R"({})"},
      {"search_users", R"({"name":"a","limit":0})", "search_users", R"({"name":"a","limit":0})"},
      {"search_devices", R"({})", "search_devices", R"({"limit":100})"},
      {"search_devices", R"({"device_type":"PLC","manufacturer":"M","limit":3})", "search_devices",
       R"({"device_type":"PLC","manufacturer":"M","limit":3})"},
      {"search_datatypes", R"({"size":0})", "search_datatypes", R"({"size":0})"},
      {"search_datatypes", R"({"name":"x","limit":2})", "search_datatypes", R"({"name":"x","limit":2})"},
      {"search_libraries", R"({})", "search_libraries", R"({})"},
      {"search_libraries", R"({"limit":5,"offset":1})", "search_libraries", R"({})"},
      {"search_libraries", R"({"version":"1.0.0","limit":5})", "search_libraries", R"({"version":"1.0.0","limit":5})"},
      {"search_hmi_styles", R"({"name":"n","widget_name":"w"})", "search_hmi_styles", R"({"name":"n","widget_name":"w"})"},
      {"search_hmi_widgets", R"({"limit":4})", "search_hmi_widgets", R"({"limit":4})"},
      {"search_project_templates", R"({})", "search_project_templates", R"({"limit":100})"},
      {"search_project_templates", R"({"name":"n","category":"c"})", "search_project_templates",
       R"({"name":"n","category":"c","limit":100})"},
      {"search_software_releases", R"({"is_stable":false})", "search_software_releases", R"({"is_stable":false})"},
      {"search_software_releases", R"({"platform":"linux","limit":1})", "search_software_releases",
       R"({"platform":"linux","limit":1})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool + " " + c.args);
    fakes.db->clear();
    Json r = call(c.tool, Json::parse(c.args));
    EXPECT_EQ(r["result"], Json::parse(R"({"content":[{"type":"text","text":"[]"}],"isError":false})"));
    auto calls = fakes.db->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, c.op);
    EXPECT_EQ(calls[0].args, Json::parse(c.sent));
  }
}

TEST_F(McpServerTest, CallWithoutArgumentsReadsAnEmptyRecord) {
  Json r = call("get_pou");
  EXPECT_EQ(r["result"]["isError"], false);
  ASSERT_EQ(fakes.db->calls().size(), 1u);
  EXPECT_EQ(fakes.db->calls()[0].args, Json::parse(R"({"pou_id":null,"name":null})"));
}

TEST_F(McpServerTest, RowsComeBackAsCompactJsonWithSortedKeys) {
  fakes.db->answer = Json::parse(R"([{"name":"Motor","id":1,"library_id":null}])");
  Json r = call("get_pou", Json::object());
  EXPECT_EQ(r["result"]["content"][0]["text"], R"([{"id":1,"library_id":null,"name":"Motor"}])");
}

TEST_F(McpServerTest, UnreadableArgumentsGiveAnErrorResultAndTheToolDoesNotRun) {
  struct Case {
    std::string tool;
    std::string args;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"get_pou", R"({"pou_id":true})", "invalid type: boolean `true`, expected i64"},
      {"get_pou", R"({"pou_id":"5"})", "invalid type: string \"5\", expected i64"},
      {"get_pou", R"({"pou_id":5.0})", "invalid type: floating point `5.0`, expected i64"},
      {"get_pou", R"({"pou_id":5e0})", "invalid type: floating point `5.0`, expected i64"},
      {"get_pou", R"({"pou_id":1.5})", "invalid type: floating point `1.5`, expected i64"},
      {"get_pou", R"({"pou_id":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"get_pou", R"({"pou_id":[1]})", "invalid type: sequence, expected i64"},
      {"get_pou", R"({"pou_id":{}})", "invalid type: map, expected i64"},
      // "name" sorts before "pou_id", so the error concerns it.
      {"get_pou", R"({"pou_id":true,"name":5})", "invalid type: integer `5`, expected a string"},
      {"search_software_releases", R"({"is_stable":1})", "invalid type: integer `1`, expected a boolean"},
      {"get_pou", R"({"otel":5})", "invalid type: integer `5`, expected struct OtelCarrier"},
      {"get_pou", R"({"otel":"x"})", "invalid type: string \"x\", expected struct OtelCarrier"},
      {"get_pou", R"({"otel":{"traceparent":1}})", "invalid type: integer `1`, expected a string"},
      {"get_pou", R"({"otel":["a"]})", "invalid length 1, expected struct OtelCarrier with 2 elements"},
      {"get_pou", R"({"otel":["a",null,"c"]})", "invalid length 3, expected fewer elements in array"},
      {"get_pou_list", R"({"limit":-9223372036854775809})", "invalid type: floating point `-9223372036854776000.0`, expected i64"},
      // What quotes the client's text is cut short.
      {"get_pou", R"({"pou_id":")" + std::string(4000, 'x') + R"("})",
       "invalid type: string \"" + std::string(mcp::kMaxEcho - 22, 'x') + "…"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    fakes.db->clear();
    Json r = call(c.tool, Json::parse(c.args));
    EXPECT_EQ(r["result"]["isError"], true);
    ASSERT_EQ(r["result"]["content"].size(), 1u);
    EXPECT_EQ(r["result"]["content"][0]["text"], "failed to deserialize parameters: " + c.text);
    EXPECT_TRUE(fakes.db->calls().empty());
  }
}

TEST_F(McpServerTest, ReaderAcceptsBoundaryValues) {
  for (const char* args : {R"({"pou_id":9223372036854775807})", R"({"pou_id":-9223372036854775808})",
                           R"({"otel":{}})", R"({"otel":["a",null],"extra":{"deep":[1,2]}})"}) {
    SCOPED_TRACE(args);
    Json r = call("get_pou", Json::parse(args));
    EXPECT_EQ(r["result"]["isError"], false);
  }
}

TEST_F(McpServerTest, PositionalRecordsAndDebugText) {
  using namespace mcp_params;
  auto short_arr = read_record<GetPouParams>(Json::parse("[1]"));
  EXPECT_EQ(std::get<std::string>(short_arr), "invalid length 1, expected struct GetPouParams with 3 elements");
  auto long_arr = read_record<GetPouParams>(Json::parse(R"([1,"a",null,4])"));
  EXPECT_EQ(std::get<std::string>(long_arr), "invalid length 4, expected fewer elements in array");
  auto nul = read_record<GetPouParams>(Json(nullptr));
  EXPECT_EQ(std::get<std::string>(nul), "invalid type: null, expected struct GetPouParams");
  auto full = read_record<GetPouParams>(Json::parse(R"([5,"a\"b",{"traceparent":"t"}])"));
  ASSERT_TRUE(std::holds_alternative<GetPouParams>(full));
  EXPECT_EQ(debug_text(std::get<GetPouParams>(full)),
            R"(GetPouParams { pou_id: Some(5), name: Some("a\"b"), otel: Some(OtelCarrier { traceparent: Some("t"), tracestate: None }) })");
  EXPECT_EQ(debug_text(GetPouParams{5, std::nullopt, std::nullopt}), "GetPouParams { pou_id: Some(5), name: None, otel: None }");
  auto prompt = read_record<ExamplePromptArgs>(Json::array());
  EXPECT_EQ(std::get<std::string>(prompt), "invalid length 0, expected struct ExamplePromptArgs with 1 element");
}

TEST_F(McpServerTest, UnknownToolAndTaskInvocationAreRefused) {
  Json r = call("no_such_tool", Json::object());
  EXPECT_EQ(r["error"], Json::parse(R"({"code":-32602,"message":"tool not found"})"));
  r = request("tools/call", {{"name", "get_pou"}, {"task", {{"ttl", 1000}}}});
  EXPECT_EQ(r["error"], Json::parse(R"({"code":-32602,"message":"Tool does not support task-based invocation"})"));
  r = request("resources/list", Json::object());
  EXPECT_EQ(r["error"]["code"], -32601);
  EXPECT_EQ(request("ping", Json::object())["result"], Json::object());
}

TEST_F(McpServerTest, DatabaseFailureAnswersThatCallOnly) {
  fakes.db->fail_next = true;
  Json r = call("search_pous", Json::object());
  EXPECT_EQ(r["result"]["isError"], true);
  EXPECT_EQ(r["result"]["content"][0]["text"], "query failed: SQLite error: no such table: tamro_pou");
  r = call("search_pous", Json::object());
  EXPECT_EQ(r["result"]["isError"], false);
}

TEST_F(McpServerTest, InfoReportsTheEndpointAndTheBroker) {
  Json r = call("info", Json::parse(R"({"ignored": true})"));
  EXPECT_EQ(r["result"], Json::parse(R"({"content":[
      {"type":"text","text":"{\"name\":\"velmaris\",\"autostart\":null,\"serverUrl\":\"http://127.0.0.1:0/mcp\",\"serverAuthToken\":null,\"serverAuthTokenHeader\":null}"},
      {"type":"text","text":"{\"mqttd\":\"ws://127.0.0.1\",\"port\":41883}"}],"isError":false})"));
  fakes.ctx->set_mcp_port(51234);
  r = call("info");
  EXPECT_EQ(r["result"]["content"][0]["text"],
            R"({"name":"velmaris","autostart":null,"serverUrl":"http://127.0.0.1:51234/mcp","serverAuthToken":null,"serverAuthTokenHeader":null})");
  EXPECT_TRUE(fakes.db->calls().empty());
}

TEST_F(McpServerTest, PromptIsListedAndRendered) {
  EXPECT_EQ(request("prompts/list", Json::object())["result"], Json::parse(R"({"prompts":[{"name":"example_prompt",
      "arguments":[{"name":"message","description":"A message to put in the prompt","required":true}]}]})"));
  EXPECT_EQ(request("prompts/get", {{"name", "example_prompt"}, {"arguments", {{"message", "abc"}}}})["result"],
            Json::parse(R"({"messages":[{"role":"user","content":{"type":"text",
                "text":"This is an example prompt with your message here: 'abc'"}}]})"));
}

TEST_F(McpServerTest, PromptErrors) {
  struct Case {
    Json params;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{{"name", "example_prompt"}}, "Missing required parameters: missing field `message`"},
      {{{"name", "example_prompt"}, {"arguments", nullptr}}, "Missing required parameters: missing field `message`"},
      {{{"name", "example_prompt"}, {"arguments", Json::array({"abc"})}},
       "Invalid params: `arguments` must be an object"},
      {{{"name", "example_prompt"}, {"arguments", Json::object()}},
       "Failed to parse parameters: missing field `message`"},
      {{{"name", "example_prompt"}, {"arguments", {{"message", nullptr}}}},
       "Failed to parse parameters: invalid type: null, expected a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.dump());
    Json r = request("prompts/get", c.params);
    EXPECT_EQ(r["error"], Json({{"code", -32602}, {"message", c.message}}));
  }
  Json r = request("prompts/get", {{"name", "other"}});
  EXPECT_EQ(r["error"]["message"], "prompt 'other' not found");
  EXPECT_EQ(r["error"]["data"], Json::parse(R"({"available_prompts":["example_prompt"]})"));
}

TEST_F(McpServerTest, ToolSpansJoinTheCallersTrace) {
  log::Capture cap;
  const std::string tp = "00-0af7651916cd43dd8448eb211c80319c-b7ad6b7169203331-01";
  call("get_device", Json{{"device_id", 3}, {"otel", {{"traceparent", tp}}}});
  call("get_device", Json{{"device_id", 3}});
  std::vector<log::SpanPtr> tool_spans, mcp_spans;
  for (const auto& s : cap->opened()) {
    if (s->name == "get_device") tool_spans.push_back(s);
    if (s->name == "mcp.tool") mcp_spans.push_back(s);
  }
  ASSERT_EQ(tool_spans.size(), 2u);
  ASSERT_EQ(mcp_spans.size(), 2u);
  EXPECT_EQ(tool_spans[0]->target, kMcpServerTarget);
  EXPECT_EQ(tool_spans[0]->fields()[1].name, "param");
  EXPECT_EQ(log::value_text(tool_spans[0]->fields()[1].value),
            "GetDeviceParams { device_id: Some(3), name: None, otel: Some(OtelCarrier { traceparent: Some(\"" + tp +
                "\"), tracestate: None }) }");
  EXPECT_EQ(mcp_spans[0]->parent, tool_spans[0]);
  EXPECT_EQ(mcp_spans[0]->fields(), (log::Fields{{"mcp.tool", "get_device"}, {"span.kind", "server"}}));
  auto remote = mcp_spans[0]->remote_parent();
  ASSERT_TRUE(remote.has_value());
  EXPECT_EQ(remote->span_id, (std::array<std::uint8_t, 8>{0xb7, 0xad, 0x6b, 0x71, 0x69, 0x20, 0x33, 0x31}));
  EXPECT_FALSE(mcp_spans[1]->remote_parent().has_value());
}

}  // namespace
}  // namespace vel::service

namespace vel::service {
namespace {

// Before start-up publishes the container, a tool call fails alone with an error result.
TEST(McpServerWithoutContainer, ToolCallAnswersContainerNotInitialized) {
  McpServer server;  // resolves the services through the process-wide container
  rt::Runtime runtime{1};
  mcp::PeerState peer;
  auto out = runtime.block_on(mcp::handle_request(server, peer, "tools/call", Json{{"name", "get_pou"}}));
  Json r = std::get<Json>(out);
  EXPECT_EQ(r["isError"], true);
  EXPECT_TRUE(r["content"][0]["text"].get<std::string>().starts_with("Container not initialized"));
  out = runtime.block_on(mcp::handle_request(server, peer, "tools/call", Json{{"name", "info"}}));
  EXPECT_EQ(std::get<Json>(out)["isError"], true);
}

}  // namespace
}  // namespace vel::service
