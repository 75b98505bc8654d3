// The expat pull reader: events, settings, positions, namespaces and failures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "xml/de/event_reader.hpp"

namespace vel::xml::de {

void PrintTo(const TextPosition& p, std::ostream* os) { *os << p.row << ":" << p.column; }

namespace {

// The reader's next event moved into `e`; false on failure.
bool next(EventReader& r, XmlEvent& e) {
  XmlEvent* p = r.next();
  if (!p) return false;
  e = std::move(*p);
  return true;
}

// Every event up to the end of the document (or the failure) as debug text; a failure is the
// last entry, as "error: {message} @{row}:{column}".
std::vector<std::string> events(EventReader& r) {
  std::vector<std::string> out;
  for (XmlEvent e; out.size() < 10000;) {
    if (!next(r, e)) {
      const auto& err = r.error();
      out.push_back("error: " + err.message + " @" + std::to_string(err.position.row) + ":" +
                    std::to_string(err.position.column));
      break;
    }
    out.push_back(debug_string(e));
    if (std::holds_alternative<EndDocument>(e)) break;
  }
  return out;
}

std::vector<std::string> events(std::string_view doc, ReaderSettings s) {
  EventReader r(doc, s);
  return events(r);
}

constexpr std::string_view kDoc =
    "<?xml version=\"1.0\"?>\n"
    "<!-- head -->\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\">\n"
    "  <g id=\"a\"><!-- c --><title> Hi &amp; <![CDATA[<b>]]> there </title></g>\n"
    "  <rect/>\n"
    "</svg>\n";

TEST(EventReader, SettingsShapeTheEvents) {
  ReaderSettings with_comments;
  with_comments.ignore_comments = false;
  ReaderSettings ws_as_chars;
  ws_as_chars.whitespace_to_characters = true;
  ws_as_chars.cdata_to_characters = true;
  struct Case {
    const char* name;
    ReaderSettings settings;
    std::vector<std::string> expected;
  } cases[] = {
      {"deserializer", ReaderSettings::for_deserializer(),
       {"StartDocument(1.0, UTF-8)", "StartElement(svg [width=\"10\"])", "StartElement(g [id=\"a\"])",
        "StartElement(title)", "Characters(\"Hi & <b> there\")", "EndElement(title)", "EndElement(g)",
        "StartElement(rect)", "EndElement(rect)", "EndElement(svg)", "EndDocument"}},
      {"plain", ReaderSettings{},
       {"StartDocument(1.0, UTF-8)", "StartElement(svg [width=\"10\"])", "Whitespace(\"\\n  \")",
        "StartElement(g [id=\"a\"])", "StartElement(title)", "Characters(\" Hi & \")", "CData(\"<b>\")",
        "Characters(\" there \")", "EndElement(title)", "EndElement(g)", "Whitespace(\"\\n  \")",
        "StartElement(rect)", "EndElement(rect)", "Whitespace(\"\\n\")", "EndElement(svg)", "EndDocument"}},
      {"comments kept", with_comments,
       {"StartDocument(1.0, UTF-8)", "Comment(\" head \")", "StartElement(svg [width=\"10\"])",
        "Whitespace(\"\\n  \")", "StartElement(g [id=\"a\"])", "Comment(\" c \")", "StartElement(title)",
        "Characters(\" Hi & \")", "CData(\"<b>\")", "Characters(\" there \")", "EndElement(title)",
        "EndElement(g)", "Whitespace(\"\\n  \")", "StartElement(rect)", "EndElement(rect)",
        "Whitespace(\"\\n\")", "EndElement(svg)", "EndDocument"}},
      {"whitespace and CDATA as characters, untrimmed", ws_as_chars,
       {"StartDocument(1.0, UTF-8)", "StartElement(svg [width=\"10\"])", "Characters(\"\\n  \")",
        "StartElement(g [id=\"a\"])", "StartElement(title)", "Characters(\" Hi & <b> there \")",
        "EndElement(title)", "EndElement(g)", "Characters(\"\\n  \")", "StartElement(rect)",
        "EndElement(rect)", "Characters(\"\\n\")", "EndElement(svg)", "EndDocument"}},
  };
  for (const auto& c : cases) EXPECT_EQ(events(kDoc, c.settings), c.expected) << c.name;
}

TEST(EventReader, TextIsJoinedAcrossDroppedCommentsButNotAcrossInstructions) {
  EXPECT_EQ(events("<a>x<!--c-->y<?pi d?>z</a>", ReaderSettings::for_deserializer()),
            (std::vector<std::string>{"StartDocument(1.0, UTF-8)", "StartElement(a)", "Characters(\"xy\")",
                                      "ProcessingInstruction(pi \"d\")", "Characters(\"z\")", "EndElement(a)",
                                      "EndDocument"}));
}

TEST(EventReader, DeclarationAndInstructionsAreEvents) {
  EXPECT_EQ(events("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?><?go?><a>\xE9</a>",
                   ReaderSettings::for_deserializer()),
            (std::vector<std::string>{"StartDocument(1.0, ISO-8859-1, standalone)", "ProcessingInstruction(go)",
                                      "StartElement(a)", "Characters(\"\xC3\xA9\")", "EndElement(a)",
                                      "EndDocument"}));
}

TEST(EventReader, DeclarationVersionsOfXml10And11AreRead) {
  for (const char* v : {"1.0", "1.1", "1.10", "1.0123456789"}) {
    const std::string doc = std::string("<?xml version='") + v + "'?><a/>";
    EXPECT_EQ(events(doc, ReaderSettings::for_deserializer()).front(), std::string("StartDocument(") + v + ", UTF-8)")
        << doc;
  }
}

TEST(EventReader, NamesCarryNamespaceAndPrefix) {
  EventReader r(
      "<s:svg xmlns:s=\"urn:s\" xmlns:x=\"urn:x\" x:href=\"#a\" plain=\"1\"><s:g xmlns=\"urn:d\"><d/></s:g></s:svg>",
      ReaderSettings::for_deserializer());
  XmlEvent e;
  ASSERT_TRUE(next(r, e));  // start of document
  ASSERT_TRUE(next(r, e));
  const auto& svg = std::get<StartElement>(e);
  EXPECT_EQ(svg.name, QName("svg", "urn:s", "s"));
  EXPECT_EQ(svg.name.written(), "s:svg");
  ASSERT_EQ(svg.attributes.size(), 2u);
  EXPECT_EQ(svg.attributes[0].name, QName("href", "urn:x", "x"));
  EXPECT_EQ(svg.attributes[1].name, QName("plain"));
  EXPECT_EQ(*svg.namespaces, (NamespaceBindings{{"s", "urn:s"}, {"x", "urn:x"}}));
  EXPECT_EQ(debug_string(e), "StartElement(s:svg [x:href=\"#a\", plain=\"1\"])");

  ASSERT_TRUE(next(r, e));
  EXPECT_EQ(std::get<StartElement>(e).namespaces->size(), 3u);
  ASSERT_TRUE(next(r, e));
  const auto& d = std::get<StartElement>(e);
  EXPECT_EQ(d.name, QName("d", "urn:d", std::nullopt));
  EXPECT_NE(d.name, QName("d")) << "a namespace present on one side only makes names differ";
  ASSERT_TRUE(next(r, e));
  ASSERT_TRUE(next(r, e));
  EXPECT_EQ(std::get<EndElement>(e).name, QName("g", "urn:s", "s"));
}

// Attribute lists given back are reused by later start elements: nothing of an earlier element's
// attributes (namespace, prefix, value, count) may show through, across batches too.
TEST(EventReader, RecycledAttributeListsCarryNothingOver) {
  std::string doc = "<r xmlns:x=\"urn:x\">";
  for (int i = 0; i < 600; ++i) {
    doc += i % 2 ? "<e a=\"1\"/>" : "<e x:long=\"a value longer than any short text\" x:b=\"2\" c=\"3\"/>";
  }
  doc += "</r>";
  EventReader r(doc, ReaderSettings::for_deserializer());
  std::size_t checked = 0;
  for (XmlEvent* e = r.next(); e && !std::holds_alternative<EndDocument>(*e); e = r.next()) {
    auto* s = std::get_if<StartElement>(e);
    if (!s || s->name.local_name != "e") continue;
    if (checked++ % 2) {
      ASSERT_EQ(s->attributes, (std::vector<Attribute>{Attribute(QName("a"), "1")})) << checked;
    } else {
      ASSERT_EQ(s->attributes, (std::vector<Attribute>{
                                   Attribute(QName("long", "urn:x", "x"), "a value longer than any short text"),
                                   Attribute(QName("b", "urn:x", "x"), "2"), Attribute(QName("c"), "3")}))
          << checked;
    }
    r.recycle(std::move(s->attributes));
  }
  EXPECT_EQ(checked, 600u);
  EXPECT_TRUE(r.error().message.empty()) << r.error().message;
}

TEST(EventReader, PositionIsThatOfTheLastEventHandedOut) {
  EventReader r("<a>\n  <b x=\"1\">text</b>\n</a>", ReaderSettings::for_deserializer());
  const std::vector<TextPosition> expected = {{0, 0}, {0, 0}, {1, 2}, {1, 11}, {1, 15}, {2, 0}, {2, 4}};
  EXPECT_EQ(r.position(), (TextPosition{0, 0}));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    XmlEvent e;
    ASSERT_TRUE(next(r, e));
    EXPECT_EQ(r.position(), expected[i]) << "event " << i << ": " << debug_string(e);
  }
}

TEST(EventReader, FailuresCarryTheReaderPosition) {
  struct Case {
    std::string doc;
    std::string last;
  } cases[] = {
      {"", "error: Unexpected EOF @0:0"},
      {"<a><b>", "error: Unexpected EOF @0:6"},
      {"<a><b", "error: Unexpected EOF @0:3"},
      {"<a><![CDATA[x", "error: Unexpected EOF @0:13"},
      {"<a>\xC3", "error: Unexpected EOF @0:3"},
      {"<a>\n</b>", "error: mismatched tag @1:2"},
      {"<a>&nope;</a>", "error: undefined entity @0:3"},
      {"<a x='1' x='2'/>", "error: duplicate attribute @0:9"},
      {"<a>\xFF</a>", "error: not well-formed (invalid token) @0:3"},
      {"<a/><b/>", "error: junk after document element @0:4"},
      {"<p:a/>", "error: unbound prefix @0:0"},
      // A declaration's version is "1." and digits; another fails at the value, as a bad value
      // of its other pseudo-attributes does.
      {"<?xml version=\"1\"?><a/>", "error: XML declaration not well-formed @0:15"},
      {"<?xml version=\"2.0\"?><a/>", "error: XML declaration not well-formed @0:15"},
      {"<?xml version='abc'?><a/>", "error: XML declaration not well-formed @0:15"},
      {"<?xml version=\"\"?><a/>", "error: XML declaration not well-formed @0:15"},
      {"<?xml version=\"1.\"?><a/>", "error: XML declaration not well-formed @0:15"},
      {"<?xml version=\"1.0a\" encoding=\"UTF-8\"?><a/>", "error: XML declaration not well-formed @0:15"},
      {"<?xml\r\n version = \"1.0x\"?>\n<a/>", "error: XML declaration not well-formed @1:12"},
      {"\xEF\xBB\xBF<?xml version=\"1\"?><a/>", "error: XML declaration not well-formed @0:16"},
      {std::string("\xFF\xFE<\0?\0x\0m\0l\0 \0v\0e\0r\0s\0i\0o\0n\0=\0'\0" "1\0'\0?\0>\0<\0a\0/\0>\0", 48),
       "error: XML declaration not well-formed @0:16"},
      {"<?xml version=\"1.0\" standalone=\"maybe\"?><a/>", "error: XML declaration not well-formed @0:32"},
  };
  for (const auto& c : cases) {
    auto ev = events(c.doc, ReaderSettings::for_deserializer());
    EXPECT_EQ(ev.back(), c.last) << c.doc;
  }
}

TEST(EventReader, FailureIsStickyAndEndOfDocumentRepeats) {
  EventReader bad("<a>", ReaderSettings::for_deserializer());
  XmlEvent e;
  ASSERT_TRUE(next(bad, e));
  ASSERT_TRUE(next(bad, e));
  EXPECT_FALSE(next(bad, e));
  EXPECT_FALSE(next(bad, e));
  EXPECT_EQ(bad.error().message, "Unexpected EOF");

  EventReader good("<a/>", ReaderSettings::for_deserializer());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(next(good, e));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(next(good, e));
    EXPECT_TRUE(std::holds_alternative<EndDocument>(e));
  }
}

TEST(EventReader, OwnedTextSurvivesAMove) {
  EventReader r = EventReader::over_text(std::string("<short>x</short>"));
  EventReader moved = std::move(r);
  auto ev = events(moved);
  EXPECT_EQ(ev, (std::vector<std::string>{"StartDocument(1.0, UTF-8)", "StartElement(short)", "Characters(\"x\")",
                                          "EndElement(short)", "EndDocument"}));
}

TEST(EventReader, LongDocumentsAreReadAcrossChunksAndBatches) {
  // Far more than one chunk of input and one batch of events.
  std::string doc = "<r>";
  for (int i = 0; i < 20000; ++i) doc += "<i n=\"" + std::to_string(i) + "\">t" + std::to_string(i) + "</i>\n";
  doc += "</r>";
  EventReader r(doc, ReaderSettings::for_deserializer());
  XmlEvent e;
  std::size_t starts = 0, texts = 0;
  std::string last_text;
  while (next(r, e) && !std::holds_alternative<EndDocument>(e)) {
    starts += std::holds_alternative<StartElement>(e);
    if (auto* c = std::get_if<Characters>(&e)) {
      ++texts;
      last_text = c->text;
    }
  }
  EXPECT_TRUE(std::holds_alternative<EndDocument>(e));
  EXPECT_EQ(starts, 20001u);
  EXPECT_EQ(texts, 20000u);
  EXPECT_EQ(last_text, "t19999");
  EXPECT_EQ(r.position(), (TextPosition{20000, 4}));
}

TEST(EventReader, ElementsFromNestedEntitiesAreAllReadWhereverABatchEnds) {
  // An entity that references another, expanded in a small document, in one large enough to be
  // read in batches, and into more elements than a small document's batch: a batch that ended
  // inside the expansion lost the elements after the inner reference.
  struct Case {
    std::size_t padding;  // bytes of a comment before the root
    int inner, outer;     // elements of the inner entity, its references in the outer one
  };
  for (const Case c : {Case{0, 10, 10}, Case{300000, 10, 10}, Case{0, 100, 50}, Case{300000, 100, 50}}) {
    std::string doc = "<!DOCTYPE r [<!ENTITY a \"";
    for (int i = 0; i < c.inner; ++i) doc += "<b/>";
    doc += "\"><!ENTITY c \"";
    for (int i = 0; i < c.outer; ++i) doc += "&a;";
    doc += "\">]>\n<!--" + std::string(c.padding, 'x') + "-->\n<r>&c;<e/></r>";
    EventReader r(doc, ReaderSettings::for_deserializer());
    XmlEvent e;
    std::size_t starts = 0;
    while (next(r, e) && !std::holds_alternative<EndDocument>(e)) starts += std::holds_alternative<StartElement>(e);
    EXPECT_TRUE(std::holds_alternative<EndDocument>(e)) << c.padding << " " << c.inner << " " << r.error().message;
    EXPECT_EQ(starts, static_cast<std::size_t>(c.inner * c.outer + 2)) << c.padding << " " << c.inner;
  }
}

// A document whose root holds the elements of a chain of `levels` entities, each an element and a
// reference to the next, so that expat recurses once a level; a comment of `padding` bytes
// before the root.
std::string entity_chain(int levels, std::size_t padding) {
  std::string doc = "<!DOCTYPE r [\n";
  for (int i = 1; i <= levels; ++i) {
    doc += "<!ENTITY e" + std::to_string(i) + " \"<b/>";
    if (i < levels) doc += "&e" + std::to_string(i + 1) + ";";
    doc += "\">\n";
  }
  return doc + "]>\n<!--" + std::string(padding, 'x') + "-->\n<r>&e1;<e/></r>\n";
}

// Every event from `r`'s next one on as debug text, and the failure or "end" last.
std::vector<std::string> rest_of(EventReader& r) {
  std::vector<std::string> out;
  for (;;) {
    XmlEvent* e = r.next();
    if (!e) {
      out.push_back("error: " + r.error().message);
      return out;
    }
    out.push_back(debug_string(*e));
    if (std::holds_alternative<EndDocument>(*e)) {
      out.push_back("end " + std::to_string(r.position().row) + ":" + std::to_string(r.position().column));
      return out;
    }
  }
}

std::vector<std::string> rest_of_doc(const std::string& doc) {
  EventReader r(doc, ReaderSettings::for_deserializer());
  return rest_of(r);
}

TEST(EventReader, DeeplyChainedEntitiesAreReadWhole) {
  // 5,000 levels of expansion, in a document read in one batch and in one read in many: a
  // batch ends deep inside the expansion.
  for (const std::size_t padding : {std::size_t{0}, std::size_t{300000}}) {
    const std::string doc = entity_chain(5000, padding);
    EventReader r(doc, ReaderSettings::for_deserializer());
    const std::vector<std::string> ev = rest_of(r);
    ASSERT_EQ(ev.size(), 10007u) << padding << " " << ev.back();
    EXPECT_EQ(ev[1], "StartElement(r)");
    EXPECT_EQ(ev[2], "StartElement(b)");
    EXPECT_EQ(ev[10001], "EndElement(b)");
    EXPECT_EQ(ev[10002], "StartElement(e)");
    EXPECT_EQ(ev.back(), "end 5004:0") << padding;
  }
}

TEST(EventReader, EntitiesNestedTooDeeplyAreRefusedAtTheEndOfTheDtd) {
  // Expat expands nested entities by recursion: past a few tens of thousands of levels the
  // parse's stack overflows.  10,000 levels read; one more, or far more, is refused before any
  // expansion, in element content and in attribute values alike.
  const auto refused = [](const std::string& doc) {
    EventReader r(doc, ReaderSettings::for_deserializer());
    const std::vector<std::string> ev = rest_of(r);
    return ev.back() == "error: entity nesting depth limit exceeded" &&
           r.error().kind == ReaderError::Kind::Limit;
  };
  EXPECT_EQ(rest_of_doc(entity_chain(10000, 0)).back(), "end 10004:0");
  EXPECT_TRUE(refused(entity_chain(10001, 0)));
  EXPECT_TRUE(refused(entity_chain(100000, 0)));
  std::string in_attribute = "<!DOCTYPE r [\n";
  for (int i = 1; i <= 60000; ++i)
    in_attribute += "<!ENTITY a" + std::to_string(i) + " \"x" + (i < 60000 ? "&a" + std::to_string(i + 1) + ";" : "") + "\">\n";
  EXPECT_TRUE(refused(in_attribute + "]>\n<r v=\"&a1;\"/>"));
  // The DTD is judged whole: a chain that no reference uses is refused too.
  EXPECT_TRUE(refused(in_attribute + "]>\n<r/>"));
}

TEST(EventReader, EntityNestingCountsChainsNotReferences) {
  // Many references to the same shallow entities, character references, an unused cycle and a
  // reference to an undeclared name add no depth; the first declaration of a name binds.
  std::string doc = "<!DOCTYPE r [\n<!ENTITY leaf \"&#65;&#x42;t\">\n";
  doc += "<!ENTITY wide \"";
  for (int i = 0; i < 20000; ++i) doc += "&leaf;";
  doc += "\">\n<!ENTITY c1 \"&c2;\">\n<!ENTITY c2 \"&c1;\">\n";
  doc += "<!ENTITY odd \"&nowhere;\">\n<!ENTITY leaf \"&c1;\">\n]>\n<r>&wide;</r>\n";
  const std::vector<std::string> ev = rest_of_doc(doc);
  EXPECT_EQ(ev.back(), "end 9:0");
  EXPECT_EQ(ev[2].substr(0, 20), "Characters(\"ABtABtAB");
}

TEST(EventReader, AReaderDroppedMidDocumentLeavesTheNextOneWhole) {
  // Dropped while expat is inside the document, inside an element's start, inside a deep entity
  // expansion: everything the parse held is freed (the sanitizer build checks for leaks), and
  // the thread's next reader, on the stack the dropped one left, reads as a first one does.
  std::string big = "<r>";
  for (int i = 0; i < 20000; ++i) big += "<i n=\"" + std::to_string(i) + "\">t</i>";
  big += "</r>";
  const std::string chain = entity_chain(3000, 300000);
  struct Case {
    const std::string* doc;
    std::size_t read;  // events read before the reader is dropped
  };
  for (const Case c : {Case{&big, 1}, Case{&big, 100}, Case{&big, 30001}, Case{&chain, 2500}, Case{&chain, 0}}) {
    std::vector<std::string> first;
    {
      EventReader whole(*c.doc, ReaderSettings::for_deserializer());
      first = rest_of(whole);
    }
    {
      EventReader dropped(*c.doc, ReaderSettings::for_deserializer());
      for (std::size_t i = 0; i < c.read; ++i) ASSERT_NE(dropped.next(), nullptr);
    }
    EventReader again(*c.doc, ReaderSettings::for_deserializer());
    EXPECT_EQ(rest_of(again), first) << c.read;
  }
}

TEST(EventReader, AReaderMovedToAnotherThreadReadsOn) {
  std::string doc = "<!DOCTYPE r [<!ENTITY a \"<b>x</b><b>y</b>\">]>\n<!--" + std::string(300000, 'p') + "-->\n<r>";
  for (int i = 0; i < 5000; ++i) doc += "<i n=\"" + std::to_string(i) + "\">&a;</i>\n";
  doc += "</r>";
  EventReader one(doc, ReaderSettings::for_deserializer());
  const std::vector<std::string> expected = rest_of(one);

  // Started here, read on and dropped on another thread.
  std::vector<std::string> got;
  auto r = std::make_unique<EventReader>(doc, ReaderSettings::for_deserializer());
  for (int i = 0; i < 1000; ++i) got.push_back(debug_string(*r->next()));
  std::thread([&] {
    for (int i = 0; i < 1000; ++i) got.push_back(debug_string(*r->next()));
    std::thread([&] {
      const std::vector<std::string> rest = rest_of(*r);
      got.insert(got.end(), rest.begin(), rest.end());
      r.reset();
    }).join();
  }).join();
  EXPECT_EQ(got, expected);

  // Started on a thread that has ended since, and read on here.
  got.clear();
  std::thread([&] {
    r = std::make_unique<EventReader>(doc, ReaderSettings::for_deserializer());
    for (int i = 0; i < 1000; ++i) got.push_back(debug_string(*r->next()));
  }).join();
  const std::vector<std::string> rest = rest_of(*r);
  got.insert(got.end(), rest.begin(), rest.end());
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace vel::xml::de
