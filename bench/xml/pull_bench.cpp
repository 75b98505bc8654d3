// Pulling every event of a large SVG drawing (about 32 MB) through the deserializer, against a
// plain expat push parse of the same bytes whose handlers only count events.  The push parses use
// the namespace-aware parser with triplets, as the deserializer does, and once the plain parser.
// The figure that counts is the pull time over BM_ExpatPushCountNamespaces.
//
//   build/bench/xml_pull_bench
#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <string>

#include "xml/de/deserializer.hpp"

namespace {

const std::string& drawing() {
  static const std::string doc = [] {
    std::string d =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "width=\"1920\" height=\"1080\" viewBox=\"0 0 1920 1080\">\n"
        "  <defs><symbol id=\"pump\"><circle cx=\"5\" cy=\"5\" r=\"4\"/></symbol></defs>\n";
    for (int i = 0; d.size() < (std::size_t{32} << 20); ++i) {
      const std::string n = std::to_string(i);
      d += "  <!-- station " + n + " -->\n";
      d += "  <g id=\"station-" + n + "\" transform=\"translate(" + n + ",12.5)\" class=\"station\">\n";
      d += "    <title>Station " + n + " &amp; feeder</title>\n";
      d += "    <rect x=\"" + n + "\" y=\"20\" width=\"120\" height=\"40\" rx=\"4\" fill=\"#2a6f97\" "
           "stroke=\"#013a63\" stroke-width=\"1.5\"/>\n";
      d += "    <path d=\"M 0 0 L 40 0 C 50 10, 60 10, 70 0 L 110 0 Z\" fill=\"none\" stroke=\"#468faf\"/>\n";
      d += "    <text x=\"10\" y=\"35\" font-family=\"sans-serif\" font-size=\"12\">Tank " + n + " level</text>\n";
      d += "    <use xlink:href=\"#pump\" x=\"100\" y=\"30\"/>\n";
      d += "    <desc><![CDATA[flow < 5 m3/h]]></desc>\n";
      d += "  </g>\n";
    }
    return d + "</svg>\n";
  }();
  return doc;
}

void BM_DeserializerPullAllEvents(benchmark::State& state) {
  const std::string& doc = drawing();
  std::size_t events = 0;
  for (auto _ : state) {
    auto de = vel::xml::de::Deserializer::new_from_reader(doc);
    events = 0;
    for (;;) {
      auto e = de.next_event();
      if (!e) {
        state.SkipWithError(e.error().text().c_str());
        return;
      }
      ++events;
      if (std::holds_alternative<vel::xml::de::EndDocument>(*e)) break;
    }
    benchmark::DoNotOptimize(events);
  }
  state.counters["events"] = static_cast<double>(events);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_DeserializerPullAllEvents)->Unit(benchmark::kMillisecond);

void XMLCALL count_start(void* n, const XML_Char*, const XML_Char**) { ++*static_cast<std::size_t*>(n); }
void XMLCALL count_end(void* n, const XML_Char*) { ++*static_cast<std::size_t*>(n); }
void XMLCALL count_text(void* n, const XML_Char*, int) { ++*static_cast<std::size_t*>(n); }

// A push parse of the whole drawing, in one call or, as a streaming reader feeds expat, in blocks
// of 64 KiB.  Expat keeps line and column up to date at the end of every call that does not
// finish the document, which the one-call parse never pays; nor does the deserializer's reader,
// which parses in one call on a stack of its own.
void expat_push(benchmark::State& state, bool namespaces, std::size_t block = 0) {
  const std::string& doc = drawing();
  std::size_t events = 0;
  for (auto _ : state) {
    events = 0;
    XML_Parser p = namespaces ? XML_ParserCreateNS(nullptr, '\x1f') : XML_ParserCreate(nullptr);
    if (namespaces) XML_SetReturnNSTriplet(p, XML_TRUE);
    XML_SetUserData(p, &events);
    XML_SetElementHandler(p, count_start, count_end);
    XML_SetCharacterDataHandler(p, count_text);
    const std::size_t step = block ? block : doc.size();
    for (std::size_t at = 0; at < doc.size(); at += step) {
      const std::size_t n = std::min(step, doc.size() - at);
      if (XML_Parse(p, doc.data() + at, static_cast<int>(n), at + n == doc.size()) != XML_STATUS_OK) {
        state.SkipWithError(XML_ErrorString(XML_GetErrorCode(p)));
        break;
      }
    }
    XML_ParserFree(p);
    benchmark::DoNotOptimize(events);
  }
  state.counters["events"] = static_cast<double>(events);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

void BM_ExpatPushCountNamespaces(benchmark::State& state) { expat_push(state, true); }
BENCHMARK(BM_ExpatPushCountNamespaces)->Unit(benchmark::kMillisecond);

void BM_ExpatPushCountNamespacesInBlocks(benchmark::State& state) { expat_push(state, true, 64 * 1024); }
BENCHMARK(BM_ExpatPushCountNamespacesInBlocks)->Unit(benchmark::kMillisecond);

void BM_ExpatPushCountPlain(benchmark::State& state) { expat_push(state, false); }
BENCHMARK(BM_ExpatPushCountPlain)->Unit(benchmark::kMillisecond);

}  // namespace
