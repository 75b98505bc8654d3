// velmaris-xml [FILE]: the events of a document, or its failure, from the built program.
#include <gtest/gtest.h>

#include "process.hpp"

namespace vel::testing {
namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs the program on `args`, feeding `input` on standard input.  The address space is capped at
// 2 GiB, so a document that made the reader's memory grow without bound ends in a crash, not 1.
Outcome run(std::vector<std::string> args, std::string_view input = {}) {
  std::string cmd = "ulimit -v 2097152; exec \"$0\"";
  for (std::size_t i = 0; i < args.size(); ++i) cmd += " \"$" + std::to_string(i + 1) + "\"";
  std::vector<std::string> sh_args = {"-c", cmd, XML_CHECK_PATH};
  sh_args.insert(sh_args.end(), args.begin(), args.end());
  Process p({.exe = "/bin/sh", .args = std::move(sh_args)});
  if (!input.empty()) {
    EXPECT_TRUE(p.write_stdin(input));
  }
  p.close_stdin();
  auto st = p.wait(60s);
  return {st ? *st : -1, p.out(), p.err()};
}

constexpr std::string_view kSvg =
    "<?xml version=\"1.0\"?>\n"
    "<!-- icon -->\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16\">\n"
    "  <g id=\"a\"><title>Tab\tand &amp; \"quotes\"</title>\n"
    "    <use xlink:href=\"#b\"/><![CDATA[ <raw> ]]>\n"
    "  </g>\n"
    "</svg>\n";

constexpr std::string_view kSvgEvents =
    "StartElement(svg [width=\"16\"])\n"
    "StartElement(g [id=\"a\"])\n"
    "StartElement(title)\n"
    "Characters(\"Tab\\tand & \\\"quotes\\\"\")\n"
    "EndElement(title)\n"
    "StartElement(use [xlink:href=\"#b\"])\n"
    "EndElement(use)\n"
    "Characters(\"<raw>\")\n"
    "EndElement(g)\n"
    "EndElement(svg)\n"
    "EndDocument\n";

TEST(XmlCheck, PrintsTheEventsOfAFileAndOfStandardInput) {
  TempDir dir;
  write_file(dir / "icon.svg", kSvg);
  const Outcome file = run({(dir / "icon.svg").string()});
  EXPECT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.out, kSvgEvents);
  EXPECT_EQ(file.err, "");
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"-"}}) {
    const Outcome in = run(args, kSvg);
    EXPECT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(in.out, kSvgEvents);
  }
}

TEST(XmlCheck, FailuresGoToStandardErrorWithStatusOne) {
  struct Case {
    std::string doc;
    std::string out;
    std::string err;
  } cases[] = {
      {"<svg>\n  <g id=\"a\">\n    <rect/>", "StartElement(svg)\nStartElement(g [id=\"a\"])\nStartElement(rect)\nEndElement(rect)\n",
       "Unexpected EOF (line 2, column 11) at /svg/g (line 2, column 11)\n"},
      {"<svg>\n  <g>\n  </svg>", "StartElement(svg)\nStartElement(g)\n",
       "mismatched tag (line 2, column 4) at /svg/g (line 1, column 2)\n"},
      {"", "", "Unexpected EOF (line 0, column 0) at / (line 0, column 0)\n"},
      {"<svg>&bogus;</svg>", "StartElement(svg)\n", "undefined entity (line 0, column 5) at /svg (line 0, column 0)\n"},
      // What follows the root is read to the end of the input too.
      {"<svg/>\n<!-- c -->\n<g/>", "StartElement(svg)\nEndElement(svg)\n",
       "junk after document element (line 2, column 0) at / (line 0, column 6)\n"},
      {"<svg/><!-- open", "StartElement(svg)\nEndElement(svg)\n", "Unexpected EOF (line 0, column 6) at / (line 0, column 6)\n"},
      // Expat reads UTF-8, UTF-16, ISO-8859-1 and US-ASCII, no other encoding.
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<svg/>", "",
       "unknown encoding (line 0, column 30) at / (line 0, column 0)\n"},
      // A declaration's version is "1." and digits.
      {"<?xml version=\"1\"?>\n<svg/>", "", "XML declaration not well-formed (line 0, column 15) at / (line 0, column 0)\n"},
      {"<?xml version=\"2.0\"?>\n<svg/>", "", "XML declaration not well-formed (line 0, column 15) at / (line 0, column 0)\n"},
      {"<?xml version=\"abc\"?>\n<svg/>", "", "XML declaration not well-formed (line 0, column 15) at / (line 0, column 0)\n"},
      {"<?xml version=\"\"?>\n<svg/>", "", "XML declaration not well-formed (line 0, column 15) at / (line 0, column 0)\n"},
  };
  for (const auto& c : cases) {
    const Outcome o = run({}, c.doc);
    EXPECT_EQ(o.status, 1) << c.doc;
    EXPECT_EQ(o.out, c.out) << c.doc;
    EXPECT_EQ(o.err, c.err) << c.doc;
  }
}

TEST(XmlCheck, DeclarationsOfVersion1DotDigitsRead) {
  for (const char* version : {"1.0", "1.1", "1.10"}) {
    const Outcome o = run({}, std::string("<?xml version=\"") + version + "\" encoding=\"UTF-8\"?>\n<svg/>\n");
    EXPECT_EQ(o.status, 0) << version << ": " << o.err;
    EXPECT_EQ(o.out, "StartElement(svg)\nEndElement(svg)\nEndDocument\n") << version;
  }
}

TEST(XmlCheck, HostileDocumentsFailPromptlyWithinBoundedMemory) {
  TempDir dir;
  write_file(dir / "secret.txt", "TOP-SECRET-CONTENT");
  std::string laughs = "<!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\">";
  for (char c = 'b'; c <= 'k'; ++c) {
    laughs += std::string("<!ENTITY ") + c + " \"";
    for (int i = 0; i < 10; ++i) laughs += std::string("&") + static_cast<char>(c - 1) + ";";
    laughs += "\">";
  }
  laughs += "]>\n<l>&k;</l>";
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  // A chain of entities long enough to overflow the parse's stack when expanded.
  std::string chain = "<!DOCTYPE c [";
  for (int i = 1; i <= 50000; ++i) chain += "<!ENTITY e" + std::to_string(i) + " \"x&e" + std::to_string(i + 1) + ";\">";
  chain += "<!ENTITY e50001 \"x\">]>\n<c>&e1;</c>";
  std::string attribute = "<svg a=\"" + std::string(std::size_t{100} << 20, 'x') + "\"/>";
  struct Case {
    const char* name;
    std::string doc;
    std::string err_prefix;
  } cases[] = {
      {"billion laughs", laughs, "limit on input amplification factor (from DTD and entities) breached (line 1, column "},
      {"external entity", "<!DOCTYPE a [<!ENTITY s SYSTEM \"file://" + (dir / "secret.txt").string() + "\">]>\n<a>&s;</a>",
       "error in processing external entity reference (line 1, column 3) at /a (line 1, column 0)"},
      {"deep nesting", deep, "nesting depth limit exceeded at /a/a/a/"},
      {"entity chain", chain, "entity nesting depth limit exceeded at / (line 0, column 0)"},
      {"100 MB attribute", attribute, "attribute value too long at / (line 0, column 0)"},
      {"truncated", attribute.substr(0, 1000), "Unexpected EOF (line 0, column 0) at / (line 0, column 0)"},
  };
  for (const auto& c : cases) {
    write_file(dir / "doc.xml", c.doc);
    const Outcome o = run({(dir / "doc.xml").string()});
    EXPECT_EQ(o.status, 1) << c.name << ": " << o.err.substr(0, 200);
    EXPECT_TRUE(o.err.starts_with(c.err_prefix)) << c.name << ": " << o.err.substr(0, 200);
    EXPECT_EQ((o.out + o.err).find("SECRET"), std::string::npos) << c.name;
  }
}

TEST(XmlCheck, UnreadableFileAndWrongUsage) {
  const Outcome missing = run({"/nonexistent/doc.svg"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "velmaris-xml: cannot read /nonexistent/doc.svg: No such file or directory\n");
  for (const auto& args : std::vector<std::vector<std::string>>{{"a", "b"}, {"-x"}, {"--version"}, {"-", "-"}}) {
    const Outcome usage = run(args);
    EXPECT_EQ(usage.status, 2) << args[0];
    EXPECT_EQ(usage.out, "") << args[0];
    EXPECT_EQ(usage.err, "usage: velmaris-xml [FILE]\n") << args[0];
  }
  // --help, wherever it stands, prints the usage on standard output and reads nothing.
  for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"doc.svg", "--help"}}) {
    const Outcome help = run(args);
    EXPECT_EQ(help.status, 0) << args[0];
    EXPECT_TRUE(help.out.starts_with("usage: velmaris-xml [FILE]\n")) << help.out;
    EXPECT_NE(help.out.find("Exit status: 0"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "") << args[0];
  }
}

}  // namespace
}  // namespace vel::testing
