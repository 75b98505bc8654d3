/*
 * Fills the MCP server's tables of tools and prompts and builds its self-description. The
 * constructor pairs each tool's name, description and input schema with the function that runs it;
 * apart from the info tool, these functions come from the lookup and search adapters, which tie
 * the fields of a parameter record to a database service method. The info tool asks the context
 * and the broker service for their ports instead. The single prompt is answered here from the
 * request's arguments. The schemas derive from parameter records, so a changed record also changes
 * what clients are told.
 */
#include "services/mcp_server/mcp_server.hpp"

#include "types/ide_types/mqtt/mq_mcp_server.hpp"
#include "json/write.hpp"
#include "services/mcp_server/tool_frame.hpp"

namespace vel::service {

using mcp::Json;
using DB = DatabaseServiceInterface;
using namespace mcp_params;
using tools::key;
using tools::lookup;
using tools::search;

namespace {

// Ends with an open quote that example_prompt closes after the message: "hi" gives "... here:
// 'hi'".
constexpr const char* kPromptText = "This is an example prompt with your message here: '";

// The compact JSON of this server's description: the five members always, in declared order.
std::string server_description(std::uint16_t mcp_port) {
  // Only the name and the URL are set; the other members are written with the defaults of their
  // type. The loopback host means the URL works only for clients on the same machine.
  types::RemoteMCPServerDescription d;
  d.name = "velmaris";
  d.server_url = "http://127.0.0.1:" + std::to_string(mcp_port) + "/mcp";
  return vel::json::to_json_text(d);
}

// The returned lambda is a coroutine, and its captures live in the lambda object, not in the
// coroutine frame. The stored function must therefore outlive every task it has started.
mcp::ToolFn info_tool(McpDeps deps) {
  return [deps = std::move(deps)](const Json&) -> rt::Task<mcp::ToolOutcome> {
    log::ScopedSpan span(log::Level::Info, kMcpServerTarget, "info", {log::Field("self", log::Value(McpServer::debug()))});
    // The getters run on each call, not when the tool is registered, so a service that is
    // unavailable fails this call only. The failure is returned as a tool result with the error
    // chain. The context is asked first, so its error wins when both services are missing.
    auto ctx = deps.context();
    if (!ctx) co_return mcp::CallToolResult::error(ctx.error().chain());
    std::uint16_t port = (*ctx)->mcp_port();
    auto broker = deps.mqttd();
    if (!broker) co_return mcp::CallToolResult::error(broker.error().chain());
    Json b = Json::object();
    b["mqttd"] = "ws://127.0.0.1";
    b["port"] = (*broker)->get_port();
    // Two separate texts in a fixed order: the server description, then the broker's address and
    // port.
    co_return mcp::CallToolResult::success({server_description(port), mcp::dump(b)});
  };
}

// The prompt's arguments, as its schema's "properties" and "required" list them.
std::vector<mcp::PromptArgument> prompt_arguments(const Json& schema) {
  std::vector<mcp::PromptArgument> out;
  // The contains checks are needed because [] on a const Json must not be given an absent key. A
  // schema without "required" makes every argument optional.
  const Json required = schema.contains("required") ? schema["required"] : Json::array();
  const Json props = schema.contains("properties") ? schema["properties"] : Json::object();
  // props has to be a named variable: items() only refers to the object it walks, and a temporary
  // could be gone before the loop runs.
  for (const auto& [name, prop] : props.items()) {
    mcp::PromptArgument a;
    a.name = name;
    if (prop.contains("description")) a.description = prop["description"].get<std::string>();
    // Marks an argument as required when its name is in the list. A required name with no matching
    // property is not reported, since the loop walks the properties only.
    for (const auto& r : required)
      if (r == name) a.required = true;
    out.push_back(std::move(a));
  }
  return out;
}

// Both arms of the `?:` are lvalues, so the record is read from the request's own tree: with a
// fresh `Json::object()` as one arm it would be a copy of the arguments.  A 4 MB request whose
// arguments hold a list of `{}` beside `message` raised the service's peak by 340 MiB with that
// copy and the router's, 138 MiB with neither.
rt::Task<mcp::RpcOutcome> example_prompt(const Json* arguments) {
  // Static, so the reference stays valid for the whole task. Absent arguments are read as an empty
  // object and take the same path through read_record as arguments that were sent. The task only
  // borrows the arguments, so the request must outlive it.
  static const Json none = Json::object();
  auto rec = read_record<ExamplePromptArgs>(arguments ? *arguments : none);
  if (auto* err = std::get_if<std::string>(&rec)) {
    // The prefix depends on whether arguments were sent, not on what was wrong with them: an empty
    // object that lacks the message is still reported as a parse failure.
    std::string prefix = arguments ? "Failed to parse parameters: " : "Missing required parameters: ";
    // Bad arguments end as a protocol error with the invalid-params code, unlike the info tool,
    // whose failures travel inside a normal tool result.
    co_return mcp::RpcError{mcp::kInvalidParams, prefix + *err, {}};
  }
  Json content = Json::object();
  content["type"] = "text";
  content["text"] = kPromptText + std::get<ExamplePromptArgs>(rec).message + "'";
  Json message = Json::object();
  message["role"] = "user";
  message["content"] = std::move(content);
  Json result = Json::object();
  // The result holds a list even for one message, and Json::array makes that explicit.
  result["messages"] = Json::array({std::move(message)});
  co_return result;
}

// Rec cannot be deduced and is named at each call. It has to be the record whose fields the same
// row hands to lookup or search, otherwise clients would be shown a schema for other parameters;
// attr itself does not check this.
template <class Rec>
mcp::ToolAttr attr(std::string name, std::string description) {
  return mcp::ToolAttr{std::move(name), std::move(description), tools::input_schema<Rec>()};
}

}  // namespace

McpServer::McpServer(McpDeps d) {
  // One row per tool: attributes and the adapter that runs it.
  auto row = [this](mcp::ToolAttr a, mcp::ToolFn fn) { tools_.add(std::move(a), std::move(fn)); };
  // An object schema without properties, for the info tool, which has no parameter record to
  // derive one from. Being static, it is shared by all server instances.
  static const auto empty_schema = std::make_shared<const Json>(Json{{"type", "object"}, {"properties", Json::object()}});

  // Passes d by copy, because the rows below still need it.
  row({"info", "Get MCP server info", empty_schema}, info_tool(d));
  // The fields are given in the argument order of get_pou_escaped, id and then name. Both POU
  // search rows below also use the escaped text form; the remaining database rows use methods
  // without that suffix.
  row(attr<GetPouParams>("get_pou", "Get POU from the database"),
      lookup("get_pou", d, &DB::get_pou_escaped, &GetPouParams::pou_id, &GetPouParams::name));
  // Listing has no service method of its own. It is search_pous_escaped with only limit and offset
  // bound, which page through the rows without filtering on content.
  row(attr<GetPouListParams>("get_pou_list", "Get list of POU from the database"),
      search<GetPouListParams>("get_pou_list", d, &DB::search_pous_escaped,
                               {key("limit", &GetPouListParams::limit, Json(100)),
                                key("offset", &GetPouListParams::offset, Json(0))}));
  // The one row whose filter key differs from its field: the client's query is passed on as
  // "name". Under its own name it would be an unknown key to the service, and a search with
  // nothing else usable would come back empty.
  row(attr<SearchPousParams>("search_pous", "Search POU in the database"),
      search<SearchPousParams>("search_pous", d, &DB::search_pous_escaped,
                               {key("name", &SearchPousParams::query), key("limit", &SearchPousParams::limit)}));
  row(attr<GetLibraryParams>("get_library", "Get library from the database"),
      lookup("get_library", d, &DB::get_library, &GetLibraryParams::library_id, &GetLibraryParams::name));
  // search_libraries treats an empty object and null differently, none against all rows, so what
  // is passed when the client sets no field decides the answer.
  row(attr<SearchLibrariesParams>("search_libraries", "Search libraries in the database"),
      search<SearchLibrariesParams>("search_libraries", d, &DB::search_libraries,
                                    {key("version", &SearchLibrariesParams::version),
                                     key("limit", &SearchLibrariesParams::limit),
                                     key("offset", &SearchLibrariesParams::offset)},
                                    "version"));
  row(attr<GetDeviceParams>("get_device", "Get device from the database"),
      lookup("get_device", d, &DB::get_device, &GetDeviceParams::device_id, &GetDeviceParams::name));
  row(attr<GetDeviceLibraryParams>("get_device_library", "Get devices by library ID"),
      lookup("get_device_library", d, &DB::get_device_library, &GetDeviceLibraryParams::library_id));
  // No offset key here, since search_devices ignores one.
  row(attr<SearchDevicesParams>("search_devices", "Search devices in the database"),
      search<SearchDevicesParams>("search_devices", d, &DB::search_devices,
                                  {key("device_type", &SearchDevicesParams::device_type),
                                   key("manufacturer", &SearchDevicesParams::manufacturer),
                                   key("limit", &SearchDevicesParams::limit, Json(100))}));
  row(attr<GetDatatypesParams>("get_datatypes", "Get data types from the database"),
      lookup("get_datatypes", d, &DB::get_datatypes, &GetDatatypesParams::library_id, &GetDatatypesParams::data_type));
  row(attr<SearchDatatypesParams>("search_datatypes", "Search data types in the database"),
      search<SearchDatatypesParams>("search_datatypes", d, &DB::search_datatypes,
                                    {key("name", &SearchDatatypesParams::name), key("size", &SearchDatatypesParams::size),
                                     key("limit", &SearchDatatypesParams::limit)}));
  row(attr<GetSoftwareReleasesParams>("get_software_releases", "Get software releases from the database"),
      lookup("get_software_releases", d, &DB::get_software_releases, &GetSoftwareReleasesParams::name,
             &GetSoftwareReleasesParams::version));
  // is_stable must reach the service as a JSON boolean. The string "true" would be ignored there,
  // and releases of any stability would come back.
  row(attr<SearchSoftwareReleasesParams>("search_software_releases", "Search software releases in the database"),
      search<SearchSoftwareReleasesParams>("search_software_releases", d, &DB::search_software_releases,
                                           {key("platform", &SearchSoftwareReleasesParams::platform),
                                            key("is_stable", &SearchSoftwareReleasesParams::is_stable),
                                            key("limit", &SearchSoftwareReleasesParams::limit)}));
  row(attr<GetProjectTemplatesParams>("get_project_templates", "Get project templates from the database"),
      lookup("get_project_templates", d, &DB::get_project_templates, &GetProjectTemplatesParams::template_id,
             &GetProjectTemplatesParams::name));
  row(attr<SearchProjectTemplatesParams>("search_project_templates", "Search project templates in the database"),
      search<SearchProjectTemplatesParams>("search_project_templates", d, &DB::search_project_templates,
                                           {key("name", &SearchProjectTemplatesParams::name),
                                            key("category", &SearchProjectTemplatesParams::category),
                                            key("limit", &SearchProjectTemplatesParams::limit, Json(100))}));
  row(attr<GetHmiWidgetsParams>("get_hmi_widgets", "Get HMI widgets from the database"),
      lookup("get_hmi_widgets", d, &DB::get_hmi_widgets, &GetHmiWidgetsParams::widget_id, &GetHmiWidgetsParams::name));
  row(attr<SearchHmiWidgetsParams>("search_hmi_widgets", "Search HMI widgets in the database"),
      search<SearchHmiWidgetsParams>("search_hmi_widgets", d, &DB::search_hmi_widgets,
                                     {key("name", &SearchHmiWidgetsParams::name),
                                      key("widget_name", &SearchHmiWidgetsParams::widget_name),
                                      key("limit", &SearchHmiWidgetsParams::limit)}));
  row(attr<GetHmiStylesParams>("get_hmi_styles", "Get HMI styles from the database"),
      lookup("get_hmi_styles", d, &DB::get_hmi_styles, &GetHmiStylesParams::style_id, &GetHmiStylesParams::name));
  row(attr<SearchHmiStylesParams>("search_hmi_styles", "Search HMI styles in the database"),
      search<SearchHmiStylesParams>("search_hmi_styles", d, &DB::search_hmi_styles,
                                    {key("name", &SearchHmiStylesParams::name),
                                     key("widget_name", &SearchHmiStylesParams::widget_name),
                                     key("limit", &SearchHmiStylesParams::limit)}));
  row(attr<GetUsersParams>("get_users", "Get users from the database"),
      lookup("get_users", d, &DB::get_users, &GetUsersParams::user_id, &GetUsersParams::name));
  row(attr<SearchUsersParams>("search_users", "Search users in the database"),
      search<SearchUsersParams>("search_users", d, &DB::search_users,
                                {key("name", &SearchUsersParams::name), key("limit", &SearchUsersParams::limit)}));
  // The two association queries go by library name, whereas get_device_library above takes the
  // library id.
  row(attr<QueryLibraryPouParams>("query_library_pou", "Query library-POU associations"),
      lookup("query_library_pou", d, &DB::query_library_pou, &QueryLibraryPouParams::library_name));
  row(attr<QueryLibraryDatatypesParams>("query_library_datatypes", "Query library-datatype associations"),
      lookup("query_library_datatypes", d, &DB::query_library_datatypes, &QueryLibraryDatatypesParams::library_name));

  // Built from the same record that example_prompt reads, so the listed arguments match the
  // accepted ones.
  static const Json prompt_schema = root_schema<ExamplePromptArgs>();
  prompts_.add(mcp::PromptAttr{"example_prompt", std::nullopt, prompt_arguments(prompt_schema)}, example_prompt);
}

Json McpServer::get_info() const {
  Json info = Json::object();
  info["protocolVersion"] = mcp::kProtocolVersion;
  // The empty objects matter: in MCP the presence of a key announces the capability, so dropping
  // one would tell clients that prompts or tools are not offered.
  info["capabilities"] = Json{{"prompts", Json::object()}, {"tools", Json::object()}};
  info["serverInfo"] = Json{{"name", "velmaris"},
                            {"version", "0.378.78"},
                            {"description", "MCP server for managing database operations"}};
  info["instructions"] = "This is the MCP server for managing database operations.";
  return info;
}

// Returns a copy of the attributes, so the caller holds no pointer into the tool table. An unknown
// name gives nullopt.
std::optional<mcp::ToolAttr> McpServer::get_tool(const std::string& name) const {
  if (const auto* r = tools_.find(name)) return r->attr;
  return std::nullopt;
}

// A fixed text that reads no state, so the info tool can log it as the span's "self" field without
// having a server object.
std::string McpServer::debug() {
  return "McpServer { tool_router: <ToolRouter>, database_service: <DatabaseServiceInterface> }";
}

}  // namespace vel::service
