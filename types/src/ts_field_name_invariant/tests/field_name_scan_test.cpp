// The field-name consistency scan: member discovery, naming settings, rules, messages and the walk
// over a source tree.
#include "ts_field_name_invariant/field_name_scan.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <thread>

namespace vel::types::field_names {
namespace {

namespace fs = std::filesystem;

}  // namespace
void PrintTo(const MemberRecord& r, std::ostream* os) {
  *os << "{" << r.type_name << " | " << r.type_annotations << " | " << r.member_name << " | " << r.member_annotations
      << "}";
}
namespace {

TEST(FieldNameScan, FindsMembersWithTheirAnnotations) {
  const std::string text = R"(use x;

/// The account.
#[derive(Serialize, TS)]
/// more docs
#[serde(rename_all = "camelCase")]
pub struct Account<T> {
    pub user_name: String,
    /// The id.
    #[serde(rename = "id")]
    #[ts(rename = "ident")]
    pub id: u32,
    // a comment: not a member, and it clears what is pending
    #[serde(skip)]
    pub fn_table: u8,
    pub mut counter: u64, // held
    callback: Box<dyn Fn(u8)>, // has a "(": not a member
    pub fn helper: u8,
    {
        at_depth_one: u8,
    }
    nested: Inner {
        inner_field: u8,
    },
    after_the_end: u8,
}
impl Account { fn f(&self) {} }

#[serde(rename_all = "snake_case")]

struct Hidden{
  visible: bool
}
struct Broken
  tail: u8
)";
  const std::vector<MemberRecord> expected = {
      {"Account<T>", "#[derive(Serialize, TS)]\n#[serde(rename_all = \"camelCase\")]", "user_name", ""},
      {"Account<T>", "#[derive(Serialize, TS)]\n#[serde(rename_all = \"camelCase\")]", "id",
       "#[serde(rename = \"id\")]\n#[ts(rename = \"ident\")]"},
      {"Account<T>", "#[derive(Serialize, TS)]\n#[serde(rename_all = \"camelCase\")]", "fn_table",
       "#[serde(skip)]"},
      {"Account<T>", "#[derive(Serialize, TS)]\n#[serde(rename_all = \"camelCase\")]", "counter", ""},
      // A member line never counts braces: the member's inner line is a member too, and its
      // closing line ends the type.
      {"Account<T>", "#[derive(Serialize, TS)]\n#[serde(rename_all = \"camelCase\")]", "nested", ""},
      {"Account<T>", "#[derive(Serialize, TS)]\n#[serde(rename_all = \"camelCase\")]", "inner_field", ""},
      {"Hidden{", "", "visible", ""},
      {"Broken", "struct Hidden{\nvisible: bool\n}", "tail", ""},
  };
  EXPECT_EQ(iter_fields(text), expected);
}

TEST(FieldNameScan, OtherMarkers) {
  Markers m;
  m.declaration = "record";
  m.public_marker = "export";
  m.comment = "--";
  m.doc_comment = "---";
  const std::string text = "--- doc\n#[json(rename_all = \"UPPERCASE\")]\nexport record R {\n  export a_b: int\n  -- c: d\n}\n";
  EXPECT_EQ(iter_fields(text, m),
            (std::vector<MemberRecord>{{"R", "#[json(rename_all = \"UPPERCASE\")]", "a_b", ""}}));
}

TEST(FieldNameScan, NamingSettings) {
  struct Case {
    const char* lines;
    const char* ns;
    NamingPair expected;
  };
  const Case cases[] = {
      {R"(#[serde(rename = "a"))", "serde", {"a", std::nullopt}},
      {R"(#[serde(default, rename_all = "camelCase", rename = "b")])", "serde", {"b", "camelCase"}},
      {"#[serde(rename = \"a\")]\n  #[serde(rename = \"c\")]", "serde", {"c", std::nullopt}},
      {R"(#[serde(rename = "a", rename = b)])", "serde", {"a", std::nullopt}},  // unquoted: ignored
      {R"(#[ts(rename = "t")])", "serde", {}},
      {R"(#[serdex(rename = "x")])", "serde", {}},
      {R"(#[serde(skip_serializing_if = "x")])", "serde", {}},
      {R"(#[serde(rename = "a,b")])", "serde", {"a", std::nullopt}},  // split at every comma
      {R"(x #[serde(rename = "a")])", "serde", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_ns_attr(c.lines, c.ns), c.expected) << c.lines;

  struct Quoted {
    const char* text;
    std::optional<std::string> expected;
  };
  const Quoted quotes[] = {
      {R"( = "x" )", "x"}, {R"(="x)", "x"}, {R"(= "")", ""}, {R"(x = "y")", std::nullopt},
      {"= x", std::nullopt}, {R"(= a "b" c "d")", "b"},
  };
  for (const auto& q : quotes) EXPECT_EQ(quoted(q.text), q.expected) << q.text;
}

TEST(FieldNameScan, Rules) {
  struct Case {
    const char* rule;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"snake_case", "userName", "user_name"},     {"snake_case", "UserID", "user_i_d"},
      {"snake_case", "already_snake", "already_snake"},
      {"PascalCase", "user_name", "UserName"},     {"PascalCase", "_user__name_", "UserName"},
      {"camelCase", "user_name", "userName"},      {"camelCase", "_user_name", "UserName"},
      {"camelCase", "user__name", "userName"},     {"lowercase", "User_Name", "user_name"},
      {"UPPERCASE", "user_name", "USER_NAME"},     {"kebab-case", "user_name", "user_name"},
      {"SCREAMING_SNAKE_CASE", "user_name", "user_name"},
  };
  for (const auto& c : cases) EXPECT_EQ(apply(c.rule, c.name), c.expected) << c.rule << " " << c.name;
}

TEST(FieldNameScan, NamesAgreeOrDiffer) {
  struct Case {
    const char* member;
    const char* type_lines;
    const char* member_lines;
    NamesOutcome expected;
  };
  const Case cases[] = {
      {"user_name", R"(#[serde(rename_all = "camelCase")])", "", {true, "userName"}},
      {"id", "", "#[serde(rename = \"id\")]\n#[ts(rename = \"ident\")]",
       {false, R"(`id`: serde 输出 "id"，TS 声明 "ident")"}},
      // A type-level rename names the JSON side only.
      {"a", R"(#[serde(rename = "Whole")])", "", {false, R"(`a`: serde 输出 "Whole"，TS 声明 "a")"}},
      {"b", R"(#[serde(rename = "Whole")])", R"(#[serde(rename = "b2")])", {true, "b2"}},
      // The TypeScript rule of the type outranks the JSON rule of the type.
      {"user_name", "#[serde(rename_all = \"camelCase\")]\n#[ts(rename_all = \"PascalCase\")]", "",
       {false, R"(`user_name`: serde 输出 "userName"，TS 声明 "UserName")"}},
      {"user_name", R"(#[ts(rename_all = "camelCase")])", R"(#[serde(rename_all = "camelCase")])",
       {true, "userName"}},
      {"q", "", R"(#[serde(rename = "a\"b"))", {true, "a\\"}},
      {"x", "", R"(#[ts(rename = "tab	"))", {false, R"(`x`: serde 输出 "x"，TS 声明 "tab\t")"}},
  };
  for (const auto& c : cases) EXPECT_EQ(names_agree(c.member, c.type_lines, c.member_lines), c.expected) << c.member;
}

class ScanTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vel_scan_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
  }
  void TearDown() override { fs::remove_all(root_); }
  void write(const std::string& rel, const std::string& text) {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel) << text;
  }
  fs::path root_;
};

constexpr const char* k_mismatch = "pub struct T {\n  #[serde(rename = \"j\")]\n  #[ts(rename = \"t\")]\n  pub m: u8,\n}\n";

TEST_F(ScanTreeTest, MessagesInPathOrder) {
  write("b.rs", std::string(k_mismatch) + "\n#[serde(rename_all = \"camelCase\")]\nstruct U {\n  a_b: u8,\n}\n");
  write("a/z.rs", "struct TemplateDescriptor {\n  #[serde(rename = \"on\")]\n  enable: bool,\n}\n");
  write("a/y_tests.rs", k_mismatch);
  write("a/r564_probe/x.rs", k_mismatch);
  write("notes.txt", k_mismatch);
  for (bool negative : {false, true}) {
    const auto r = scan_tree(root_, negative);
    ASSERT_TRUE(r.ok());
    // The rename of the JSON side counts for TypeScript too: the control sample agrees.
    EXPECT_EQ(*r, (std::vector<std::string>{R"(T :: `m`: serde 输出 "j"，TS 声明 "t")"})) << negative;
  }
  write("a/z.rs", "struct TemplateDescriptor {\n  #[ts(rename = \"on\")]\n  enable: bool,\n}\n");
  const std::string control = R"(`enable`: serde 输出 "enable"，TS 声明 "on")";
  EXPECT_EQ(*scan_tree(root_, false), (std::vector<std::string>{"TemplateDescriptor :: " + control,
                                                                R"(T :: `m`: serde 输出 "j"，TS 声明 "t")"}));
  EXPECT_EQ(*scan_tree(root_, true), (std::vector<std::string>{"[NEG] 对照样本误报: " + control,
                                                               R"(T :: `m`: serde 输出 "j"，TS 声明 "t")"}));
}

// A source file whose one member is reported as "<type> :: `m`: ...".
std::string mismatch_of(const std::string& type) {
  return "struct " + type + " {\n  #[ts(rename = \"t\")]\n  m: u8,\n}\n";
}
std::string message_of(const std::string& type) {
  return type + R"( :: `m`: serde 输出 "m"，TS 声明 "t")";
}

// While it lives, the process can open only `spare` more descriptors: the soft limit of open
// files stands just above the `spare` lowest free numbers (a new descriptor takes the lowest).
class SpareDescriptors {
 public:
  explicit SpareDescriptors(int spare) {
    std::set<int> open;
    for (const auto& e : fs::directory_iterator("/proc/self/fd"))
      open.insert(std::stoi(e.path().filename()));
    int limit = 0;
    for (int free = 0; free < spare; ++limit)
      if (!open.contains(limit)) ++free;
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit tight = saved_;
    tight.rlim_cur = static_cast<rlim_t>(limit);
    ::setrlimit(RLIMIT_NOFILE, &tight);
  }
  ~SpareDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  SpareDescriptors(const SpareDescriptors&) = delete;
  SpareDescriptors& operator=(const SpareDescriptors&) = delete;

 private:
  rlimit saved_{};
};

// Two trees twelve directories deep, each with a source file near the top and one at the bottom:
// with a few descriptors to spare the walk lists every directory, not only the first few levels
// of one tree (a walk that keeps a directory open per level runs out of descriptors there).
TEST_F(ScanTreeTest, TheWalkReachesEveryDirectoryWithFewDescriptors) {
  std::vector<std::string> expected;
  for (const std::string top : {"a", "b"}) {
    std::string dir = top;
    write(dir + "/near.rs", mismatch_of("Near" + top));
    for (int level = 0; level < 12; ++level) dir += "/d";
    write(dir + "/far.rs", mismatch_of("Far" + top));
    expected.push_back(message_of("Far" + top));  // a/d/... sorts before a/near.rs
    expected.push_back(message_of("Near" + top));
  }
  Result<std::vector<std::string>> r = std::vector<std::string>{};
  {
    SpareDescriptors few(3);
    r = scan_tree(root_, false);
  }
  ASSERT_TRUE(r.ok()) << r.error().chain();
  EXPECT_EQ(*r, expected);
}

// Runs `f` on a thread of its own without the capabilities that bypass file permissions, so that
// a directory without read and search permission cannot be listed also when the tests run as root.
void without_permission_override(const std::function<void()>& f) {
  std::thread([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    ASSERT_EQ(::syscall(SYS_capget, &header, data), 0);
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    ASSERT_EQ(::syscall(SYS_capset, &header, data), 0);  // this thread's own set only
    f();
  }).join();
}

TEST_F(ScanTreeTest, ADirectoryThatCannotBeListedIsSkipped) {
  write("a.rs", mismatch_of("A"));
  write("b/hidden.rs", mismatch_of("Hidden"));
  write("b/c/deeper.rs", mismatch_of("Deeper"));
  write("c/d.rs", mismatch_of("D"));
  fs::permissions(root_ / "b", fs::perms::none);
  Result<std::vector<std::string>> r = std::vector<std::string>{};
  without_permission_override([&] { r = scan_tree(root_, false); });
  fs::permissions(root_ / "b", fs::perms::owner_all);
  ASSERT_TRUE(r.ok()) << r.error().chain();
  EXPECT_EQ(*r, (std::vector<std::string>{message_of("A"), message_of("D")}));
}

TEST_F(ScanTreeTest, AnUnreadableFileEndsTheScan) {
  write("a.rs", k_mismatch);
  fs::create_symlink(root_ / "gone.rs", root_ / "b.rs");
  const auto r = scan_tree(root_, false);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().chain(), "read src: No such file or directory (os error 2)");
  // A tree that is not there gives no message at all.
  EXPECT_TRUE(scan_tree(root_ / "missing", false)->empty());
}

}  // namespace
}  // namespace vel::types::field_names
