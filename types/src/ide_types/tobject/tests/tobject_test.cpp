// The project object envelope and its payload union: every variant read once from a minimal
// payload and printed as that payload's record prints, the unit variant, the refusals in table
// order, the envelope's two forms, and the project-tree item made from an envelope.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ide_types/tamro_library/tests/support.hpp"
#include "ide_types/tobject/tobject_payloads.hpp"

namespace vel::types {
namespace {

using testing::Case;
using testing::outcome;
using testing::read_ok;

// The payload read alone, printed: what the envelope's variant must print in parentheses.
template <class T>
std::string payload_printed(std::string_view text) {
  return vel::json::printed(read_ok<T>(text));
}

struct Variant {
  const char* name;
  std::string payload;
  std::string (*printed)(std::string_view);
};

const Variant kVariants[] = {
    {"Project",
     R"({"name": "", "company_name": "", "product_name": "", "product_version": "", "creation_date_time": "", )"
     R"("company_url": "", "product_release": "", "content_description": "", "version": "", )"
     R"("modification_date_time": "", "organization": "", "author": "", "language": "", "comment": "", )"
     R"("target_name": "", "uuid": "", "id": 0, "md5": "", "configurations": [], "programs": [], "libraries": [], )"
     R"("functions": [], "data_types": [], "function_blocks": [], "hmi": []})",
     &payload_printed<TProject>},
    {"PouST", R"({"name": "p", "body": "x := 1;", "variables": [], "pou_type": "Program"})", &payload_printed<PouStructText>},
    {"PouIL", R"({"name": "p", "body": "LD 1", "variables": [], "pou_type": "Function"})", &payload_printed<PouIL>},
    {"PouFbdLdSfc", R"({"name": "p", "pou_language": "Fbd", "variables": [], "elements": [], "pou_type": "Unknown"})",
     &payload_printed<PouFbdLdSfc>},
    {"PouLanguage", R"({"name": "p", "lang": "St", "body": "", "variables": [], "pou_type": "Unknown"})",
     &payload_printed<PouLanguage>},
    {"Folder", "{}", &payload_printed<TFolder>},
    {"File", "[]", &payload_printed<TFile>},
    {"HmiGui", R"({"pages": [{"widgets": []}], "dialogs": [], "keyboards": [], "display_width": 800})",
     &payload_printed<HmiDocument>},
    {"HmiPage", R"({"name": "Main", "widgets": []})", &payload_printed<HmiWindow>},
    {"Svg", R"({"width": 800, "svg_type_choice": []})", &payload_printed<svg::SvgType>},
    {"Gateway", R"({"monitor_list": [], "control_list": []})", &payload_printed<PdObjectGateway>},
    {"Variable", R"({"pou_name": "main", "vars": []})", &payload_printed<PaVarList>},
    {"ExtDevice", R"({"connector": [], "requests": []})", &payload_printed<TamroDevice>},
    {"LibManager", R"({"libraries": [], "placeholder_redirections": [], "object_id": "", "name": "", "handle_unknown": ""})",
     &payload_printed<PfLibraries>},
    {"Library",
     R"({"id": "", "name": "", "namespace": "", "version": "", "kind": "System", "hide_when_referenced_as_dependency": false, )"
     R"("publish_symbols_in_container": false, "link_all_content": false, "default_resolution": "", "resolver_guid": ""})",
     &payload_printed<PfLibrary>},
    {"Lib",
     R"({"schema_version": 0, "id": "", "name": "", "namespace": "", "version": "", "kind": "User", "products": [], )"
     R"("programs": [], "function_blocks": [], "functions": [], "duts": [], "widgets": [], "devices": [], "resources": []})",
     &payload_printed<TamroLibrary>},
    {"Serial",
     R"({"i_com_port": 0, "i_baud_rate": 9600, "i_data_bits": 8, "i_stop_bits": 1, "i_parity": 0, "x_enable": false, )"
     R"("x_state": "Ok", "x_tx_counter": 0, "x_rx_counter": 0, "rx_timeout": 0, "rx_time": 0, "rx_buf_write": 0, )"
     R"("rx_buf_read": 0, "byte_time": 0, "rx_buf_size": 0, "tx_buf_size": 0, "mode": "Stream", "rx_buf": []})",
     &payload_printed<FbSerial>},
    {"DataType", R"({"id": 0, "base_type": {"Bool": false}, "array_size": 0, "byte_size": 0, "sub_types": [], "name": "", "order_num": 0})",
     &payload_printed<TDataType>},
    {"MbMaster",
     R"({"i_unit_number": 0, "i_response_timeout": 0, "i_time_between_frames": 0, "transmission": "", )"
     R"("extended_channel_config": false, "optimization_on": false, "ascii_supported": false, )"
     R"("autorestartcommunication": false, "use_extended_function_codes": false, "reqs": []})",
     &payload_printed<TamroMbMasterConfig>},
    {"MbSlave",
     R"({"i_unit_number": 0, "slave_id": 0, "optimization_on": false, "update_able_holding": false, )"
     R"("distinct_bit_areas": 0, "data_model_options": 0, "close_tcp_socket_at_timeout": false, )"
     R"("serial_gateway_enabled": false, "regions": []})",
     &payload_printed<TamroMbSlaveConfig>},
    {"Ethernet", R"({"any": [1]})", &payload_printed<PbEthernet>},
    {"OpcUaClient", "{}", &payload_printed<OpcUaClient>},
    {"OpcUaServer", R"(["s", "", "", 4840, "", "", {"auth_type": "Anonymous"}, [], 0, null, []])", &payload_printed<OpcUaServer>},
    {"SOEM", "[]", &payload_printed<SOEM>},
    {"SOES", "{}", &payload_printed<SOES>},
    {"Plc", "{}", &payload_printed<PbPlc>},
    {"PlcProduct", R"({"name": "p", "connector": [], "requests": []})", &payload_printed<TamroDevice>},
    {"Resource", R"(["r", "configuration", "f", null, null, "x", "EMB_RES", null])", &payload_printed<IecResource>},
    {"DeploymentMapping", R"(["m", "configuration", "f", null, null, "x", "a.fb", "d.r"])", &payload_printed<DeploymentMapping>},
    {"CommSegment", R"(["s", "configuration", "f", null, null, "x", "Ethernet", null, null, null])", &payload_printed<CommSegment>},
    {"CommLink", R"(["l", "configuration", "f", null, null, "x", "s", "r", null])", &payload_printed<CommLink>},
    {"SubApplication", R"(["a", "configuration", "f", null, null, "x", null, 1, 2])", &payload_printed<SubApplication>},
    {"FunctionBlockInstance", R"(["b", "configuration", "f", null, null, "x", "E_CYCLE", null, null, null])",
     &payload_printed<FunctionBlockInstance>},
    {"FbGroup", R"(["g", "configuration", "f", null, null, "x", null, null, null, null, null])", &payload_printed<FbGroup>},
    {"McpServer", R"({"name": "m", "command": "", "tools": [], "prompt": "", "variables": [], "functions": []})",
     &payload_printed<MCPServerConfiguration>},
    {"Skill", R"({"id": "", "name": "", "version": "", "inputs": [], "outputs": [], "content": {"NaturalLanguage": ""}})",
     &payload_printed<TamroSkill>},
    {"DefPlc", "[]", &payload_printed<PbPlc>},
    {"DefDevice", R"({"connector": [], "requests": [], "vendor": "v"})", &payload_printed<TamroDevice>},
};

TEST(TObjectEnum, EveryVariantReadsItsPayloadAndKeepsItsKind) {
  static_assert(std::size(kVariants) + 1 == k_object_kinds);
  for (std::size_t i = 0; i < std::size(kVariants); ++i) {
    const Variant& v = kVariants[i];
    const std::string text = std::string("{\"") + v.name + "\": " + v.payload + "}";
    const auto value = read_ok<TObjectEnum>(text);
    EXPECT_EQ(static_cast<std::size_t>(value.kind()), i) << v.name;
    EXPECT_EQ(vel::json::printed(value), std::string(v.name) + "(" + v.printed(v.payload) + ")");
  }
}

TEST(TObjectEnum, UnitVariantAndRefusals) {
  const std::string names =
      "expected one of `Project`, `PouST`, `PouIL`, `PouFbdLdSfc`, `PouLanguage`, `Folder`, `File`, `HmiGui`, "
      "`HmiPage`, `Svg`, `Gateway`, `Variable`, `ExtDevice`, `LibManager`, `Library`, `Lib`, `Serial`, `DataType`, "
      "`MbMaster`, `MbSlave`, `Ethernet`, `OpcUaClient`, `OpcUaServer`, `SOEM`, `SOES`, `Plc`, `PlcProduct`, "
      "`Resource`, `DeploymentMapping`, `CommSegment`, `CommLink`, `SubApplication`, `FunctionBlockInstance`, "
      "`FbGroup`, `McpServer`, `Skill`, `DefPlc`, `DefDevice`, `Unknown`";
  const Case cases[] = {
      {R"("Unknown")", "ok: Unknown"},
      {R"({"Unknown": null})", "ok: Unknown"},
      {R"("Folder")", "invalid type: unit variant, expected newtype variant"},
      {R"("project")", "unknown variant `project`, " + names},
      {R"({"project": {}})", "unknown variant `project`, " + names},
      {R"({"Unknown": 1})", "invalid type: integer `1`, expected unit"},
      {R"({"Folder": {}, "File": {}})", "expected value"},
      {R"({"Folder": [1]})", "trailing characters"},
      {"5", "expected value"},
      {"[]", "expected value"},
      {"null", "expected value"},
      {"{}", "expected value"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome<TObjectEnum>(c.input), c.expected) << c.input;
  EXPECT_EQ(TObjectEnum{}.kind(), TObjectKind::Unknown);
}

// The seven empty payloads take an object with any keys, or an empty array.
TEST(TObjectEnum, EmptyPayloadsFromObjectsAndEmptyArrays) {
  for (const char* name : {"Folder", "File", "Ethernet", "OpcUaClient", "SOEM", "SOES", "Plc", "DefPlc"}) {
    for (const char* payload : {"{}", R"({"x": [1, {"y": null}], "x": 2})", "[]"})
      EXPECT_EQ(testing::ok_or_error(outcome<TObjectEnum>(std::string("{\"") + name + "\": " + payload + "}")), "ok")
          << name << " " << payload;
  }
}

const std::string kEnvelope =
    R"({"version": 3, "typ": "PouST", "name": "Main", "description": "the main page", "schema": "hmi_page", )"
    R"("schema_version": 660, "filename": "hmi/Main", "object": {"HmiGui": {"pages": [], "dialogs": [], "keyboards": []}}, )"
    R"("md5": "d41d8cd98f00b204e9800998ecf8427e", "path": {"skipped": [1, 2]}})";

TEST(TObject, TheEnvelopeInBothFormsWithItsRefusals) {
  const auto object_form = read_ok<TObject>(kEnvelope);
  EXPECT_EQ(object_form.typ, TamroObjectType::PouST);  // the kind need not agree with the payload
  EXPECT_EQ(object_form.object.kind(), TObjectKind::HmiGui);
  EXPECT_EQ(object_form.readonly, std::nullopt);
  const auto array_form = read_ok<TObject>(
      R"([3, "PouST", "Main", "the main page", "hmi_page", 660, "hmi/Main", )"
      R"({"HmiGui": [null, [], [], [], null, null, null, null, null, null, null, null]}, "d41d8cd98f00b204e9800998ecf8427e", null])");
  EXPECT_EQ(vel::json::printed(array_form), vel::json::printed(object_form));
  EXPECT_EQ(vel::json::printed(read_ok<TObject>(R"([1, "Folder", "f", "", "folder", 1, "f", "Unknown", "", true])")),
            "TObject { version: 1, typ: Folder, name: \"f\", description: \"\", schema: folder, schema_version: 1, "
            "filename: \"f\", object: Unknown, md5: \"\", readonly: Some(true) }");

  auto without = [](const std::string& key) {
    std::string text = kEnvelope;
    const std::size_t at = text.find("\"" + key + "\"");
    const std::size_t end = key == "object" ? text.find("}}, ", at) + 4 : text.find(", ", at) + 2;
    return text.erase(at, end - at);
  };
  const std::string with_readonly_twice = kEnvelope.substr(0, kEnvelope.size() - 1) + R"(, "readonly": null, "readonly": false})";
  const Case cases[] = {
      {kEnvelope.substr(0, kEnvelope.size() - 1) + R"(, "readonly": null})", "ok"},
      {with_readonly_twice, "duplicate field `readonly`"},
      {without("object"), "missing field `object`"},
      {without("version"), "missing field `version`"},
      {R"({"md5": ""})", "missing field `version`"},
      {R"([3, "PouST", "Main", "", "hmi_page", 660, "hmi/Main", "Unknown", ""])",
       "invalid length 9, expected struct TObject with 10 elements"},
      {R"([3, "PouST", "Main", "", "hmi_page", 660, "hmi/Main", "Unknown", "", null, 1])", "trailing characters"},
      {R"("TObject")", R"(invalid type: string "TObject", expected struct TObject)"},
      {R"({"version": 2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"version": "3"})", R"(invalid type: string "3", expected i32)"},
  };
  for (const auto& c : cases) EXPECT_EQ(testing::ok_or_error(outcome<TObject>(c.input)), c.expected) << c.input;
}

// A payload's own error comes through unchanged, with its position in the whole text.
TEST(TObject, APayloadErrorFailsTheEnvelopeUnchanged) {
  const std::string text =
      R"({"version": 1, "typ": "HmiPage", "name": "", "description": "", "schema": "hmi_page", "schema_version": 1, )"
      R"("filename": "", "md5": "", "object": {"HmiPage": {"widgets": [{"id": "w", "widget_type": "t", "svg": {"children": []}, )"
      R"("behaviors": [{"behavior_id": "b", "batch_writes": [], "write_action": "Toggle"}], "properties": [], "children": []}]}}})";
  TObject out;
  const auto e = vel::json::read_text(text, out);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->display(), "unknown variant `Toggle`, expected one of `set`, `toggle`, `increment` at line 1 column " +
                              std::to_string(text.find("\"Toggle\"") + 8));
}

TEST(TObject, TheProjectTreeItemOfAnEnvelope) {
  const TamroPrjItem item = to_prj_item(read_ok<TObject>(kEnvelope));
  EXPECT_EQ(vel::json::printed(item),
            "TamroPrjItem { name: \"Main\", label: \"Main\", tooltip: \"the main page\", typ: PouST, children: [], "
            "schema: hmi_page, version: 3, description: \"the main page\", host: None, filename: \"hmi/Main\" }");
}

}  // namespace
}  // namespace vel::types
