// velmaris-dbinit [OPTIONS] PATH: its argument forms, a catalogue the service can open, and the
// refusal to overwrite.
#include <gtest/gtest.h>

#include <set>

#include "base/runtime.hpp"
#include "database/manager.hpp"
#include "process.hpp"
#include "services/database/parameters.hpp"

namespace vel::testing {
namespace {

// Runs the velmaris-dbinit program as a child process and checks its exit status, its output and
// the files it leaves. Each test gives run_tool a temporary directory as the working directory, so
// relative paths in the arguments land there. What a run created is then judged by files_in, or by
// rows, which opens the catalogue through the service's own database layer and counts entries. The
// refusal test must create its demo catalogue first, since its later cases and final checks depend
// on it.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

// A status of -1 means the wait gave no exit status within 30 seconds; it matches none of the
// expected codes, so such a run fails its test.
ToolRun run_tool(std::vector<std::string> args, const std::filesystem::path& cwd) {
  Process p({.exe = DBINIT_PATH, .args = std::move(args), .cwd = cwd});
  p.close_stdin();
  auto st = p.wait(30s);
  return {st ? *st : -1, p.out(), p.err()};
}

// Bare names of the direct entries, without descending into folders; the set makes the comparison
// independent of directory order.
std::set<std::string> files_in(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Counts POUs when `pous` is true, libraries otherwise. A failed connection or query gives 999, a
// number no test expects, so it can't pass for an empty catalogue's 0.
std::size_t rows(const std::string& path, bool pous) {
  auto pool = service::DatabaseManager::connect(path);
  if (!pool) return 999;
  auto svc = service::make_database_service(
      service::DatabaseServiceParameters{service::DatabaseManager::make(std::move(*pool))});
  rt::Runtime runtime(1);
  auto r = runtime.block_on(pous ? svc->get_pou(std::nullopt, std::nullopt)
                                 : svc->get_library(std::nullopt, std::nullopt));
  return r.ok() ? r->size() : 999;
}

TEST(Dbinit, ArgumentForms) {
  const std::string usage = "Usage: velmaris-dbinit [OPTIONS] PATH\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;                // standard output begins with this
    std::string err;                // standard error begins with this
    std::set<std::string> created;  // the files in the working directory afterwards
  };
  // The -h cases show the effect of "--": alone, -h prints the usage and creates nothing, but
  // after "--" it is a PATH and a file named -h appears.
  const std::vector<Case> cases = {
      {{"-h"}, 0, usage, "", {}},
      {{"--help"}, 0, usage, "", {}},
      {{"a.db", "--help"}, 0, usage, "", {}},
      {{"-V"}, 0, "velmaris-dbinit 0.660.447\n", "", {}},
      {{"--version"}, 0, "velmaris-dbinit 0.660.447\n", "", {}},
      {{"-x"}, 2, "", "velmaris-dbinit: unknown option '-x'\n\n" + usage, {}},
      {{"a.db", "--demo=yes"}, 2, "", "velmaris-dbinit: unknown option '--demo=yes'\n\n" + usage, {}},
      {{"-"}, 2, "", "velmaris-dbinit: unknown option '-'\n", {}},
      {{}, 2, "", "velmaris-dbinit: PATH is missing\n\n" + usage, {}},
      {{"--demo"}, 2, "", "velmaris-dbinit: PATH is missing\n", {}},
      {{"--"}, 2, "", "velmaris-dbinit: PATH is missing\n", {}},
      {{""}, 2, "", "velmaris-dbinit: PATH is empty\n", {}},
      {{"a.db", "b.db"}, 2, "", "velmaris-dbinit: unexpected argument 'b.db': PATH is already 'a.db'\n", {}},
      {{"a.db"}, 0, "", "", {"a.db"}},
      {{"--demo", "a.db"}, 0, "", "", {"a.db"}},
      {{"a.db", "--demo"}, 0, "", "", {"a.db"}},
      {{"--", "-h"}, 0, "", "", {"-h"}},
      {{"--demo", "--", "--demo"}, 0, "", "", {"--demo"}},
  };
  for (const auto& c : cases) {
    std::string label;
    // Brackets keep an empty argument visible: {""} is labelled [] while no arguments at all give
    // an empty label.
    for (const auto& a : c.args) label += "[" + a + "]";
    // A new directory for each case, because several create a.db and the tool refuses a path that
    // already exists.
    TempDir dir;
    auto r = run_tool(c.args, dir.path());
    EXPECT_EQ(r.status, c.status) << label << "\n" << r.err;
    // An empty expectation means nothing at all was written there.
    EXPECT_TRUE(c.out.empty() ? r.out.empty() : r.out.starts_with(c.out)) << label << "\n" << r.out;
    EXPECT_TRUE(c.err.empty() ? r.err.empty() : r.err.starts_with(c.err)) << label << "\n" << r.err;
    // The whole set must match, so a rejected command line that left a file behind, or a good one
    // that left an extra file, fails here.
    EXPECT_EQ(files_in(dir.path()), c.created) << label;
  }
}

TEST(Dbinit, CreatesEmptyOrDemoCatalogues) {
  TempDir dir;
  ASSERT_EQ(run_tool({"empty.db"}, dir.path()).status, 0);
  ASSERT_EQ(run_tool({"demo.db", "--demo"}, dir.path()).status, 0);
  // Zero rows also proves that the file opened and the query ran, as either failure would give
  // 999.
  EXPECT_EQ(rows((dir / "empty.db").string(), true), 0u);
  EXPECT_EQ(rows((dir / "demo.db").string(), true), 5u);
  EXPECT_EQ(rows((dir / "demo.db").string(), false), 3u);
}

TEST(Dbinit, NeverOverwritesAndNamesThePath) {
  TempDir dir;
  ASSERT_EQ(run_tool({"demo.db", "--demo"}, dir.path()).status, 0);
  write_file(dir / "notes.txt", "keep me\n");
  // A file of zero length is refused just as one with text is.
  write_file(dir / "empty", "");
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_directory_symlink(dir / "folder", dir / "link-to-folder");
  // An absolute path whose parent folder doesn't exist; the expected message repeats it in full.
  const auto missing_dir = (dir / "no-such-dir" / "x.db").string();
  struct Case {
    std::string path;
    std::string err;
  };
  // All cases share one directory, so the checks after the loop cover the combined effect of every
  // refused run.
  for (const auto& c : std::vector<Case>{
           {"demo.db", "velmaris-dbinit: demo.db: a catalogue already exists there; nothing was changed\n"},
           {"notes.txt", "velmaris-dbinit: notes.txt: the file exists and is not a catalogue; refusing to overwrite it\n"},
           {"empty", "velmaris-dbinit: empty: the file exists and is not a catalogue; refusing to overwrite it\n"},
           {"folder", "velmaris-dbinit: folder: a folder exists there; the catalogue is made as a new file, give its path\n"},
           {"folder/", "velmaris-dbinit: folder/: a folder exists there; the catalogue is made as a new file, give its path\n"},
           {"link-to-folder",
            "velmaris-dbinit: link-to-folder: a folder exists there; the catalogue is made as a new file, give its path\n"},
           {"new-folder/", "velmaris-dbinit: new-folder/: names a folder; the catalogue is made as a new file, give its path\n"},
           {missing_dir, "velmaris-dbinit: cannot create " + missing_dir + ": No such file or directory\n"}}) {
    auto r = run_tool({"--demo", c.path}, dir.path());
    EXPECT_EQ(r.status, 1) << c.path;
    // Compared whole, not by its beginning as in ArgumentForms: these refusals exit with 1 rather
    // than 2 and print no usage text after the message.
    EXPECT_EQ(r.err, c.err);
  }
  // Still the 5 POUs of the first run, although the refused run also asked for --demo.
  EXPECT_EQ(rows((dir / "demo.db").string(), true), 5u);
  EXPECT_EQ(read_file(dir / "notes.txt"), "keep me\n");
  EXPECT_EQ(read_file(dir / "empty"), "");
  EXPECT_FALSE(std::filesystem::exists(dir / "no-such-dir"));
  EXPECT_FALSE(std::filesystem::exists(dir / "new-folder"));
  // Covers three cases at once, since folder, folder/ and link-to-folder all lead to this
  // directory.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
}

}  // namespace
}  // namespace vel::testing
