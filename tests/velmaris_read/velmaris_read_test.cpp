// velmaris-read [--xml] TYPE [FILE] | --list, run as a process: standard input, a file, "-",
// read failures, unknown types, the list and the XML switch, with exact outputs and exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string_view>

#include "run_read.hpp"
#include "velmaris_read/registry.hpp"

namespace vel::testing {
namespace {

TEST(VelmarisRead, InputsOutputsAndExitCodes) {
  TempDir dir;
  const auto file = (dir / "env.json").string();
  write_file(file, "{\n  \"sse_url\": \"http://h/sse\"\n}\n");
  const auto bad = (dir / "bad.json").string();
  write_file(bad, "{\n  \"sse_url\": 7\n}");
  const std::string printed = "McpEnv { sse_url: \"http://h/sse\" }\n";

  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"stdin", {"McpEnv"}, R"({"sse_url": "http://h/sse"})", 0, printed, ""},
      {"dash", {"McpEnv", "-"}, R"( ["http://h/sse"] )", 0, printed, ""},
      {"file", {"McpEnv", file}, "", 0, printed, ""},
      {"read failure in a file", {"McpEnv", bad}, "", 1, "",
       "invalid type: integer `7`, expected a string at line 2 column 14\n"},
      {"read failure on stdin", {"McpEnv"}, "{}", 1, "", "missing field `sse_url` at line 1 column 2\n"},
      {"trailing text", {"PlugInType"}, "\"file\" x", 1, "", "trailing characters at line 1 column 8\n"},
      {"unknown type", {"Nope"}, "", 2, "", "unknown type: Nope\n"},
      {"unknown type, case differs", {"mcpenv", file}, "", 2, "", "unknown type: mcpenv\n"},
      {"xml of a type without one", {"--xml", "McpEnv", file}, "", 2, "", "no XML form: McpEnv\n"},
      {"xml of an unknown type", {"--xml", "Nope"}, "", 2, "", "unknown type: Nope\n"},
  };
  for (const auto& c : cases) {
    const ToolRun r = run_tool(c.args, c.input);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
  }
}

TEST(VelmarisRead, ListsEveryRegisteredNameSortedOneALine) {
  const ToolRun r = run_tool({"--list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::string expected;
  for (const auto& e : service::read_registry()) {
    expected += e.name;
    expected += '\n';
  }
  EXPECT_EQ(r.out, expected);
  EXPECT_NE(r.out.find("\nOtelCarrier\n"), std::string::npos);
}

// Every family of families.def contributes its types to the tool: one known type of each, which
// the family's own entry function lists and the tool lists.  A family whose entry function the
// link replaced with another family's loses its type from both.
TEST(VelmarisRead, ListsATypeOfEveryFamily) {
  const std::map<std::string_view, std::string_view> known = {
      {"device_read_entries", "TamroDeviceIdentity"},
      {"device_records_read_entries", "TamroMbMaster"},
      {"error_read_entries", "ErrorDefinition"},
      {"graphical_body_read_entries", "PbBody"},
      {"hmi_read_entries", "HmiPropertyType"},
      {"iec61499_read_entries", "CommLink"},
      {"library_read_entries", "LibraryProduct"},
      {"mqtt_read_entries", "McpEnv"},
      {"project_object_read_entries", "TObjectEnum"},
      {"project_model_read_entries", "TProject"},
      {"rte_types_read_entries", "PluginState"},
      {"svg_effect_read_entries", "FeMergeType"},
      {"svg_read_entries", "Namedview"},
      {"telemetry_read_entries", "TelemetryInitConfig"},
  };
  struct Family {
    std::string_view fn;
    std::span<const types::ReadEntry> entries;
  };
  const Family families[] = {
#define VEL_READ_FAMILY(fn) {#fn, types::fn()},
#include "velmaris_read/families.def"
#undef VEL_READ_FAMILY
  };
  EXPECT_EQ(std::size(families), known.size()) << "name one type of each family of families.def here";

  const ToolRun r = run_tool({"--list"});
  ASSERT_EQ(r.status, 0);
  for (const auto& f : families) {
    const auto it = known.find(f.fn);
    if (it == known.end()) {
      ADD_FAILURE() << f.fn << ": name one of its types here";
      continue;
    }
    EXPECT_TRUE(std::any_of(f.entries.begin(), f.entries.end(), [&](const auto& e) { return e.name == it->second; }))
        << f.fn << " does not list " << it->second;
    EXPECT_NE(("\n" + r.out).find("\n" + std::string(it->second) + "\n"), std::string::npos)
        << f.fn << ": the tool does not list " << it->second;
  }
}

TEST(VelmarisRead, SvgRecordsReadFromJson) {
  ToolRun r = run_tool({"PathType"}, R"({"d": "M0 0", "stroke": "red", "class": {"a": [1]}})");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "PathType { tag: None, external_resources_required: None, class: Some(ClassListType), style: None, "
            "transform: None, d: \"M0 0\", path_length: None, fill: None, inkscape_label: None, "
            "inkscape_connector_curvature: None, inkscape_export_filename: None, inkscape_export_xdpi: None, "
            "inkscape_export_ydpi: None }\n");
  r = run_tool({"FontStretchType"}, R"("ultra-condensed")");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("unknown variant `ultra-condensed`, expected one of `Normal`")) << r.err;
}

// Every SVG type reads its XML form (the family's round trips test each one in process); here the
// tool's side: a record, a keyword, a whole drawing from a file, and a refusal with its report.
TEST(VelmarisRead, SvgTypesReadTheirXmlForm) {
  std::size_t with_xml = 0;
  for (const auto& e : service::read_registry()) with_xml += e.read_xml != nullptr;
  EXPECT_EQ(with_xml, 148u);

  ToolRun r = run_tool({"--xml", "CircleType"}, R"(<circle xmlns="http://www.w3.org/2000/svg" r="2mm" fill="red"/>)");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "CircleType { tag: None, external_resources_required: None, class: None, style: None, transform: None, "
            "cx: None, cy: None, r: 7.5590553 }\n");
  r = run_tool({"--xml", "FontStretchType"}, "<fontStretch>ultra-condensed</fontStretch>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "UltraCondensed\n");

  TempDir dir;
  const auto file = (dir / "drawing.svg").string();
  write_file(file, "<svg width=\"4\"><g inkscape:label=\"L\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\"/></svg>");
  r = run_tool({"--xml", "SvgType", file});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("SvgType { ")) << r.out;
  EXPECT_NE(r.out.find("width: Some(4.0)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("inkscape_label: Some(\"L\")"), std::string::npos) << r.out;

  r = run_tool({"--xml", "SvgType"}, "<svg>\n  <rect widht=\"10\" height=\"5\"/>\n</svg>\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("missing attribute `width` at /svg/rect (line 1, column 2)\n\n"
                                "Error: Attribute Error at line 2, column 3\n")) << r.err;
  EXPECT_NE(r.err.find("    <rect widht=\"10\" height=\"5\"/>\n      ^\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Did you mean `width`?"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Fix: width=\"10\""), std::string::npos) << r.err;
}

// A refusal's context block numbers the drawing's lines as they are, on the first line of a longer
// drawing, on its last line and in a one-line drawing.
TEST(VelmarisRead, SvgRefusalsNumberTheirContextLines) {
  const std::string open = "<svg xmlns=\"http://www.w3.org/2000/svg\"";
  const std::string rect = "<rect width=\"1\" height=\"2\"/>";
  const struct {
    const char* what;
    std::string input;
    std::string err;  // from the report's header on
  } cases[] = {
      {"first line of four", open + "><rect width=\"x\" height=\"2\"/>\n" + rect + "\n" + rect + "\n</svg>\n",
       "Error: Type Conversion Error at line 1, column 47\n"
       "  invalid value \"x\" for attribute `width`, expected a number\n"
       "  Location: svg > rect\n"
       "  Relevant content:\n"
       "    " + open + "><rect width=\"x\" height=\"2\"/>\n"
       "                                                  ^\n"
       "  Context:\n"
       "  >   1 | " + open + "><rect width=\"x\" height=\"2\"/>\n"
       "  Suggestions:\n"},
      {"last line", open + ">\n" + rect + "\n<rect width=\"x\" height=\"2\"/></svg>",
       "Error: Type Conversion Error at line 3, column 7\n"
       "  invalid value \"x\" for attribute `width`, expected a number\n"
       "  Location: svg > rect\n"
       "  Relevant content:\n"
       "    <rect width=\"x\" height=\"2\"/></svg>\n"
       "          ^\n"
       "  Context:\n"
       "      2 | " + rect + "\n"
       "  >   3 | <rect width=\"x\" height=\"2\"/></svg>\n"
       "  Suggestions:\n"},
      {"a declaration's version other than 1. and digits", "<?xml version=\"2.0\"?>\n" + open + ">" + rect + "</svg>\n",
       "Error: Syntax Error at line 1, column 16\n"
       "  XML declaration not well-formed\n"
       "  Relevant content:\n"
       "    <?xml version=\"2.0\"?>\n"
       "                   ^\n"
       "  Context:\n"
       "  >   1 | <?xml version=\"2.0\"?>\n"
       "  Suggestions:\n"},
      {"one-line drawing", open + "><rect height=\"2\"/></svg>",
       "Error: Attribute Error at line 1, column 41\n"
       "  missing attribute `width`\n"
       "  Location: svg > rect\n"
       "  Relevant content:\n"
       "    " + open + "><rect height=\"2\"/></svg>\n"
       "                                            ^\n"
       "  Context:\n"
       "  >   1 | " + open + "><rect height=\"2\"/></svg>\n"
       "  Suggestions:\n"},
  };
  for (const auto& c : cases) {
    const ToolRun r = run_tool({"--xml", "SvgType"}, c.input);
    EXPECT_EQ(r.status, 1) << c.what;
    const std::size_t header = r.err.find("\n\nError: ");
    ASSERT_NE(header, std::string::npos) << c.what << "\n" << r.err;
    EXPECT_EQ(r.err.substr(header + 2, c.err.size()), c.err) << c.what;
  }
}

// A drawing ends with its root: after it whitespace, comments and processing instructions read,
// anything else refuses the drawing at the byte where it stands (a second root holding a path
// without its required `d` included: it is never read as a drawing).
TEST(VelmarisRead, SvgDrawingsEndWithTheirRoot) {
  const std::string root = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\"><g/></svg>";  // 60 bytes
  const ToolRun bare = run_tool({"--xml", "SvgType"}, root);
  ASSERT_EQ(bare.status, 0) << bare.err;
  ASSERT_NE(bare.out.find("width: Some(4.0)"), std::string::npos) << bare.out;

  const struct {
    std::string tail;
    std::string err;  // up to the report's message line; empty: the drawing reads
  } cases[] = {
      {"junk", "junk after document element (line 0, column 60) at / (line 0, column 54)\n\n"
               "Error: Syntax Error at line 1, column 61\n  junk after document element\n"},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"><path/></svg>",
       "junk after document element (line 0, column 60) at / (line 0, column 54)\n\n"
       "Error: Syntax Error at line 1, column 61\n  junk after document element\n"},
      {"\xff<", "not well-formed (invalid token) (line 0, column 60) at / (line 0, column 54)\n\n"
                "Error: Syntax Error at line 1, column 61\n  not well-formed (invalid token)\n"},
      {"<g>", "junk after document element (line 0, column 60) at / (line 0, column 54)\n\n"
              "Error: Syntax Error at line 1, column 61\n  junk after document element\n"},
      {"&bogus;", "not well-formed (invalid token) (line 0, column 60) at / (line 0, column 54)\n\n"
                  "Error: Syntax Error at line 1, column 61\n  not well-formed (invalid token)\n"},
      {"<!-- open", "Unexpected EOF (line 0, column 60) at / (line 0, column 54)\n\n"
                    "Error: Syntax Error at line 1, column 61\n  Unexpected EOF\n"},
      {"</svg>", "not well-formed (invalid token) (line 0, column 61) at / (line 0, column 54)\n\n"
                 "Error: Syntax Error at line 1, column 62\n  not well-formed (invalid token)\n"},
      {"\n<!-- fine -->\n\t<rect/>\n", "junk after document element (line 2, column 1) at / (line 0, column 54)\n\n"
                                        "Error: Syntax Error at line 3, column 2\n  junk after document element\n"},
      {"\n", ""},
      {" \t\r\n\n", ""},
      {"\n<!-- Generator: hand -->\n", ""},
      {"<?xml-stylesheet href=\"a.css\"?><!--a--><?b?>\n", ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto file = (dir / "drawing.svg").string();
    write_file(file, root + c.tail);
    for (const bool from_file : {false, true}) {
      const ToolRun r = from_file ? run_tool({"--xml", "SvgType", file}) : run_tool({"--xml", "SvgType"}, root + c.tail);
      if (c.err.empty()) {
        EXPECT_EQ(r.status, 0) << c.tail << r.err;
        EXPECT_EQ(r.out, bare.out) << c.tail;
        EXPECT_EQ(r.err, "") << c.tail;
      } else {
        EXPECT_EQ(r.status, 1) << c.tail;
        EXPECT_EQ(r.out, "") << c.tail;
        EXPECT_TRUE(r.err.starts_with(c.err)) << c.tail << "\n" << r.err;
      }
    }
  }
}

TEST(VelmarisRead, WholeDrawingsRead) {
  ToolRun r = run_tool({"SvgType"}, R"({"svg_type_choice": [{"G": {"children": [{"Circle": {"r": 2}}]}}]})");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "SvgType { external_resources_required: None, class: None, style: None, preserve_aspect_ratio: None, "
            "zoom_and_pan: None, x: None, y: None, width: None, height: None, content_script_type: None, "
            "content_style_type: None, version: None, inkscape_version: None, view_box: None, sodipodi_docname: None, "
            "svg_type_choice: [G(Gtype { tag: None, external_resources_required: None, class: None, style: None, "
            "transform: None, inkscape_label: None, inkscape_groupmode: None, children: [Circle(CircleType { tag: None, "
            "external_resources_required: None, class: None, style: None, transform: None, cx: None, cy: None, "
            "r: 2.0 })], text: None })], namedview: None }\n");
  r = run_tool({"Gtype"}, R"({"children": [{"G": {}}]})");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("unknown variant `G`, expected one of `Desc`, `Title`, ")) << r.err;
  r = run_tool({"AltGlyphType"}, "{}");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "missing field `dx` at line 1 column 2\n");
}

TEST(VelmarisRead, TelemetrySettingsNeverShowTheCredential) {
  ToolRun r = run_tool({"TelemetryInitConfig"},
                       R"({"service_name": "velmaris", "collector_endpoint": "https://127.0.0.1:5080/api/default",
                           "suppress_network_logs": true, "suppress_otlp_debug": false,
                           "suppress_network_spans": true, "authorization_header": "Basic dXNlcjpzZWNyZXQ="})");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "TelemetryInitConfig { service_name: \"velmaris\", collector_endpoint: "
            "\"https://127.0.0.1:5080/api/default\", suppress_network_logs: true, suppress_otlp_debug: false, "
            "suppress_network_spans: true, authorization_header: Some(<redacted>) }\n");
  r = run_tool({"TelemetryInitConfig"}, R"({"service_name": "velmaris", "authorization_header": "Basic dXNlcjpzZWNyZXQ="})");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "missing field `collector_endpoint` at line 1 column 78\n");
}

TEST(VelmarisRead, BadCommandLinesAndUnreadableFiles) {
  TempDir dir;
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"--xml"}, {"--json", "McpEnv"}, {"McpEnv", "a", "b"}, {"--list", "McpEnv"}, {"McpEnv", "--xml"}}) {
    const ToolRun r = run_tool(args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_TRUE(r.err.starts_with("usage: velmaris-read")) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // --help, wherever it stands, prints the usage on standard output and reads nothing.
  for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"--xml", "SvgType", "--help"}, {"--help", "x", "y", "z"}}) {
    const ToolRun h = run_tool(args);
    EXPECT_EQ(h.status, 0) << ::testing::PrintToString(args);
    EXPECT_TRUE(h.out.starts_with("usage: velmaris-read [--xml] TYPE [FILE]\n       velmaris-read --list\n")) << h.out;
    EXPECT_NE(h.out.find("Exit status: 0 read"), std::string::npos) << h.out;
    EXPECT_EQ(h.err, "");
  }
  const auto missing = (dir / "missing.json").string();
  const ToolRun r = run_tool({"McpEnv", missing});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "cannot read " + missing + ": No such file or directory\n");
}

}  // namespace
}  // namespace vel::testing
