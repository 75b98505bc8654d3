// The pull deserializer: event handling, depth and path, end-tag checks, failure texts, the
// tracker's context block, the collector and the debug record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.hpp"
#include "xml/de/deserializer.hpp"

namespace vel::xml::de {
namespace {

struct Step {
  std::string event;
  std::uint64_t depth;
  std::string path;
  friend bool operator==(const Step&, const Step&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Step& s) {
    return os << s.event << " depth " << s.depth << " " << s.path;
  }
};

TEST(Deserializer, SvgWithCommentCdataAndWhitespace) {
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- drawn by hand -->\n"
      "<svg width=\"10\" height=\"20\">\n"
      "  <!-- a group -->\n"
      "  <g id=\"layer\">\n"
      "    <text>  A &lt; <![CDATA[B & C]]>  </text>\n"
      "    <?render fast?>\n"
      "    <rect width=\"3\" height=\"4\"/>\n"
      "  </g>\n"
      "</svg>\n";
  // The events moved out, and the events read where they are held (each one peeked first).
  const auto moved = [](Deserializer& de) -> Result<XmlEvent> { return de.next_event(); };
  const auto in_place = [](Deserializer& de) -> Result<XmlEvent> {
    if (auto p = de.peek(); !p) return std::move(p).error();
    auto e = de.next_in_place();
    if (!e) return std::move(e).error();
    return **e;
  };
  const auto read = [&](const auto& next) {
    auto de = Deserializer::new_from_reader(doc);
    std::vector<Step> steps;
    for (;;) {
      auto e = next(de);
      EXPECT_TRUE(e) << e.error().text();
      if (!e) break;
      steps.push_back({debug_string(*e), de.depth(), de.current_path()});
      std::string joined;
      for (const std::string& name : de.element_path()) joined += '/' + name;
      EXPECT_EQ(joined.empty() ? "/" : joined, de.current_path()) << "the names of the path, one by one";
      if (std::holds_alternative<EndDocument>(*e)) break;
    }
    return steps;
  };
  const std::vector<Step> expected = {
      {"StartElement(svg [width=\"10\", height=\"20\"])", 1, "/svg"},
      {"StartElement(g [id=\"layer\"])", 2, "/svg/g"},
      {"StartElement(text)", 3, "/svg/g/text"},
      {"Characters(\"A < B & C\")", 3, "/svg/g/text"},
      {"EndElement(text)", 2, "/svg/g"},
      {"StartElement(rect [width=\"3\", height=\"4\"])", 3, "/svg/g/rect"},
      {"EndElement(rect)", 2, "/svg/g"},
      {"EndElement(g)", 1, "/svg"},
      {"EndElement(svg)", 0, "/"},
      {"EndDocument", 0, "/"},
  };
  EXPECT_EQ(read(moved), expected);
  EXPECT_EQ(read(in_place), expected);
}

TEST(Deserializer, PeekLooksAheadWithoutBookkeeping) {
  auto de = Deserializer::new_from_reader("<svg><g/></svg>");
  auto first = de.peek();
  ASSERT_TRUE(first);
  auto again = de.peek();
  ASSERT_TRUE(again);
  EXPECT_EQ(*first, *again);
  EXPECT_EQ(debug_string(**first), "StartElement(svg)");
  EXPECT_EQ(de.depth(), 0u);
  EXPECT_EQ(de.current_path(), "/");
  auto e = de.next_event();
  ASSERT_TRUE(e);
  EXPECT_EQ(debug_string(*e), "StartElement(svg)");
  EXPECT_EQ(de.depth(), 1u);
  EXPECT_EQ(de.current_path(), "/svg");
}

TEST(Deserializer, EndElementPopsTheTopWhateverItsName) {
  // The start of <b> is taken with inner_next, which keeps no books; its end then closes <a>'s slot.
  auto de = Deserializer::new_from_reader("<a><b/></a>");
  ASSERT_TRUE(de.next_event());
  ASSERT_TRUE(de.inner_next());
  EXPECT_EQ(de.depth(), 1u);
  auto end_b = de.next_event();
  ASSERT_TRUE(end_b);
  EXPECT_EQ(debug_string(*end_b), "EndElement(b)");
  EXPECT_EQ(de.depth(), 0u);
  EXPECT_EQ(de.current_path(), "/");
  auto end_a = de.next_event();
  ASSERT_TRUE(end_a);
  EXPECT_EQ(de.depth(), UINT64_MAX) << "the depth wraps like the counter it mirrors";
  EXPECT_EQ(de.current_path(), "/");
}

TEST(Deserializer, ExpectEndElementTexts) {
  struct Case {
    const char* doc;
    int starts_read;
    QName expected;
    std::string result;  // empty: success
  } cases[] = {
      {"<svg><g><rect/></g></svg>", 3, QName("rect"), ""},
      {"<svg><g><rect/></g></svg>", 3, QName("g"),
       "End tag </rect> didn't match the start tag <g> at /svg/g (line 0, column 15)"},
      {"<svg>\n  <g/></svg>", 1, QName("svg"), "Unexpected token </svg> at /svg/g (line 1, column 2)"},
      {"<svg>text</svg>", 1, QName("svg"), "Unexpected token </svg> at /svg (line 0, column 5)"},
      {"<a:x xmlns:a=\"u\" xmlns:b=\"u\"></a:x>", 1, QName("x", "u", "b"),
       "End tag </x> didn't match the start tag <x> at / (line 0, column 29)"},
      {"<a:x xmlns:a=\"u\"></a:x>", 1, QName("x", "u", "a"), ""},
      {"<x xmlns=\"u\"></x>", 1, QName("x"), "End tag </x> didn't match the start tag <x> at / (line 0, column 13)"},
  };
  for (const auto& c : cases) {
    auto de = Deserializer::new_from_reader(c.doc);
    for (int i = 0; i < c.starts_read; ++i) ASSERT_TRUE(de.next_event()) << c.doc;
    auto r = de.expect_end_element(c.expected);
    EXPECT_EQ(r ? std::string() : r.error().text(), c.result) << c.doc;
  }
}

// skip_element and read_text after the start of the element they read (the `starts_read`-th
// start): its own text, the event that follows, or the failure.
TEST(Deserializer, SkipAndReadTextConsumeTheRestOfTheElement) {
  struct Case {
    const char* doc;
    int starts_read;
    std::string text;   // read_text's result
    std::string after;  // the next event after either call, or the failure of both
  } cases[] = {
      {"<svg><desc>drawn</desc><g/></svg>", 2, "drawn", "StartElement(g)"},
      {"<svg><desc/><g/></svg>", 2, "", "StartElement(g)"},
      {"<svg><t> a <b>x<c>y</c></b> c </t></svg>", 2, "ac", "EndElement(svg)"},
      {"<svg><t>a<![CDATA[<b>]]>c</t></svg>", 2, "a<b>c", "EndElement(svg)"},
      {"<svg><g><g><g/></g>t</g><rect/></svg>", 2, "t", "StartElement(rect)"},
      {"<svg>top<g>in</g></svg>", 1, "top", "EndDocument"},
      {"<svg><g><a>x", 2, "", "Unexpected EOF (line 0, column 12) at /svg/g/a (line 0, column 8)"},
      {"<svg><g><a></g></svg>", 2, "", "mismatched tag (line 0, column 13) at /svg/g/a (line 0, column 8)"},
  };
  for (const auto& c : cases) {
    for (const bool text : {false, true}) {
      auto de = Deserializer::new_from_reader(c.doc);
      for (int i = 0; i < c.starts_read; ++i) ASSERT_TRUE(de.next_event()) << c.doc;
      const std::uint64_t depth = de.depth() - 1;
      Status done;
      if (text) {
        auto r = de.read_text();
        if (r) {
          EXPECT_EQ(*r, c.text) << c.doc;
        }
        done = r ? Status() : Status(std::move(r).error());
      } else {
        done = de.skip_element();
      }
      if (!done) {
        EXPECT_EQ(done.error().text(), c.after) << c.doc << (text ? " read_text" : " skip_element");
        continue;
      }
      EXPECT_EQ(de.depth(), depth) << c.doc;
      auto next = de.next_event();
      ASSERT_TRUE(next) << c.doc;
      EXPECT_EQ(debug_string(*next), c.after) << c.doc << (text ? " read_text" : " skip_element");
    }
  }
}

// expect_end_document after a record reader that read `starts_read` starts: the rest of the root
// is skipped, then the document must end.
TEST(Deserializer, ExpectEndDocumentSkipsTheRestOfTheRootAndChecksTheTail) {
  struct Case {
    const char* doc;
    int starts_read;
    std::string result;  // empty: success
  } cases[] = {
      {"<svg/>", 1, ""},
      {"<svg><g><rect/></g><g/></svg>\n<!--c--><?p?>", 3, ""},
      {"<svg><g><rect></g></svg>", 2, "mismatched tag (line 0, column 16) at /svg/g/rect (line 0, column 8)"},
      {"<svg><g/></svg><g/>", 2, "junk after document element (line 0, column 15) at / (line 0, column 9)"},
      {"<svg><g/></svg>\n\n  text", 1, "junk after document element (line 2, column 2) at / (line 0, column 9)"},
  };
  for (const auto& c : cases) {
    auto de = Deserializer::new_from_reader(c.doc);
    for (int i = 0; i < c.starts_read; ++i) ASSERT_TRUE(de.next_event()) << c.doc;
    auto r = de.expect_end_document();
    EXPECT_EQ(r ? std::string() : r.error().text(), c.result) << c.doc;
    if (r) {
      auto again = de.next_event();
      ASSERT_TRUE(again);
      EXPECT_EQ(debug_string(*again), "EndDocument") << c.doc;
    }
  }
}

TEST(Deserializer, ReaderFailureTexts) {
  struct Case {
    const char* doc;
    std::string failure;
  } cases[] = {
      {"<svg>\n<g>\n</svg>", "mismatched tag (line 2, column 2) at /svg/g (line 1, column 0)"},
      {"<svg><g>", "Unexpected EOF (line 0, column 8) at /svg/g (line 0, column 5)"},
      {"", "Unexpected EOF (line 0, column 0) at / (line 0, column 0)"},
      {"<svg>&unknown;</svg>", "undefined entity (line 0, column 5) at /svg (line 0, column 0)"},
      {"<?xml version=\"2.0\"?>\n<svg/>", "XML declaration not well-formed (line 0, column 15) at / (line 0, column 0)"},
  };
  for (const auto& c : cases) {
    auto de = Deserializer::new_from_reader(c.doc);
    std::string failure;
    for (int i = 0; i < 10 && failure.empty(); ++i) {
      auto e = de.next_event();
      if (!e) failure = e.error().text();
    }
    EXPECT_EQ(failure, c.failure) << c.doc;
  }
}

TEST(Deserializer, FailureLeavesTheBooksAsTheyWere) {
  auto de = Deserializer::new_from_reader("<a><b></a>");
  ASSERT_TRUE(de.next_event());
  ASSERT_TRUE(de.next_event());
  auto p = de.peek();
  ASSERT_FALSE(p);
  EXPECT_EQ(de.depth(), 2u);
  EXPECT_EQ(de.current_path(), "/a/b");
  auto again = de.next_event();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text(), p.error().text());
}

TEST(Deserializer, OnlyEndOfDocumentOfTheDroppedKindsReachesCallers) {
  auto de = Deserializer::new_from_reader("<?xml version=\"1.0\"?><?a?><!--c--><r><?b?><!--d--></r><?c?><!--e-->");
  std::vector<std::string> seen;
  for (int i = 0; i < 10; ++i) {
    auto e = de.inner_next();
    ASSERT_TRUE(e);
    seen.push_back(debug_string(*e));
    if (std::holds_alternative<EndDocument>(*e)) break;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"StartElement(r)", "EndElement(r)", "EndDocument"}));
}

TEST(Deserializer, EnrichError) {
  struct Case {
    std::string message;
    std::string enriched;
  } cases[] = {
      {"", "Error deserializing XML at / (line 0, column 0)"},
      {" \t\n ", "Error deserializing XML at / (line 0, column 0)"},
      {"\u3000", "Error deserializing XML at / (line 0, column 0)"},
      {"  bad value at /svg (line 3, column 4)\n", "bad value at /svg (line 3, column 4)"},
      {"line and column named, no slash", "line and column named, no slash at / (line 0, column 0)"},
      {"missing width", "missing width at / (line 0, column 0)"},
      {" cut \xE2\x80", "cut \xE2\x80 at / (line 0, column 0)"},
  };
  auto de = Deserializer::new_from_reader("<svg/>");
  for (const auto& c : cases) EXPECT_EQ(de.enrich_error(c.message), c.enriched) << c.message;

  ASSERT_TRUE(de.next_event());
  EXPECT_EQ(de.enrich_error(""), "Error deserializing XML at /svg (line 0, column 0)");
  EXPECT_EQ(de.fmt_err("m"), de.with_path("m"));
}

// Lines chosen so that the failure at row 2, column 8 (the name in </wrong>) is estimated at
// byte 57: line 5, column 3.
constexpr std::string_view kSevenLines =
    "<svg>\n"
    "<g>\n"
    "<rect></wrong>\n"
    "<!-- filler filler filler -->\n"
    "<five/>\n"
    "<six/>\n"
    "<seven/>";

std::string failure_of(Deserializer& de) {
  for (int i = 0; i < 20; ++i) {
    auto e = de.next_event();
    if (!e) return e.error().text();
  }
  return "no failure";
}

TEST(Deserializer, TrackerAddsANumberedExcerptWithACaret) {
  auto de = Deserializer::new_from_reader(kSevenLines);
  de.attach_position_tracker(diagnostic::PositionTracker(std::string(kSevenLines)));
  EXPECT_EQ(failure_of(de),
            "mismatched tag (line 2, column 8)\n"
            "\n"
            "Context:\n"
            "   3: <rect></wrong>\n"
            "   4: <!-- filler filler filler -->\n"
            "   5: <five/>\n"
            "        ^\n"
            "   6: <six/>\n"
            "   7: <seven/>");
  EXPECT_EQ(de.position_tracker()->position(), (diagnostic::XmlPosition{5, 3, 57}));
}

TEST(Deserializer, CollectorAddsTheElementPath) {
  auto de = Deserializer::new_from_reader(kSevenLines);
  de.attach_position_tracker(diagnostic::PositionTracker(std::string(kSevenLines)));
  de.attach_context_collector(diagnostic::ContextCollector(8));
  const std::string failure = failure_of(de);
  EXPECT_TRUE(failure.starts_with("mismatched tag (line 2, column 8)\nElement path: svg > g > rect\n\nContext:\n   3: "))
      << failure;
}

TEST(Deserializer, EstimateBeforeColumn51OnTheFirstRowLeavesTheTracker) {
  const std::string doc = "<a></b>";
  auto de = Deserializer::new_from_reader(doc);
  de.attach_position_tracker(diagnostic::PositionTracker(doc));
  // <a> moves the tracker to byte 3 (line 1, column 4); the failure at row 0, column 5 wraps.
  EXPECT_EQ(failure_of(de), "mismatched tag (line 0, column 5)\n\nContext:\n   1: <a></b>\n         ^");
  EXPECT_EQ(de.position_tracker()->position(), (diagnostic::XmlPosition{1, 4, 3}));
}

// The excerpt numbers each line as the line it is, wherever the tracker stands: on the first line
// of a longer document, and on the last line.
TEST(Deserializer, ExcerptNumbersTheLinesOnTheFirstAndTheLastLine) {
  const struct {
    std::string doc;
    std::string expected;
  } cases[] = {
      {"<a></b>\n<c/>\n<d/>",
       "mismatched tag (line 0, column 5)\n\nContext:\n   1: <a></b>\n         ^\n   2: <c/>\n   "
       "3: <d/>"},
      {"<a>\n<b/></c>",
       "mismatched tag (line 1, column 6)\n\nContext:\n   1: <a>\n   2: <b/></c>\n       ^"},
  };
  for (const auto& c : cases) {
    auto de = Deserializer::new_from_reader(c.doc);
    de.attach_position_tracker(diagnostic::PositionTracker(c.doc));
    EXPECT_EQ(failure_of(de), c.expected) << c.doc;
  }
}

TEST(Deserializer, TrackerAndCollectorFollowTheEvents) {
  const std::string doc = "<svg><g id=\"a\">hi</g></svg>";
  auto de = Deserializer::new_from_reader(doc);
  de.attach_position_tracker(diagnostic::PositionTracker(doc));
  de.attach_context_collector(diagnostic::ContextCollector(8));
  std::vector<diagnostic::XmlPosition> positions;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(de.next_event());
    positions.push_back(de.position_tracker()->position());
  }
  // Estimated: <svg> 5 bytes, <g id="a"> 10, "hi" 2.
  EXPECT_EQ(positions, (std::vector<diagnostic::XmlPosition>{{1, 6, 5}, {1, 16, 15}, {1, 18, 17}}));
  const auto& elements = de.context_collector()->elements();
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[1], (diagnostic::ElementInfo{"g", {{"id", "a"}}, {1, 16, 15}}));
  ASSERT_TRUE(de.next_event());  // </g>
  EXPECT_EQ(de.context_collector()->get_element_path_string(), "svg");
}

TEST(Deserializer, DebugRecordForEveryEventHandedOut) {
  {
    vel::log::Capture cap(vel::log::Level::Debug);
    auto de = Deserializer::new_from_reader("<svg><g/></svg>");
    ASSERT_TRUE(de.peek());
    EXPECT_TRUE(cap->events().empty()) << "peek hands nothing out";
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(de.next_event());
    const auto events = cap->events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].target, "velkor::de");
    EXPECT_EQ(events[0].level, vel::log::Level::Debug);
    EXPECT_EQ(events[0].message, "Fetched StartElement(svg), new depth 1");
    EXPECT_EQ(events[1].message, "Fetched StartElement(g), new depth 2");
  }
  vel::log::Capture info_only(vel::log::Level::Info);
  auto de = Deserializer::new_from_reader("<svg/>");
  ASSERT_TRUE(de.next_event());
  EXPECT_TRUE(info_only->events().empty());
}

TEST(Deserializer, OwnedTextWithPlainSettings) {
  Deserializer de(EventReader::over_text("<a> <!--c--> x </a>"));
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    auto e = de.next_event();
    ASSERT_TRUE(e);
    seen.push_back(debug_string(*e));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"StartElement(a)", "Characters(\"  x \")", "EndElement(a)",
                                            "EndDocument", "EndDocument"}));
}

}  // namespace
}  // namespace vel::xml::de
