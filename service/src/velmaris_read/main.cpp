// velmaris-read [--xml] TYPE [FILE] | --list
//
// Reads FILE (standard input when FILE is absent or "-") as the JSON form of TYPE, a record,
// enumeration or union of the type library, and writes its printed form and a line feed to
// standard output.  Exit status: 0 read, 1 the input does not read as TYPE (the reader's error on
// standard error), 2 an unknown type, a type without the asked-for form, a file that cannot be
// read, or a bad command line.  --list writes every known type name, sorted, one a line; --help,
// wherever it stands, the usage on standard output (status 0).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "velmaris_read/registry.hpp"

namespace {

constexpr int k_read_failed = 1;
constexpr int k_usage = 2;

constexpr const char* kUsage = "usage: velmaris-read [--xml] TYPE [FILE]\n       velmaris-read --list\n";

int usage() {
  std::fputs(kUsage, stderr);
  return k_usage;
}

int help() {
  std::fputs(kUsage, stdout);
  std::fputs("\nReads FILE (standard input when FILE is absent or \"-\") as the JSON form of TYPE, or with\n"
             "--xml as its XML form, and prints the value read.  --list prints every known TYPE.\n\n"
             "Exit status: 0 read, 1 the input does not read as TYPE (the reason on standard error),\n"
             "2 an unknown TYPE, a TYPE without that form, a FILE that cannot be read, or wrong usage.\n",
             stdout);
  return std::fflush(stdout) == 0 ? 0 : k_usage;
}

void put(std::FILE* f, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), f);
  std::fputc('\n', f);
}

// Reads all of `f` into `out`; false with errno set on a read error.
bool read_all(std::FILE* f, std::string& out) {
  char buf[1 << 16];
  for (;;) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, f);
    out.append(buf, n);
    if (n < sizeof buf) return !std::ferror(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool xml = false;
  std::string_view type;
  std::string_view file;
  int positional = 0;
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--help") return help();
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--list" && argc == 2) {
      for (const auto& e : vel::service::read_registry()) put(stdout, e.name);
      return 0;
    }
    if (a == "--xml" && positional == 0 && !xml) {
      xml = true;
    } else if (a.starts_with("--") || (a.starts_with("-") && a != "-") || positional == 2) {
      return usage();
    } else if (positional++ == 0) {
      type = a;
    } else {
      file = a;
    }
  }
  if (type.empty()) return usage();

  const auto* entry = vel::service::find_read_entry(type);
  if (!entry) {
    put(stderr, "unknown type: " + std::string(type));
    return k_usage;
  }
  const auto read = xml ? entry->read_xml : entry->read_json;
  if (!read) {
    put(stderr, "no XML form: " + std::string(type));
    return k_usage;
  }

  std::string input;
  if (file.empty() || file == "-") {
    if (!read_all(stdin, input)) {
      put(stderr, std::string("cannot read standard input: ") + std::strerror(errno));
      return k_usage;
    }
  } else {
    std::FILE* f = std::fopen(std::string(file).c_str(), "rb");
    const bool ok = f && read_all(f, input);
    const int err = errno;
    if (f) std::fclose(f);
    if (!ok) {
      put(stderr, "cannot read " + std::string(file) + ": " + std::strerror(err));
      return k_usage;
    }
  }

  const auto outcome = read(input);
  put(outcome.ok ? stdout : stderr, outcome.text);
  return outcome.ok ? 0 : k_read_failed;
}
