// Records read through from_reader and written through the event writer.
#include <gtest/gtest.h>

#include "test_records.hpp"

namespace vel::xml::testing {
namespace {

static_assert(de::VkDeserialize<Svg> && de::VkSerialize<Svg>);
static_assert(!de::VkDeserialize<int> && !de::VkSerialize<std::string>);

TEST(Records, ReadFromBytes) {
  auto r = de::from_reader<Svg>(
      "<?xml version=\"1.0\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"20\">\n"
      "  <desc>drawn <![CDATA[<by>]]> hand</desc>\n"
      "  <metadata><any><thing/></any></metadata>\n"
      "  <g id=\"layer\">\n"
      "    <title> Layer &amp; more </title>\n"
      "    <rect x=\"1.5\" y=\"-2\" width=\"3\" height=\"4e1\" fill=\"red\"/>\n"
      "    <g><rect width=\"1\" height=\"1\"></rect></g>\n"
      "  </g>\n"
      "</svg>\n");
  ASSERT_TRUE(r) << r.error().text();
  Svg expected{"10", "20", "drawn <by> hand",
               {Group{"layer", "Layer & more", {Rect{1.5, -2, 3, 40, "red"}}, {Group{{}, {}, {Rect{0, 0, 1, 1, {}}}, {}}}}}};
  EXPECT_EQ(*r, expected);
}

TEST(Records, WriterEscapesAndRoundTrips) {
  Svg s{"1\t\n\r2", "<\"&'>", "a < b && c > d\r\nnext",
        {Group{"g\"1\"", "it's", {Rect{0.1, -1e300, 3, 4, "#fff"}}, {Group{}}}}};
  const std::string xml = de::to_xml_string(s);
  EXPECT_EQ(xml,
            "<svg width=\"1&#9;&#10;&#13;2\" height=\"&lt;&quot;&amp;&apos;&gt;\">"
            "<desc>a &lt; b &amp;&amp; c &gt; d&#13;\nnext</desc>"
            "<g id=\"g&quot;1&quot;\"><title>it&apos;s</title>"
            "<rect x=\"0.1\" y=\"-1e+300\" width=\"3\" height=\"4\" fill=\"#fff\"/><g/></g></svg>");
  auto back = de::from_reader<Svg>(xml);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, s);
}

TEST(Records, FailureTexts) {
  struct Case {
    const char* doc;
    std::string failure;
  } cases[] = {
      {"<svg><g><rect width=\"1\"/></g></svg>", "missing attribute height at /svg/g/rect (line 0, column 8)"},
      {"<svg><g><rect width=\"x\" height=\"1\"/></g></svg>",
       "invalid number \"x\" for attribute width at /svg/g/rect (line 0, column 8)"},
      {"<svg><g>text</g></svg>", "unexpected text in <g> at /svg/g (line 0, column 8)"},
      {"<svg><g><rect width=\"1\" height=\"1\"><b/></rect></g></svg>",
       "Unexpected token </rect> at /svg/g/rect/b (line 0, column 35)"},
      {"<svg width=\"1\"><g>", "Unexpected EOF (line 0, column 18) at /svg/g (line 0, column 15)"},
      {"<html/>", "expected <svg> at /html (line 0, column 0)"},
  };
  for (const auto& c : cases) {
    auto r = de::from_reader<Svg>(c.doc);
    ASSERT_FALSE(r) << c.doc;
    EXPECT_EQ(r.error().text(), c.failure) << c.doc;
  }
}

// A document ends with its root: what follows it may be whitespace, comments and processing
// instructions, and anything else refuses the document where it stands, however complete the
// record read before it.
TEST(Records, NothingButMiscFollowsTheRoot) {
  const std::string root = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"2\"/>";  // 62 bytes
  const Svg read{"1", "2", {}, {}};
  const struct {
    std::string tail;
    std::string failure;  // empty: the document reads
  } cases[] = {
      {"junk", "junk after document element (line 0, column 62) at / (line 0, column 62)"},
      {"<svg><path/></svg>", "junk after document element (line 0, column 62) at / (line 0, column 62)"},
      {"\xff<", "not well-formed (invalid token) (line 0, column 62) at / (line 0, column 62)"},
      {"<g>", "junk after document element (line 0, column 62) at / (line 0, column 62)"},
      {"&bogus;", "not well-formed (invalid token) (line 0, column 62) at / (line 0, column 62)"},
      {"<!-- open", "Unexpected EOF (line 0, column 62) at / (line 0, column 62)"},
      {"</svg>", "not well-formed (invalid token) (line 0, column 63) at / (line 0, column 62)"},
      {"\n<!-- fine -->\n  x", "junk after document element (line 2, column 2) at / (line 0, column 62)"},
      {"<![CDATA[x]]>", "junk after document element (line 0, column 62) at / (line 0, column 62)"},
      {"", ""},
      {"\n", ""},
      {" \t\r\n \n", ""},
      {"<!-- drawn by hand -->", ""},
      {"\n<?xml-stylesheet href=\"a.css\"?>\n<!-- c --><?pi?>\n", ""},
  };
  for (const auto& c : cases) {
    auto r = de::from_reader<Svg>(root + c.tail);
    if (c.failure.empty()) {
      ASSERT_TRUE(r) << c.tail << ": " << r.error().text();
      EXPECT_EQ(*r, read) << c.tail;
    } else {
      ASSERT_FALSE(r) << c.tail;
      EXPECT_EQ(r.error().text(), c.failure) << c.tail;
    }
  }

  // A tail beyond the first chunk of input and batch of events.
  std::string long_doc = "<svg width=\"1\" height=\"2\"><metadata>\n";
  for (int i = 0; i < 20000; ++i) long_doc += "<item n=\"" + std::to_string(i) + "\"/>\n";
  long_doc += "</metadata></svg>\n<!-- end -->\n";
  auto whole = de::from_reader<Svg>(long_doc);
  ASSERT_TRUE(whole) << whole.error().text();
  EXPECT_EQ(*whole, read);
  auto tailed = de::from_reader<Svg>(long_doc + "<svg/>");
  ASSERT_FALSE(tailed);
  EXPECT_TRUE(tailed.error().text().starts_with("junk after document element (line 20003, column 0) at / "))
      << tailed.error().text();
}

// A reader that fails with a blank text after reading one element.
struct Blank {
  static Result<Blank> deserialize(de::Deserializer& d) {
    (void)d.next_event();
    return Error(" \n ");
  }
};

// A reader that fails with a text without position.
struct Unpositioned {
  static Result<Unpositioned> deserialize(de::Deserializer& d) {
    (void)d.next_event();
    return Error("  no good  ");
  }
};

TEST(Records, FromReaderEnrichesRecordFailures) {
  auto blank = de::from_reader<Blank>("<svg>\n</svg>");
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error().text(), "Error deserializing XML at /svg (line 0, column 0)");
  auto plain = de::from_reader<Unpositioned>("<a/>");
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error().text(), "no good at /a (line 0, column 0)");
}

}  // namespace
}  // namespace vel::xml::testing
