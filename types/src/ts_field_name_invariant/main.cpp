// field-name-scan [--MARKER=TEXT ...]
//
// Run from the root of the type library's source tree: scans "src" (negative mode when
// R564_NEGATIVE is set) and writes each message on a line of standard output.  Exit status: 0 no
// message, 1 messages, 2 a file that cannot be read or a bad command line.  The markers of the
// scanned language default to declaration=struct public=pub mutability=mut function=fn
// implementation=impl comment=// doc-comment=/// extension=.rs json-namespace=serde.
#include <cstdio>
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
  const auto result = vel::types::field_names::scan_repo(markers);
  if (!result) {
    std::fprintf(stderr, "%s\n", result.error().chain().c_str());
    return 2;
  }
  for (const std::string& m : *result) std::printf("%s\n", m.c_str());
  return result->empty() ? 0 : 1;
}
