// Reading real drawings from XML into SvgType (from_reader<SvgType>), against, in the same run and
// on the same bytes, two parsers that build nothing:
//   expat    expat with namespace processing (as the deserializer sets it up) and start, end and
//            text handlers that count elements, attributes and text bytes: the floor under any
//            reader built on expat;
//   libxml2  libxml2's SAX2 parser with the same three handlers (entities replaced, as expat does).
//
// The sets, each file read from memory by itself, as velmaris-read reads a drawing:
//   tango         every icon of Debian's tango-icon-theme (/usr/share/icons/Tango, 846 files);
//   tango-20      the 20 largest of them;
//   inkscape-20   the 20 largest drawings of Debian's inkscape and inkscape-tutorials packages,
//                 as the SVG corpus tests unpack them into the build tree
//                 (tests/svg_corpus/fetch_inkscape.sh); a translated copy NAME.LANG.svg of a
//                 drawing is left out.  Skipped, with a line saying so, when not unpacked.
// A file that one side does not read is left out of its set on every side, with a line saying so;
// expat and libxml2 must count the same elements in each set, or the bench stops.
//
// Rounds are interleaved: each round times every set on ours, then expat, then libxml2 (a set is
// read as often as it takes to pass 16 MB, and its time given per reading of the set).  The table
// of each round is printed as it ends; then the medians and the ratios of ours to each peer.
// Run it on one idle core:
//
//   taskset -c 14 build/bench/svg_xml_read_bench [--rounds N] [--inkscape DIR]
#include <expat.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "types/svg/svg_type.hpp"
#include "xml/de/deserializer.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTango = "/usr/share/icons/Tango";
constexpr std::size_t kLargest = 20;
constexpr std::size_t kMinBytes = std::size_t{16} << 20;

struct Set {
  std::string name;
  std::vector<std::string> docs;
  std::size_t bytes = 0;
  std::size_t reps = 1;
};

struct Counts {
  std::size_t elements = 0;
  std::size_t attributes = 0;
  std::size_t text = 0;
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every `.svg` file under `root`, with its size.
std::vector<std::pair<std::uintmax_t, fs::path>> svg_files(const fs::path& root) {
  std::vector<std::pair<std::uintmax_t, fs::path>> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".svg") files.emplace_back(it->file_size(), it->path());
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  return files;
}

// ---- the three sides ---------------------------------------------------------------------------

bool ours(std::string_view doc) {
  auto r = vel::xml::de::from_reader<vel::types::svg::SvgType>(doc);
  return static_cast<bool>(r);
}

void XMLCALL expat_start(void* user, const XML_Char*, const XML_Char** atts) {
  auto& c = *static_cast<Counts*>(user);
  ++c.elements;
  for (std::size_t i = 0; atts[i]; i += 2) ++c.attributes;
}
void XMLCALL expat_end(void*, const XML_Char*) {}
void XMLCALL expat_text(void* user, const XML_Char*, int len) { static_cast<Counts*>(user)->text += len; }

bool expat(std::string_view doc, Counts& c) {
  XML_Parser p = XML_ParserCreateNS(nullptr, '\x1f');
  XML_SetReturnNSTriplet(p, XML_TRUE);
  XML_SetUserData(p, &c);
  XML_SetElementHandler(p, expat_start, expat_end);
  XML_SetCharacterDataHandler(p, expat_text);
  const bool ok = XML_Parse(p, doc.data(), static_cast<int>(doc.size()), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(p);
  return ok;
}

void libxml2_start(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int attributes,
                   int, const xmlChar**) {
  auto& c = *static_cast<Counts*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
  ++c.elements;
  c.attributes += static_cast<std::size_t>(attributes);
}
void libxml2_end(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void libxml2_text(void* ctx, const xmlChar*, int len) {
  static_cast<Counts*>(static_cast<xmlParserCtxtPtr>(ctx)->_private)->text += static_cast<std::size_t>(len);
}

// SAX2's own handlers for the rest (the document's declarations and entities, which a document
// that uses entities needs), ours for elements and text; no tree is built.
const xmlSAXHandler& libxml2_handler() {
  static const xmlSAXHandler h = [] {
    xmlSAXHandler s;
    std::memset(&s, 0, sizeof s);
    xmlSAXVersion(&s, 2);
    s.startElementNs = libxml2_start;
    s.endElementNs = libxml2_end;
    s.characters = libxml2_text;
    s.cdataBlock = libxml2_text;
    s.ignorableWhitespace = libxml2_text;
    s.comment = nullptr;
    s.processingInstruction = nullptr;
    return s;
  }();
  return h;
}

bool libxml2(std::string_view doc, Counts& c) {
  xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(doc.data(), static_cast<int>(doc.size()));
  if (!ctxt) return false;
  xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  std::memcpy(ctxt->sax, &libxml2_handler(), sizeof(xmlSAXHandler));
  ctxt->_private = &c;
  // The handlers get the context, not a user pointer of their own.
  ctxt->userData = ctxt;
  xmlParseDocument(ctxt);
  const bool ok = ctxt->wellFormed != 0;
  if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
  ctxt->myDoc = nullptr;
  xmlFreeParserCtxt(ctxt);
  return ok;
}

// ---- the sets ------------------------------------------------------------------------------------

// The set of `files`, those that one side refuses left out (said on standard error).
Set make_set(std::string name, const std::vector<fs::path>& files) {
  Set s{std::move(name), {}, 0, 1};
  for (const fs::path& f : files) {
    std::string doc = read_file(f);
    Counts a, b;
    const bool o = ours(doc), e = expat(doc, a), l = libxml2(doc, b);
    if (!o || !e || !l) {
      std::fprintf(stderr, "%s: %s left out (%s%s%s refuse it)\n", s.name.c_str(), f.c_str(), o ? "" : "ours ",
                   e ? "" : "expat ", l ? "" : "libxml2 ");
      continue;
    }
    s.bytes += doc.size();
    s.docs.push_back(std::move(doc));
  }
  s.reps = s.bytes ? std::max<std::size_t>(1, (kMinBytes + s.bytes - 1) / s.bytes) : 1;
  return s;
}

std::vector<fs::path> largest(const std::vector<std::pair<std::uintmax_t, fs::path>>& files, bool drop_translations) {
  std::vector<fs::path> out;
  for (const auto& [size, path] : files) {
    // NAME.LANG.svg: a translation of NAME.svg.
    if (drop_translations && path.stem().has_extension()) continue;
    out.push_back(path);
    if (out.size() == kLargest) break;
  }
  return out;
}

// Milliseconds per reading of the set.
double time_ms(const Set& s, const std::function<bool(std::string_view)>& read) {
  const auto t0 = std::chrono::steady_clock::now();
  for (std::size_t r = 0; r < s.reps; ++r) {
    for (const std::string& d : s.docs) {
      if (!read(d)) {
        std::fprintf(stderr, "%s: a file read before failed now\n", s.name.c_str());
        std::exit(1);
      }
    }
  }
  const std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - t0;
  return d.count() / static_cast<double>(s.reps);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  std::string inkscape = VEL_INKSCAPE_CORPUS;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--inkscape" && i + 1 < argc) {
      inkscape = argv[++i];
    } else {
      std::fputs("usage: svg_xml_read_bench [--rounds N] [--inkscape DIR]\n", stderr);
      return 2;
    }
  }
  xmlInitParser();

  std::vector<Set> sets;
  const auto tango = svg_files(kTango);
  if (tango.empty()) {
    std::fprintf(stderr, "no drawings under %s: tango-icon-theme is not installed\n", kTango);
    return 1;
  }
  std::vector<fs::path> all;
  for (const auto& f : tango) all.push_back(f.second);
  std::sort(all.begin(), all.end());
  sets.push_back(make_set("tango", all));
  sets.push_back(make_set("tango-20", largest(tango, false)));
  const auto ink = svg_files(inkscape);
  if (ink.empty()) {
    std::fprintf(stderr, "inkscape-20 skipped: no drawings under %s (build svg_corpus_tests, or run "
                 "tests/svg_corpus/fetch_inkscape.sh BUILD/inkscape_corpus)\n", inkscape.c_str());
  } else {
    sets.push_back(make_set("inkscape-20", largest(ink, true)));
  }

  // Both peers must have seen the same documents.
  for (const Set& s : sets) {
    Counts a, b;
    for (const std::string& d : s.docs) {
      expat(d, a);
      libxml2(d, b);
    }
    if (a.elements != b.elements || a.attributes != b.attributes) {
      std::fprintf(stderr, "%s: expat counts %zu elements and %zu attributes, libxml2 %zu and %zu\n", s.name.c_str(),
                   a.elements, a.attributes, b.elements, b.attributes);
      return 1;
    }
    std::printf("%-12s %4zu files %7.2f MB, %zu elements, %zu attributes, read %zu times a round\n", s.name.c_str(),
                s.docs.size(), static_cast<double>(s.bytes) / 1e6, a.elements, a.attributes, s.reps);
  }

  const std::function<bool(std::string_view)> sides[] = {
      ours,
      [](std::string_view d) {
        Counts c;
        return expat(d, c);
      },
      [](std::string_view d) {
        Counts c;
        return libxml2(d, c);
      },
  };
  constexpr std::size_t kSides = std::size(sides);
  // times[set][side][round]
  std::vector<std::vector<std::vector<double>>> times(sets.size(), std::vector<std::vector<double>>(kSides));
  std::printf("\n%-12s %6s %10s %10s %11s\n", "set", "round", "ours ms", "expat ms", "libxml2 ms");
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t s = 0; s < sets.size(); ++s) {
      for (std::size_t k = 0; k < kSides; ++k) times[s][k].push_back(time_ms(sets[s], sides[k]));
      std::printf("%-12s %6d %10.2f %10.2f %11.2f\n", sets[s].name.c_str(), r + 1, times[s][0].back(),
                  times[s][1].back(), times[s][2].back());
    }
    std::fflush(stdout);
  }

  std::printf("\nmedian of %d rounds\n%-12s %10s %10s %11s %11s %13s\n", rounds, "set", "ours ms", "expat ms",
              "libxml2 ms", "ours/expat", "ours/libxml2");
  for (std::size_t s = 0; s < sets.size(); ++s) {
    const double o = median(times[s][0]), e = median(times[s][1]), l = median(times[s][2]);
    std::printf("%-12s %10.2f %10.2f %11.2f %10.2fx %12.2fx\n", sets[s].name.c_str(), o, e, l, o / e, o / l);
  }
  xmlCleanupParser();
  return 0;
}
