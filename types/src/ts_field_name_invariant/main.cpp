// field-name-scan [--MARKER=TEXT ...]
//
// Run from the root of the type library's source tree: scans "src" (negative mode when
// R564_NEGATIVE is set) and writes each message on a line of standard output.  Exit status: 0 no
// message (or --help printed the usage on standard output), 1 messages, 2 no folder "src" in the
// working directory, a file that cannot be read or a bad command line.  The markers of the
// scanned language default to declaration=struct public=pub mutability=mut function=fn
// implementation=impl comment=// doc-comment=/// extension=.rs json-namespace=serde.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "ts_field_name_invariant/field_name_scan.hpp"

int main(int argc, char** argv) {
  using vel::types::field_names::Markers;
  Markers markers;
  const std::pair<std::string_view, std::string Markers::*> options[] = {
      {"--declaration=", &Markers::declaration},   {"--public=", &Markers::public_marker},
      {"--mutability=", &Markers::mutability},     {"--function=", &Markers::function},
      {"--implementation=", &Markers::implementation}, {"--comment=", &Markers::comment},
      {"--doc-comment=", &Markers::doc_comment},   {"--extension=", &Markers::extension},
      {"--json-namespace=", &Markers::json_namespace},
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help") {
      std::fputs("usage: field-name-scan [--MARKER=TEXT ...]\n\n"
                 "Run from the root of a source tree: scans its folder \"src\" and prints every member whose\n"
                 "serialised name and declared TS name differ, one a line (negative mode when R564_NEGATIVE\n"
                 "is set).  Markers of the scanned language, with their defaults:\n"
                 "  --declaration=struct --public=pub --mutability=mut --function=fn --implementation=impl\n"
                 "  --comment=// --doc-comment=/// --extension=.rs --json-namespace=serde\n\n"
                 "Exit status: 0 no message, 1 messages, 2 no src folder, a file that cannot be read or\n"
                 "wrong usage.\n",
                 stdout);
      return std::fflush(stdout) == 0 ? 0 : 2;
    }
    bool known = false;
    for (const auto& [prefix, member] : options) {
      if (a.starts_with(prefix)) {
        markers.*member = std::string(a.substr(prefix.size()));
        known = true;
      }
    }
    if (!known) {
      std::fprintf(stderr, "usage: field-name-scan [--MARKER=TEXT ...]; unknown argument: %s\n", argv[i]);
      return 2;
    }
  }
  // The scan skips what it cannot list, so without this a wrong working directory would pass.
  std::error_code ec;
  if (!std::filesystem::is_directory("src", ec)) {
    std::fprintf(stderr, "field-name-scan: no folder \"src\" in %s; run it from the root of the source tree\n",
                 std::filesystem::current_path(ec).c_str());
    return 2;
  }
  const auto result = vel::types::field_names::scan_repo(markers);
  if (!result) {
    std::fprintf(stderr, "%s\n", result.error().chain().c_str());
    return 2;
  }
  for (const std::string& m : *result) std::printf("%s\n", m.c_str());
  return result->empty() ? 0 : 1;
}
