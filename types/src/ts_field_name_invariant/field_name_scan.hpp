// The field-name consistency scan: reads the type library's source files as plain text and reports
// every member whose JSON name (the JSON writer's naming annotations) differs from its TypeScript
// name (the declaration generator's annotations, namespace "ts").
//
// The scan works line by line and does not parse the language.  Annotation lines begin with "#";
// an annotation is "#[<namespace>(<settings>)]" with comma-separated settings, of which
// `rename = "..."` and `rename_all = "..."` count.  The language's other markers are settings of
// the scan (`Markers`).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace vel::types::field_names {

// The markers of the scanned language.  Markers made of letters match whole words.
struct Markers {
  std::string declaration = "struct";  // declaration keyword of a record type
  std::string public_marker = "pub";
  std::string mutability = "mut";
  std::string function = "fn";
  std::string implementation = "impl";
  std::string comment = "//";
  std::string doc_comment = "///";
  std::string extension = ".rs";         // source files; "_tests" + extension marks a test module
  std::string json_namespace = "serde";  // annotation namespace of the JSON writer
};

// One member found in a source text; annotation lines joined with line feeds.
struct MemberRecord {
  std::string type_name;
  std::string type_annotations;
  std::string member_name;
  std::string member_annotations;
  friend bool operator==(const MemberRecord&, const MemberRecord&) = default;
};

struct NamingPair {
  std::optional<std::string> rename;
  std::optional<std::string> rename_all;
  friend bool operator==(const NamingPair&, const NamingPair&) = default;
};

// The members of one source text, in source order.
std::vector<MemberRecord> iter_fields(std::string_view text, const Markers& markers = {});
// The naming settings of `ns` in a block of annotation lines; later settings override earlier ones.
NamingPair parse_ns_attr(std::string_view lines, std::string_view ns);
// `name` under a rename_all rule: snake_case, PascalCase, camelCase, lowercase, UPPERCASE; any
// other rule leaves the name unchanged.
std::string apply(std::string_view rule, std::string_view name);
// The value of `= "value"` (closing quote optional), or none.
std::optional<std::string> quoted(std::string_view text);
// The outcome of comparing a member's two names: the agreed name, or the message that tells them
// apart ("`member`: serde 输出 \"a\"，TS 声明 \"b\"").
struct NamesOutcome {
  bool agree = false;
  std::string text;
  friend bool operator==(const NamesOutcome&, const NamesOutcome&) = default;
};
NamesOutcome names_agree(std::string_view member, std::string_view type_lines, std::string_view member_lines,
                         const Markers& markers = {});

// The messages for every source file under `root` (files sorted as texts, members in source order),
// or the failure "read src" when a file cannot be read.  Paths containing "_tests" + extension or
// "r564_probe" are skipped, as are directories and entries that cannot be listed.  In negative mode
// the control sample (member "enable" of `TemplateDescriptor`) is reported as "[NEG] 对照样本误报: ...".
Result<std::vector<std::string>> scan_tree(const std::filesystem::path& root, bool negative,
                                           const Markers& markers = {});
// scan_tree of "src" under the working directory; negative mode when R564_NEGATIVE is set.
Result<std::vector<std::string>> scan_repo(const Markers& markers = {});

}  // namespace vel::types::field_names
