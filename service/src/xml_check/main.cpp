// velmaris-xml [FILE]: pulls an XML document through the deserializer to its end and prints every
// event handed out on a line of its own, in the reader's debug rendering.  Reads standard input
// when FILE is absent or "-".
//
// Exit status: 0 when the document was read to its end (or --help printed the usage on standard
// output); 1 on a failure, whose text is written to standard error (after the events handed out
// before it); 2 on wrong usage: more than one FILE, or an option other than --help (a file whose
// name begins with '-' is given as ./-name).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "xml/de/deserializer.hpp"

namespace {

constexpr const char* kUsage = "usage: velmaris-xml [FILE]\n";
constexpr const char* kHelp =
    "Pulls the XML document in FILE (standard input when FILE is absent or \"-\") through the\n"
    "deserializer and prints every event it hands out, one a line.\n\n"
    "Exit status: 0 read to its end, 1 a failure (its text on standard error), 2 wrong usage.\n";

// Reads the whole stream; false on a read error.
bool read_all(std::FILE* in, std::string& out) {
  char buf[1 << 16];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) out.append(buf, n);
  return !std::ferror(in);
}

void flush(std::string& out) {
  std::fwrite(out.data(), 1, out.size(), stdout);
  out.clear();
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--help") {
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
  }
  if (argc > 2 || (argc == 2 && argv[1][0] == '-' && argv[1][1] != '\0')) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string_view path = argc == 2 ? argv[1] : "-";
  std::string input;
  std::FILE* in = path == "-" ? stdin : std::fopen(argv[1], "rb");
  if (!in || !read_all(in, input)) {
    std::fprintf(stderr, "velmaris-xml: cannot read %s: %s\n", path == "-" ? "standard input" : argv[1],
                 std::strerror(errno));
    return 1;
  }
  if (in != stdin) std::fclose(in);

  auto de = vel::xml::de::Deserializer::new_from_reader(input);
  std::string out;
  for (;;) {
    auto event = de.next_event();
    if (!event) {
      flush(out);
      std::fflush(stdout);
      std::fprintf(stderr, "%s\n", event.error().text().c_str());
      return 1;
    }
    out += vel::xml::de::debug_string(*event);
    out += '\n';
    if (std::holds_alternative<vel::xml::de::EndDocument>(*event)) break;
    if (out.size() >= (1 << 16)) flush(out);
  }
  flush(out);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
