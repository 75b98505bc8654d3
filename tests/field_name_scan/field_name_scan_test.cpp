// field-name-scan run from a source root: messages on standard output, exit codes, negative mode,
// other markers, and the failure of an unreadable file.
#include <gtest/gtest.h>

#include "process.hpp"

namespace vel::testing {
namespace {

struct ScanRun {
  int status = -1;
  std::string out;
  std::string err;
};

ScanRun scan(const TempDir& root, std::vector<std::string> args = {}, std::map<std::string, std::string> env = {}) {
  // Negative mode only when the case sets it, whatever the environment of the test.
  std::vector<std::string> unset;
  if (!env.count("R564_NEGATIVE")) unset.push_back("R564_NEGATIVE");
  Process p({.exe = FIELD_NAME_SCAN_PATH, .args = std::move(args), .env = std::move(env), .unset_env = unset,
             .cwd = root.path()});
  p.close_stdin();
  ScanRun r;
  r.status = p.wait(30s).value_or(-1);
  r.out = p.out();
  r.err = p.err();
  return r;
}

TEST(FieldNameScanProgram, ReportsMismatchesFromSrc) {
  TempDir root;
  write_file(root / "src/lib.rs", "#[serde(rename_all = \"camelCase\")]\npub struct Agreed {\n  pub user_name: String,\n}\n");
  EXPECT_EQ(scan(root).status, 0);
  EXPECT_EQ(scan(root).out, "");

  write_file(root / "src/a/template.rs",
             "pub struct TemplateDescriptor {\n  #[ts(rename = \"on\")]\n  pub enable: bool,\n}\n");
  write_file(root / "outside.rs", "struct Ignored {\n  #[ts(rename = \"x\")]\n  y: u8,\n}\n");
  const std::string control = "`enable`: serde 输出 \"enable\"，TS 声明 \"on\"";
  const ScanRun plain = scan(root);
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.out, "TemplateDescriptor :: " + control + "\n");
  // Negative mode whatever the variable's value, the empty text included.
  const ScanRun negative = scan(root, {}, {{"R564_NEGATIVE", ""}});
  EXPECT_EQ(negative.status, 1);
  EXPECT_EQ(negative.out, "[NEG] 对照样本误报: " + control + "\n");

  // Other markers: another language's keywords and annotation namespace.
  write_file(root / "src/b.kt", "record K {\n  #[ts(rename = \"w\")]\n  v: Int\n}\n");
  const ScanRun other = scan(root, {"--declaration=record", "--extension=.kt", "--json-namespace=json"});
  EXPECT_EQ(other.status, 1);
  EXPECT_EQ(other.out, "K :: `v`: json 输出 \"v\"，TS 声明 \"w\"\n");
}

TEST(FieldNameScanProgram, FailuresAndBadArguments) {
  TempDir root;
  write_file(root / "src/a.rs", "struct A {}\n");
  std::filesystem::create_symlink(root / "nowhere.rs", root / "src/b.rs");
  const ScanRun unreadable = scan(root);
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_EQ(unreadable.err, "read src: No such file or directory (os error 2)\n");
  EXPECT_EQ(unreadable.out, "");

  const ScanRun bad = scan(root, {"--nope=1"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(bad.err.starts_with("usage: field-name-scan")) << bad.err;
}

// Run where there is no folder "src" (none, or a file of that name), the scan would find nothing
// and pass: it says so instead.
TEST(FieldNameScanProgram, NoSrcFolderIsAFailure) {
  TempDir empty;
  TempDir file_named_src;
  write_file(file_named_src / "src", "pub struct A {}\n");
  for (const TempDir* root : {&empty, &file_named_src}) {
    const ScanRun r = scan(*root);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "field-name-scan: no folder \"src\" in " + std::filesystem::canonical(root->path()).string() +
                         "; run it from the root of the source tree\n");
  }
}

TEST(FieldNameScanProgram, HelpGoesToStandardOutput) {
  TempDir empty;  // --help scans nothing, so it needs no src
  for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"--extension=.kt", "--help"}}) {
    const ScanRun r = scan(empty, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("usage: field-name-scan [--MARKER=TEXT ...]\n")) << r.out;
    EXPECT_NE(r.out.find("--json-namespace=serde"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
}  // namespace vel::testing
