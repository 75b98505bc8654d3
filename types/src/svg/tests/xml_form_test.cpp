// The XML form of the SVG records: small drawings read against the records their JSON form gives,
// the refusals with their positioned texts and reports, and the writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "xml/de/deserializer.hpp"
#include "xml/de/writer.hpp"
#include "types/svg/svg_type.hpp"
#include "svg/xml/form.hpp"
#include "svg/xml/report.hpp"

namespace vel::types::svg {
namespace {

namespace de = vel::xml::de;

constexpr std::string_view k_open =
    R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
    R"(xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )"
    R"(xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd" xmlns:tb="https://thingsboard.io/svg")";

// A drawing: the root's own attributes, then its content.
std::string drawing(std::string_view attributes, std::string_view content) {
  std::string d(k_open);
  if (!attributes.empty()) (d += ' ') += attributes;
  d += '>';
  d += content;
  d += "</svg>";
  return d;
}

// Reads `xml` as T: empty on success, else the failure's positioned text.
template <class T>
std::string read(std::string_view xml, T& out, xml::Failure* failure = nullptr) {
  auto d = de::Deserializer::new_from_reader(xml);
  xml::Reader r(d);
  out = T{};
  if (xml::read_document(r, out)) return {};
  if (failure) *failure = *r.failure();
  return r.failure()->text;
}

template <class T>
T from_json(std::string_view json) {
  auto r = vel::json::from_text<T>(json);
  EXPECT_TRUE(r) << r.error().text() << "\n" << json;
  return r ? std::move(r).value() : T{};
}

template <class T>
std::string printed_form(const T& v) {
  std::string s;
  vel::json::print_to(s, v);
  return s;
}

struct Case {
  const char* what;
  std::string xml;
  const char* json;  // the record the drawing reads as, in its JSON form
};

void expect_drawings(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SvgType got;
    const std::string failure = read(c.xml, got);
    EXPECT_EQ(failure, "") << c.what;
    const SvgType expected = from_json<SvgType>(c.json);
    EXPECT_EQ(printed_form(got), printed_form(expected)) << c.what;
  }
}

TEST(SvgXmlRead, AttributesAndTheirValues) {
  expect_drawings({
      {"units, the Inkscape label, the ThingsBoard tag; id and unknown attributes skipped",
       drawing("", R"(<rect id="r1" x="1px" y="1in" width="25.4mm" height="12pt" rx="1pc" fill="red" )"
                   R"(stroke-width="2" inkscape:label="pump" tb:tag="t1" foo="bar" sodipodi:nodetypes="cc"/>)"),
       R"({"svg_type_choice":[{"Rect":{"tag":"t1","x":1,"y":96,"width":96,"height":16,"rx":16,"fill":"red",)"
       R"("stroke_width":"2","inkscape_label":"pump"}}]})"},
      {"required relative lengths against the viewBox, em and ex against 16 user units",
       drawing(R"(viewBox="0 0 48 32")",
               R"(<rect width="100%" height="50%"/><rect width="2em" height="1ex"/>)"),
       R"({"view_box":"0 0 48 32","svg_type_choice":[{"Rect":{"width":48,"height":16}},)"
       R"({"Rect":{"width":32,"height":8}}]})"},
      {"a nested svg sets the viewport of what it holds; without a viewBox its width and height",
       drawing(R"(viewBox="0 0 100 100")", R"(<svg width="10" height="20"><rect width="50%" height="50%"/></svg>)"
                                           R"(<rect width="10%" height="10%"/>)"),
       R"({"view_box":"0 0 100 100","svg_type_choice":[{"Svg":{"width":10,"height":20,)"
       R"("svg_type_choice":[{"Rect":{"width":5,"height":10}}]}},{"Rect":{"width":10,"height":10}}]})"},
      {"a percentage without any viewport is 0",
       drawing("", R"(<rect width="50%" height="1"/>)"), R"({"svg_type_choice":[{"Rect":{"width":0,"height":1}}]})"},
      {"optional numbers stay empty for relative lengths and keywords; text coordinates keep the first",
       drawing(R"(width="100%" height="auto")",
               R"(<text x="10 20 30" y="5,6" font-size="medium"/><text x="50%" font-size="12pt"/>)"),
       R"({"svg_type_choice":[{"Text":{"x":10,"y":5}},{"Text":{"font_size":16}}]})"},
      {"markers keep only that they were given; lists split at blanks and commas",
       drawing("", R"(<polyline points="0,0 1,1" class="a b" style="fill:red"/>)"
                   R"(<text><tspan dx="1 2,3" dy="">x</tspan></text>)"),
       R"({"svg_type_choice":[{"Polyline":{"polyline_typepolyline_type":{},"points":{},"class":{},"style":{},)"
       R"("polyline_type_choice":{"__Unknown__":""}}},)"
       R"({"Text":{"text_type_choice":{"Tspan":{"dx":["1","2","3"],"dy":[],"tspan_type_choice":"x"}}}}]})"},
      {"keywords by their SVG spelling, any other text as __Unknown__; event attributes as present",
       drawing("", R"(<text><altGlyph font-stretch="ultra-condensed" letter-spacing="2px" )"
                   R"~(text-decoration="line-through" fill-rule="evenodd" onclick="alert(1)"/></text>)~"),
       R"({"svg_type_choice":[{"Text":{"text_type_choice":{"AltGlyph":{"dx":[],"dy":[],)"
       R"("font_stretch":"UltraCondensed","letter_spacing":{"__Unknown__":"2px"},)"
       R"("text_decoration":"LineThrough","fill_rule":"Evenodd","onclick":{}}}}}]})"},
      {"booleans, integers and 64-bit numbers",
       drawing("", R"(<filter><feConvolveMatrix order="3" kernelMatrix="1 0 0" divisor="2.5" targetX="-1" )"
                   R"(preserveAlpha="true" externalResourcesRequired="false"/></filter>)"),
       R"({"svg_type_choice":[{"Filter":{"filter_typefilter_type":{},"filter_type_choice":{"FeConvolveMatrix":)"
       R"({"order":"3","kernel_matrix":"1 0 0","divisor":2.5,"target_x":-1,"preserve_alpha":true,)"
       R"("fe_convolve_matrix_type_choice":{"__Unknown__":""}}}}}]})"},
      {"required attributes that SVG lets a drawing leave out read as SVG's value",
       drawing("", R"(<pattern/><filter><feConvolveMatrix kernelMatrix="1"/></filter>)"),
       R"({"svg_type_choice":[{"Pattern":{"width":0,"height":0}},{"Filter":{"filter_typefilter_type":{},)"
       R"("filter_type_choice":{"FeConvolveMatrix":{"order":"3","kernel_matrix":"1",)"
       R"("fe_convolve_matrix_type_choice":{"__Unknown__":""}}}}}]})"},
      {"links are kept as text and never followed",
       drawing("", R"(<use xlink:href="file:///etc/passwd" x="1"/><image xlink:href="http://192.0.2.1/a.png" )"
                   R"(width="1" height="1"/>)"),
       R"({"svg_type_choice":[{"Use":{"href":"file:///etc/passwd","x":1}},)"
       R"({"Image":{"href":"http://192.0.2.1/a.png","width":1,"height":1,)"
       R"("image_type_choice":{"__Unknown__":""}}}]})"},
  });
}

TEST(SvgXmlRead, ElementsChildrenAndText) {
  expect_drawings({
      {"a single child keeps the first the model holds; a required one without a child is __Unknown__",
       drawing("", R"(<defs><linearGradient id="g"/><title>a</title><desc>b</desc></defs><defs/>)"
                   R"(<line x1="1"><set to="1"/><animate dur="1s"/></line>)"),
       R"({"svg_type_choice":[{"Defs":{"defs_type_choice":{"Title":{"content":"a"}}}},)"
       R"({"Defs":{"defs_type_choice":{"__Unknown__":""}}},)"
       R"({"Line":{"line_typeline_type":{},"x_1":1,"line_type_choice":{"Set":{"to":"1"}}}}]})"},
      {"elements the model does not hold are skipped with their content: other namespaces, a group in a "
       "group, metadata's RDF",
       drawing("", R"(<metadata><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
                   R"(<rect width="1" height="1"/></rdf:RDF></metadata>)"
                   R"(<x:rect xmlns:x="urn:x" width="1" height="1"/><inkscape:perspective id="p"/>)"
                   R"(<g><g><rect width="1"/></g><circle r="1"/></g>)"),
       R"({"svg_type_choice":[{"Metadata":{}},{"G":{"children":[{"Circle":{"r":1}}]}}]})"},
      {"character data goes to the text field, runs joined; entities and CDATA as text",
       drawing("", R"(<title>Tank &amp; <![CDATA[<pump>]]></title><text>Level <tspan>3</tspan> m</text>)"
                   R"(<g>  </g>)"),
       R"({"svg_type_choice":[{"Title":{"content":"Tank & <pump>"}},)"
       R"({"Text":{"text":"Levelm","text_type_choice":{"Tspan":{"dx":[],"dy":[],"tspan_type_choice":"3"}}}},)"
       R"({"G":{"children":[]}}]})"},
      {"the first named view goes to its field, another one among the children",
       drawing("", R"(<sodipodi:namedview pagecolor="#fff" inkscape:zoom="2"/><rect width="1" height="1"/>)"
                   R"(<sodipodi:namedview showgrid="true"/>)"),
       R"({"namedview":{"pagecolor":"#fff","inkscape_zoom":"2"},)"
       R"("svg_type_choice":[{"Rect":{"width":1,"height":1}},{"Namedview":{"showgrid":"true"}}]})"},
      {"record-typed fields are child elements; a required one without its element reads as an empty one",
       drawing("", R"(<font-face><definition-src xlink:href="#d"/></font-face>)"
                   R"(<text><animateMotion path="M0 0"><mpath xlink:href="#p"/></animateMotion></text>)"),
       R"({"svg_type_choice":[{"FontFace":{"font_face_typefont_face_type":{},)"
       R"("font_face_src":{"font_face_src_type_choice":{"__Unknown__":""}},"definition_src":{"href":"#d"}}},)"
       R"({"Text":{"text_type_choice":{"AnimateMotion":{"animate_motion_typeanimate_motion_type":{},)"
       R"("path":"M0 0","mpath":{"href":"#p"}}}}}]})"},
      {"namespaces are matched by URI, not by prefix",
       R"(<s:svg xmlns:s="http://www.w3.org/2000/svg" xmlns:ink="http://www.inkscape.org/namespaces/inkscape" )"
       R"(xmlns:inkscape="urn:not-inkscape"><s:g ink:label="a" inkscape:groupmode="layer"/></s:svg>)",
       R"({"svg_type_choice":[{"G":{"inkscape_label":"a","children":[]}}]})"},
      {"a root in no namespace reads its elements as SVG",
       R"(<svg width="2"><rect width="1" height="1"/></svg>)",
       R"({"width":2,"svg_type_choice":[{"Rect":{"width":1,"height":1}}]})"},
      {"a document type with an external subset is read without loading it",
       R"(<?xml version="1.0"?><!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" )"
       R"("http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd"><svg xmlns="http://www.w3.org/2000/svg"/>)",
       R"({"svg_type_choice":[]})"},
  });
}

// The rules keyed by the records' members (svg/xml/field_rules.hpp), each with a drawing of every
// record it names; svg's viewport and style language are read in the tests above and below
// (marker, pattern, symbol and view hold no child that would take their viewport).
TEST(SvgXmlRead, TheRulesOfParticularFieldsHoldForEachOfTheirRecords) {
  expect_drawings({
      {"the character data of desc, title, g, text and tspan is their text field",
       drawing("", R"(<desc>d</desc><title>t</title><g>g<rect width="1" height="1"/></g>)"
                   R"(<text>x<tspan>s</tspan></text>)"),
       R"({"svg_type_choice":[{"Desc":{"content":"d"}},{"Title":{"content":"t"}},)"
       R"({"G":{"children":[{"Rect":{"width":1,"height":1}}],"text":"g"}},)"
       R"({"Text":{"text":"x","text_type_choice":{"Tspan":{"dx":[],"dy":[],"tspan_type_choice":"s"}}}}]})"},
      {"x and y of text, tspan, tref, altGlyph and glyphRef keep the first of their list",
       drawing("", R"(<text x="1 2" y="3,4"><tspan x="5 6" y="7 8"/></text>)"
                   R"(<text><tref xlink:href="#t" x="9 10" y="11 12"/></text>)"
                   R"(<text><altGlyph x="13 14" y="15 16"/></text>)"
                   R"(<altGlyphDef><glyphRef x="17 18" y="19 20"/></altGlyphDef>)"),
       R"({"svg_type_choice":[)"
       R"({"Text":{"x":1,"y":3,"text_type_choice":{"Tspan":{"x":5,"y":7,"dx":[],"dy":[]}}}},)"
       R"({"Text":{"text_type_choice":{"Tref":{"href":"#t","x":9,"y":11,"dx":[],"dy":[],)"
       R"("tref_type_choice":{"__Unknown__":""}}}}},)"
       R"({"Text":{"text_type_choice":{"AltGlyph":{"x":13,"y":15,"dx":[],"dy":[]}}}},)"
       R"({"AltGlyphDef":{"alt_glyph_def_type_choice":)"
       R"({"GlyphRef":{"glyph_ref":"","format":"","x":17,"y":19,"dx":[],"dy":[]}}}}]})"},
      {"the XLink attributes kept as present are in the XLink namespace, not in none",
       drawing("", R"(<a xlink:type="simple" xlink:role="r" xlink:arcrole="a" xlink:title="t" )"
                   R"(xlink:show="new" xlink:actuate="onRequest"/><a type="simple" role="r" title="t"/>)"
                   R"(<script xlink:type="simple" xlink:title="t"/>)"),
       R"({"svg_type_choice":[{"A":{"_type":{},"role":{},"arcrole":{},"title":{},"show":{},"actuate":{}}},)"
       R"({"A":{}},{"Script":{"xlink_type":{},"title":{}}}]})"},
  });
}

TEST(SvgXmlRead, AbsentAttributesTakeSvgsValueAndNewerUnitsRead) {
  expect_drawings({
      {"a style without type under a root without contentStyleType: text/css",
       drawing("", "<style>rect { fill: red }</style>"),
       R"({"svg_type_choice":[{"Style":{"_type":"text/css"}}]})"},
      {"a style without type takes the root's contentStyleType",
       drawing(R"(contentStyleType="text/x-sheet")", "<defs/><style/>"),
       R"({"content_style_type":"text/x-sheet","svg_type_choice":[{"Defs":{"defs_type_choice":{"__Unknown__":""}}},)"
       R"({"Style":{"_type":"text/x-sheet"}}]})"},
      {"the nearest enclosing svg counts: an inner one without contentStyleType gives text/css",
       drawing(R"(contentStyleType="text/x-sheet")", R"(<svg><style/></svg><svg contentStyleType="a/b"><style/></svg>)"),
       R"({"content_style_type":"text/x-sheet","svg_type_choice":[)"
       R"({"Svg":{"svg_type_choice":[{"Style":{"_type":"text/css"}}]}},)"
       R"({"Svg":{"content_style_type":"a/b","svg_type_choice":[{"Style":{"_type":"a/b"}}]}}]})"},
      {"a style's own type is kept", drawing(R"(contentStyleType="a/b")", R"(<style type="text/css"/>)"),
       R"({"content_style_type":"a/b","svg_type_choice":[{"Style":{"_type":"text/css"}}]})"},
      {"a pattern's width and height are 0 when absent", drawing("", "<pattern/>"),
       R"({"svg_type_choice":[{"Pattern":{"width":0,"height":0}}]})"},
      {"units of newer style sheets in required lengths: rem 16, ch 8, Q a quarter millimetre",
       drawing("", R"(<rect width="2rem" height="1CH"/><rect width="101.6Q" height="4q"/>)"),
       R"({"svg_type_choice":[{"Rect":{"width":32,"height":8}},{"Rect":{"width":96,"height":3.7795277}}]})"},
      {"viewport units are of the drawing's own viewport",
       drawing(R"(viewBox="0 0 200 100")",
               R"(<rect width="10vw" height="10vh"/><circle r="10vmin"/><svg viewBox="0 0 10 10"><circle r="10vmax"/></svg>)"),
       R"({"view_box":"0 0 200 100","svg_type_choice":[{"Rect":{"width":20,"height":10}},{"Circle":{"r":10}},)"
       R"({"Svg":{"view_box":"0 0 10 10","svg_type_choice":[{"Circle":{"r":20}}]}}]})"},
      {"an optional number given a relative unit, a keyword or no number at all stays empty",
       drawing("", R"(<rect x="5vw" y="1rem" width="1" height="1" rx="qwe" ry="5foo"/>)"
                   R"x(<text x="1x" y="calc(1px + 2px)"/><filter><feTurbulence numOctaves="many"/></filter>)x"),
       R"({"svg_type_choice":[{"Rect":{"width":1,"height":1}},{"Text":{}},)"
       R"({"Filter":{"filter_typefilter_type":{},"filter_type_choice":{"FeTurbulence":{"fe_turbulence_type_choice":{"__Unknown__":""}}}}}]})"},
  });

  // Only the XML form takes SVG's value: the JSON form keeps its missing field.  Writing writes
  // the type the record holds.
  const auto json_style = vel::json::from_text<StyleType>("{}");
  ASSERT_FALSE(json_style);
  EXPECT_NE(json_style.error().text().find("missing field `_type`"), std::string::npos) << json_style.error().text();
  SvgType styled;
  ASSERT_EQ(read(drawing("", "<style/>"), styled), "");
  EXPECT_EQ(vel::xml::de::to_xml_string(styled),
            R"(<svg xmlns="http://www.w3.org/2000/svg"><style type="text/css"/></svg>)");

  // What SVG gives no value for stays refused, and a required number needs a number.
  const std::pair<std::string, const char*> refused[] = {
      {"<svg><path/></svg>", "missing attribute `d` at /svg/path (line 0, column 5)"},
      {R"(<svg><ellipse ry="1"/></svg>)", "missing attribute `rx` at /svg/ellipse (line 0, column 5)"},
      {"<svg><polygon/></svg>", "missing attribute `points` at /svg/polygon (line 0, column 5)"},
      {"<svg><linearGradient><stop/></linearGradient></svg>",
       "missing attribute `offset` at /svg/linearGradient/stop (line 0, column 21)"},
      {R"(<svg><rect width="5foo" height="1"/></svg>)",
       R"(invalid value "5foo" for attribute `width`, expected a number at /svg/rect (line 0, column 5))"},
  };
  for (const auto& [xml, text] : refused) {
    SvgType got;
    EXPECT_EQ(read(xml, got), text) << xml;
  }
}

TEST(SvgXmlRead, RefusalsNameTheFaultThePathAndThePosition) {
  struct Refusal {
    const char* what;
    std::string xml;
    const char* text;
    xml::Fault fault;
  };
  const Refusal cases[] = {
      {"a required attribute", "<svg>\n  <rect height=\"1\"/>\n</svg>",
       "missing attribute `width` at /svg/rect (line 1, column 2)", xml::Fault::missing_attribute},
      {"a boolean that is neither", R"(<svg><rect width="1" height="1" externalResourcesRequired="maybe"/></svg>)",
       R"(invalid value "maybe" for attribute `externalResourcesRequired`, expected `true` or `false` at /svg/rect )"
       "(line 0, column 5)",
       xml::Fault::value},
      {"not a number", R"(<svg><circle r="1..2"/></svg>)",
       R"(invalid value "1..2" for attribute `r`, expected a number at /svg/circle (line 0, column 5))",
       xml::Fault::value},
      {"a keyword where a number is required", R"(<svg><circle r="auto"/></svg>)",
       R"(invalid value "auto" for attribute `r`, expected a number at /svg/circle (line 0, column 5))",
       xml::Fault::value},
      {"a number beyond a double", R"(<svg><circle r="1e400"/></svg>)",
       R"(invalid value "1e400" for attribute `r`, expected a number within the range of a 64-bit float at )"
       "/svg/circle (line 0, column 5)",
       xml::Fault::value},
      {"a fraction where an integer is expected",
       R"(<svg><filter><feTurbulence numOctaves="2.5"/></filter></svg>)",
       R"(invalid value "2.5" for attribute `numOctaves`, expected an integer at /svg/filter/feTurbulence )"
       "(line 0, column 13)",
       xml::Fault::value},
      {"another root", "<g/>", "unexpected element <g>, expected <svg> at /g (line 0, column 0)",
       xml::Fault::unexpected_element},
      {"a root in another namespace", R"(<svg xmlns="urn:x"/>)",
       "element <svg> is not in the namespace http://www.w3.org/2000/svg at /svg (line 0, column 0)",
       xml::Fault::wrong_namespace},
      {"a wrong end tag", "<svg><g>\n</svg>",
       "mismatched tag (line 1, column 2) at /svg/g (line 0, column 5)", xml::Fault::syntax},
      {"a cut-off drawing", "<svg><g>", "Unexpected EOF (line 0, column 8) at /svg/g (line 0, column 5)",
       xml::Fault::syntax},
      {"an undeclared entity", "<svg><title>&nbsp;</title></svg>",
       "undefined entity (line 0, column 12) at /svg/title (line 0, column 5)", xml::Fault::syntax},
      {"an external entity is never loaded",
       R"(<!DOCTYPE svg [<!ENTITY e SYSTEM "file:///etc/hostname">]><svg><title>&e;</title></svg>)",
       "error in processing external entity reference (line 0, column 70) at /svg/title (line 0, column 63)",
       xml::Fault::syntax},
  };
  for (const Refusal& c : cases) {
    SvgType got;
    xml::Failure failure;
    EXPECT_EQ(read(c.xml, got, &failure), c.text) << c.what;
    EXPECT_EQ(failure.fault, c.fault) << c.what;
  }
  // The reader's limits hold on this path: 2,048 open elements at most.
  std::string deep = "<svg>";
  for (int i = 0; i < 3000; ++i) deep += "<g>";
  SvgType deep_drawing;
  EXPECT_TRUE(read(deep, deep_drawing).starts_with("nesting depth limit exceeded at /svg/g/g/g/"));

  // An element deep inside a drawing's tree: the path names every open element.
  SvgType got;
  EXPECT_EQ(read(R"(<svg><g><text><tspan x="1e400"/></text></g></svg>)", got),
            R"(invalid value "1e400" for attribute `x`, expected a number within the range of a 64-bit float )"
            "at /svg/g/text/tspan (line 0, column 14)");
}

TEST(SvgXmlRead, AReportShowsTheLineWithACaretAndSuggestsTheAttributeMeant) {
  const std::string source = "<svg xmlns=\"http://www.w3.org/2000/svg\">\n  <g>\n    <rect widht=\"10\" height=\"5\"/>\n"
                             "  </g>\n</svg>\n";
  SvgType got;
  xml::Failure failure;
  ASSERT_EQ(read(source, got, &failure), "missing attribute `width` at /svg/g/rect (line 2, column 4)");
  EXPECT_EQ(failure.meant, "widht");
  const auto e = xml::diagnose(failure, source);
  EXPECT_EQ(e.kind, vel::xml::diagnostic::ErrorKind::AttributeError);
  EXPECT_EQ(e.position.line, 3u);
  EXPECT_EQ(e.position.column, 5u);
  EXPECT_EQ(e.context.element_path, (std::vector<std::string>{"svg", "g", "rect"}));
  EXPECT_EQ(e.context.content_snippet, "    <rect widht=\"10\" height=\"5\"/>\n        ^");
  ASSERT_FALSE(e.suggestions.empty());
  EXPECT_NE(e.suggestions.front().description.find("Did you mean `width`?"), std::string::npos);

  // A bad value: the caret stands under the attribute, which may sit on a line of its own.
  const std::string inkscape = "<svg xmlns=\"http://www.w3.org/2000/svg\">\n  <rect\n     width=\"1\"\n"
                               "     height=\"one\" />\n</svg>\n";
  ASSERT_NE(read(inkscape, got, &failure), "");
  const auto v = xml::diagnose(failure, inkscape);
  EXPECT_EQ(v.position.line, 4u);
  EXPECT_EQ(v.position.column, 6u);
  EXPECT_EQ(v.context.content_snippet, "     height=\"one\" />\n         ^");

  // The report: the positioned text first, then the rendering, which never shows raw controls.
  const std::string hostile = "<svg xmlns=\"http://www.w3.org/2000/svg\"><title>\x1b[31m\x01</title></svg>";
  ASSERT_NE(read(hostile, got, &failure), "");
  const std::string text = xml::report(failure, hostile, false);
  EXPECT_TRUE(text.starts_with(failure.text + "\n\n")) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  EXPECT_EQ(text.find('\x01'), std::string::npos) << text;
}

// The failure of a read of `source` as a drawing, which refuses it.
xml::Failure refusal_of(std::string_view source) {
  SvgType got;
  xml::Failure failure;
  EXPECT_NE(read(source, got, &failure), "") << source;
  return failure;
}

// The rows of a report's context block, up to its suggestions.
std::string context_block(const std::string& report) {
  const std::size_t at = report.find("  Context:\n");
  if (at == std::string::npos) return "no context in:\n" + report;
  const std::size_t from = at + 11;
  return report.substr(from, report.find("  Suggestions:", from) - from);
}

// The lines around a fault are numbered as the lines they are, with the mark on the faulty one,
// wherever it stands: the formatter numbers them from their middle, so no more lines follow the
// faulty line than precede it.
TEST(SvgXmlRead, AReportNumbersItsContextLinesOnTheFirstAndTheLastLine) {
  const std::string open = "<svg xmlns=\"http://www.w3.org/2000/svg\"";
  const std::string rect = "<rect width=\"1\" height=\"2\"/>";
  const struct {
    const char* what;
    std::string source;
    std::uint64_t line;
    std::vector<std::string> lines;
    std::string block;
  } cases[] = {
      {"first line of four", open + "><rect width=\"x\" height=\"2\"/>\n" + rect + "\n" + rect + "\n</svg>\n", 1,
       {open + "><rect width=\"x\" height=\"2\"/>"}, "  >   1 | " + open + "><rect width=\"x\" height=\"2\"/>\n"},
      {"last line", open + ">\n" + rect + "\n<rect width=\"x\" height=\"2\"/></svg>", 3,
       {rect, "<rect width=\"x\" height=\"2\"/></svg>"},
       "      2 | " + rect + "\n  >   3 | <rect width=\"x\" height=\"2\"/></svg>\n"},
      {"a one-line document", open + "><rect width=\"x\" height=\"2\"/></svg>", 1,
       {open + "><rect width=\"x\" height=\"2\"/></svg>"},
       "  >   1 | " + open + "><rect width=\"x\" height=\"2\"/></svg>\n"},
      {"a middle line", open + ">\n<rect/>\n</svg>", 2, {open + ">", "<rect/>", "</svg>"},
       "      1 | " + open + ">\n  >   2 | <rect/>\n      3 | </svg>\n"},
      {"the end of a document that stops after a line feed", open + ">\n" + rect + "\n", 3, {rect, ""},
       "      2 | " + rect + "\n  >   3 | \n"},
  };
  for (const auto& c : cases) {
    const xml::Failure failure = refusal_of(c.source);
    const auto e = xml::diagnose(failure, c.source);
    EXPECT_EQ(e.position.line, c.line) << c.what;
    EXPECT_EQ(e.context.surrounding_lines, c.lines) << c.what;
    EXPECT_EQ(context_block(xml::report(failure, c.source, false)), c.block) << c.what;
  }
}

std::string repeated(std::string_view piece, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += piece;
  return s;
}

// How a report shows the drawing's lines: the faulty line cut to 200 characters around the fault
// (a third of them before it), each cut end marked "...", the caret under the fault with the line's
// tabs kept in its indent; the lines around it cut to their first 200 characters; control
// characters and ill-formed bytes as U+FFFD, multi-byte characters whole.  The position's column
// counts bytes, where the XML reader counts a multi-byte character as one column.
TEST(SvgXmlRead, AReportShowsAWindowOfEachLine) {
  const std::string open = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
  const std::string rect = "<rect width=\"1\" height=\"2\"/>";
  const std::string bad = "<rect width=\"x\" height=\"2\"/>";
  const std::string fffd = "\xEF\xBF\xBD";
  const std::string tabbed = "\t<title>é中𝄞</title>\t<rect\twidth=\"x\"\theight=\"2\"/>\t<!--ü€-->";
  const std::string start_line = open + bad + "<desc>" + repeated("\t中", 200) + "</desc></svg>";
  const std::string shown_start = open + bad + "<desc>" + repeated("\t中", 63) + "...";
  const std::string unclosed = open + repeated(rect, 20) + "<desc>é";
  const struct {
    const char* what;
    std::string source;
    std::uint64_t line, column;
    std::string snippet;
    std::vector<std::string> lines;
  } cases[] = {
      {"tabs and multi-byte characters before and after the fault", open + "\n" + tabbed + "\n</svg>\n", 2, 33,
       tabbed + "\n    \t" + std::string(18, ' ') + "\t" + std::string(5, ' ') + "\t^", {open, tabbed, "</svg>"}},
      {"long lines around the fault, with controls and CRLF line ends",
       open + "<desc>" + repeated("ä", 150) + "\u0085" + repeated("ö", 100) + "</desc>\r\n" + bad + "\r\n\t<desc>\u009b" +
           repeated("中", 250) + "</desc>\r\n</svg>\r\n",
       2, 7, bad + "\n    " + std::string(6, ' ') + "^",
       {open + "<desc>" + repeated("ä", 150) + fffd + "ööö...", bad, "\t<desc>" + fffd + repeated("中", 192) + "..."}},
      {"a window cut at both ends",
       open + "<desc>" + repeated("ä", 150) + "\t" + repeated("a", 100) + "</desc>" + bad + "<desc>" +
           repeated("b", 80) + repeated("中", 200) + "</desc></svg>",
       1, 461,
       "..." + repeated("a", 53) + "</desc>" + bad + "<desc>" + repeated("b", 80) + repeated("中", 26) + "...\n    " +
           std::string(69, ' ') + "^",
       {open + "<desc>" + repeated("ä", 150) + "\taaa..."}},
      {"a fault near the end of a long line: the window ends with the line",
       open + "<desc>" + repeated("e", 300) + "</desc><rect height=\"2\" width=\"" + repeated("1", 20) + "x\"/><desc>" +
           repeated("中", 50) + "</desc></svg>",
       1, 371,
       "..." + repeated("e", 76) + "</desc><rect height=\"2\" width=\"" + repeated("1", 20) + "x\"/><desc>" +
           repeated("中", 50) + "</desc></svg>\n    " + std::string(103, ' ') + "^",
       {open + "<desc>" + repeated("e", 154) + "..."}},
      {"a fault near the start of a long line: the window starts with the line", start_line, 1, 47,
       shown_start + "\n    " + std::string(46, ' ') + "^", {shown_start}},
      {"an ill-formed byte", open + "<desc>" + repeated("a", 100) + "\xff" + repeated("b", 300) + "</desc></svg>", 1, 147,
       "..." + repeated("a", 66) + fffd + repeated("b", 133) + "...\n    " + std::string(69, ' ') + "^",
       {open + "<desc>" + repeated("a", 100) + fffd + repeated("b", 53) + "..."}},
      {"the end of the input on a long line: the caret after its last character", unclosed, 1, 609,
       "..." + unclosed.substr(unclosed.size() - 201) + "\n    " + std::string(203, ' ') + "^",
       {unclosed.substr(0, 200) + "..."}},
  };
  for (const auto& c : cases) {
    const auto e = xml::diagnose(refusal_of(c.source), c.source);
    EXPECT_EQ(e.position.line, c.line) << c.what;
    EXPECT_EQ(e.position.column, c.column) << c.what;
    EXPECT_EQ(e.context.content_snippet, c.snippet) << c.what;
    EXPECT_EQ(e.context.surrounding_lines, c.lines) << c.what;
  }
}

TEST(SvgXmlWrite, DeclaresTheNamespacesItUsesAndEscapes) {
  const SvgType drawing = from_json<SvgType>(
      R"({"width":48,"view_box":"0 0 48 48","svg_type_choice":[{"G":{"inkscape_label":"L","children":[)"
      R"({"Rect":{"tag":"t","width":1.5,"height":2,"fill":"a<b&\"c","class":{}}},)"
      R"({"Use":{"href":"#p","x":0.1}},{"Title":{"content":"x < y"}}]}}]})");
  const std::string xml = vel::xml::de::to_xml_string(drawing);
  EXPECT_EQ(xml,
            R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
            R"(xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" xmlns:tb="https://thingsboard.io/svg" )"
            R"(width="48" viewBox="0 0 48 48"><g inkscape:label="L">)"
            R"(<rect tb:tag="t" class="" width="1.5" height="2" fill="a&lt;b&amp;&quot;c"/>)"
            R"(<use xlink:href="#p" x="0.1"/><title>x &lt; y</title></g></svg>)");
  SvgType back;
  EXPECT_EQ(read(xml, back), "");
  EXPECT_EQ(back, drawing);
  // Without Inkscape, XLink or ThingsBoard attributes, only the SVG namespace is declared.
  EXPECT_EQ(vel::xml::de::to_xml_string(from_json<SvgType>(R"({"svg_type_choice":[]})")),
            R"(<svg xmlns="http://www.w3.org/2000/svg"/>)");
}

}  // namespace
}  // namespace vel::types::svg
