// Prints, for each file named (or listed, one a line, in a file named with a leading '@'), the
// events, positions and failure of the pull reader over the file and over broken and re-encoded
// forms of it: one line per form, with a digest of every event's kind, content (names with their
// namespaces, attributes, texts), row and column.  Two builds of the reader give the same lines
// when they report the same events at the same positions, so comparing their output checks a
// change to the reader on many real files.
//
//   position_dump [-v] FILE|@LIST...    (-v: every event on its own line)
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/de/deserializer.hpp"
#include "xml/de/event_reader.hpp"

namespace {

using vel::xml::de::EventReader;
using vel::xml::de::ReaderSettings;

bool verbose = false;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string replaced(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  for (std::size_t i = 0;;) {
    const std::size_t j = s.find(from, i);
    if (j == std::string_view::npos) return out.append(s.substr(i));
    out.append(s.substr(i, j - i)).append(to);
    i = j + from.size();
  }
}

std::string inserted(std::string s, std::size_t at, std::string_view what) {
  return s.insert(std::min(at, s.size()), what);
}

// The UTF-16 form of UTF-8 text, with its byte order mark; empty when the text is no UTF-8.
std::string utf16(std::string_view s, bool little) {
  std::string out(little ? "\xFF\xFE" : "\xFE\xFF");
  const auto unit = [&](unsigned u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += little ? lo : hi;
    out += little ? hi : lo;
  };
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return {};
    unsigned cp = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return {};
      cp = cp << 6 | (t & 0x3F);
    }
    i += n;
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

// The forms read of one file: its own bytes, other line ends, other encodings, and breaks.
std::vector<std::pair<std::string, std::string>> forms(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> f;
  const std::size_t n = text.size();
  const std::string crlf = replaced(text, "\n", "\r\n");
  const std::string cr = replaced(text, "\n", "\r");
  // Characters of two and three bytes in names, values and text (after the declaration, which
  // stays ASCII), and of four bytes (a UTF-16 surrogate pair) in text inside the root element.
  const std::size_t body = text.starts_with("<?xml") ? text.find('>') + 1 : 0;
  std::string wide = text.substr(0, body) + replaced(replaced(text.substr(body), "e", "\xC3\xA9"), "o", "\xE1\xBB\x8D");
  std::size_t root = 0;
  while ((root = wide.find('<', root)) != std::string::npos && root + 1 < wide.size() && !std::isalpha(static_cast<unsigned char>(wide[root + 1]))) ++root;
  const std::size_t inside = root == std::string::npos ? std::string::npos : wide.find('>', root);
  const std::size_t last = wide.rfind('<');
  if (inside != std::string::npos && last != std::string::npos && inside < last)
    wide = wide.substr(0, inside) + replaced(wide.substr(inside, last - inside), ">\n", ">\xF0\x9F\x98\x80\n") + wide.substr(last);
  const std::string no_encoding = replaced(replaced(text, "encoding=\"UTF-8\"", ""), "encoding=\"utf-8\"", "");
  f.emplace_back("as-is", text);
  f.emplace_back("crlf", crlf);
  f.emplace_back("cr", cr);
  f.emplace_back("wide", wide);
  f.emplace_back("bom", "\xEF\xBB\xBF" + text);
  f.emplace_back("latin1", replaced(text, "encoding=\"UTF-8\"", "encoding=\"iso-8859-1\""));
  f.emplace_back("version", replaced(text, "version=\"1.0\"", "version=\"2.0\""));
  f.emplace_back("utf16le", utf16(no_encoding, true));
  f.emplace_back("utf16be", utf16(no_encoding, false));
  const std::string wide16 = utf16(replaced(replaced(wide, "encoding=\"UTF-8\"", ""), "encoding=\"utf-8\"", ""), false);
  f.emplace_back("wide-utf16be", wide16);
  if (!wide16.empty()) f.emplace_back("wide-utf16be-ctl", inserted(wide16, (wide16.size() * 2 / 3) & ~std::size_t{1}, std::string("\0\x01", 2)));
  for (const std::size_t k : {1, 2, 3, 5, 7}) {
    const std::size_t at = n * k / 8;
    f.emplace_back("cut" + std::to_string(k), text.substr(0, at));
    f.emplace_back("ctl" + std::to_string(k), inserted(text, at, "\x01"));
    f.emplace_back("lt" + std::to_string(k), inserted(text, at, "<"));
    f.emplace_back("amp" + std::to_string(k), inserted(text, at, "&"));
    f.emplace_back("crlf-cut" + std::to_string(k), crlf.substr(0, crlf.size() * k / 8));
    f.emplace_back("crlf-ctl" + std::to_string(k), inserted(crlf, crlf.size() * k / 8, "\x01"));
    f.emplace_back("cr-ctl" + std::to_string(k), inserted(cr, cr.size() * k / 8, "\x01"));
    f.emplace_back("wide-cut" + std::to_string(k), wide.substr(0, wide.size() * k / 8));
    f.emplace_back("wide-ctl" + std::to_string(k), inserted(wide, wide.size() * k / 8, "\x01"));
    f.emplace_back("wide-bad" + std::to_string(k), inserted(wide, wide.size() * k / 8, "\xC3("));
    const std::string le = utf16(no_encoding, true);
    if (!le.empty()) {
      f.emplace_back("utf16le-cut" + std::to_string(k), le.substr(0, le.size() * k / 8));
      f.emplace_back("utf16le-ctl" + std::to_string(k), inserted(le, (le.size() * k / 8) & ~std::size_t{1}, std::string("\x01\0", 2)));
    }
  }
  return f;
}

const char* kind_of(const vel::xml::de::XmlEvent& e) {
  static constexpr const char* kNames[] = {"end-doc", "doc", "pi", "start", "end", "cdata", "comment", "text", "ws"};
  const std::size_t i = e.index();
  return i < std::size(kNames) ? kNames[i] : "other";
}

// " {uri}" of a name in a namespace, else " -".
std::string namespace_of(const vel::xml::de::QName& q) { return q.namespace_uri ? " {" + *q.namespace_uri + "}" : " -"; }

void dump(const std::string& name, const std::string& form, const std::string& bytes, ReaderSettings settings,
          const char* mode, bool each = true) {
  EventReader reader(bytes, settings);
  std::uint64_t digest = 14695981039346656037ull;
  const auto mix = [&](std::uint64_t v) {
    for (int k = 0; k < 8; ++k) digest = (digest ^ ((v >> (8 * k)) & 0xFF)) * 1099511628211ull;
  };
  std::size_t events = 0;
  for (;;) {
    const vel::xml::de::XmlEvent* e = reader.next();
    if (!e) break;
    mix(e->index());
    // The event's content too: names as written with their namespaces, attributes, texts.
    std::string content = vel::xml::de::debug_string(*e);
    if (const auto* s = std::get_if<vel::xml::de::StartElement>(e)) {
      content += namespace_of(s->name);
      for (const auto& a : s->attributes) content += namespace_of(a.name);
    } else if (const auto* end = std::get_if<vel::xml::de::EndElement>(e)) {
      content += namespace_of(end->name);
    }
    mix(std::hash<std::string>{}(content));
    const auto at = each ? reader.position() : vel::xml::de::TextPosition{};
    mix(at.row);
    mix(at.column);
    if (verbose) std::printf("  %s %llu:%llu\n", kind_of(*e), static_cast<unsigned long long>(at.row), static_cast<unsigned long long>(at.column));
    ++events;
    if (std::holds_alternative<vel::xml::de::EndDocument>(*e)) break;
  }
  const auto& err = reader.error();
  const auto at = reader.position();
  std::printf("%s %s %s events=%zu digest=%016llx last=%llu:%llu error=[%s] at %llu:%llu\n", name.c_str(), form.c_str(), mode,
              events, static_cast<unsigned long long>(digest), static_cast<unsigned long long>(at.row),
              static_cast<unsigned long long>(at.column), err.message.c_str(),
              static_cast<unsigned long long>(err.position.row), static_cast<unsigned long long>(err.position.column));
}

// The deserializer's skip of the root element (and of a first child, read up to it): the failure
// texts, with their element paths and positions, of a reader that skips what it does not read.
void dump_skip(const std::string& name, const std::string& form, const std::string& bytes) {
  auto de = vel::xml::de::Deserializer::new_from_reader(bytes);
  std::string outcome;
  const auto failed = [&](const vel::Error& e) { outcome = de.enrich_error(e.text()); };
  auto root = de.next_event();
  if (!root) {
    failed(root.error());
  } else if (std::holds_alternative<vel::xml::de::StartElement>(*root)) {
    // The first child element is read to its start, then skipped with the rest of the root.
    for (;;) {
      auto e = de.next_event();
      if (!e) {
        failed(e.error());
        break;
      }
      if (std::holds_alternative<vel::xml::de::StartElement>(*e) || std::holds_alternative<vel::xml::de::EndElement>(*e)) {
        const bool start = std::holds_alternative<vel::xml::de::StartElement>(*e);
        if (start) {
          if (auto r = de.skip_element(); !r) {
            failed(r.error());
            break;
          }
          if (auto r = de.skip_element(); !r) failed(r.error());
        }
        break;
      }
    }
    if (outcome.empty()) {
      if (auto end = de.expect_end_document(); !end) failed(end.error());
    }
  }
  const auto at = de.position();
  std::printf("%s %s skip last=%llu:%llu outcome=[%s]\n", name.c_str(), form.c_str(), static_cast<unsigned long long>(at.row),
              static_cast<unsigned long long>(at.column), outcome.c_str());
}

void dump_file(const std::string& path) {
  const std::string text = read_file(path);
  for (const auto& [form, bytes] : forms(text)) {
    if (bytes.empty() && !text.empty()) continue;
    dump(path, form, bytes, ReaderSettings{}, "plain");
    dump(path, form, bytes, ReaderSettings::for_deserializer(), "de");
    // Positions asked only at the end, as a caller that meets no failure asks none.
    dump(path, form, bytes, ReaderSettings::for_deserializer(), "de-end", false);
    dump_skip(path, form, bytes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-v") {
      verbose = true;
    } else if (arg.starts_with('@')) {
      std::ifstream list(arg.substr(1));
      for (std::string line; std::getline(list, line);)
        if (!line.empty()) dump_file(line);
    } else {
      dump_file(arg);
    }
  }
}
