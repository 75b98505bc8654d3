#include "base/platform.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

namespace vel::platform {
namespace {

TEST(Platform, CurrentExeIsThisTestBinary) {
  auto p = current_exe();
  ASSERT_TRUE(p.ok());
  EXPECT_TRUE(p->is_absolute());
  EXPECT_EQ(p->filename(), "base_tests");
  auto dir = parent_dir(*p);
  ASSERT_TRUE(dir);
  EXPECT_TRUE(std::filesystem::is_directory(*dir));
  EXPECT_FALSE(parent_dir("/"));
  EXPECT_FALSE(parent_dir("system.db"));
  EXPECT_EQ(process_id(), static_cast<unsigned long>(::getpid()));
}

TEST(Platform, IoErrorForms) {
  struct Case {
    int code;
    const char* display;
    const char* debug;
  };
  const Case cases[] = {
      {ENOENT, "No such file or directory (os error 2)",
       R"(Os { code: 2, kind: NotFound, message: "No such file or directory" })"},
      {ENOSPC, "No space left on device (os error 28)",
       R"(Os { code: 28, kind: StorageFull, message: "No space left on device" })"},
      {EACCES, "Permission denied (os error 13)",
       R"(Os { code: 13, kind: PermissionDenied, message: "Permission denied" })"},
      {EPROTO, "Protocol error (os error 71)", R"(Os { code: 71, kind: Uncategorized, message: "Protocol error" })"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IoError{c.code}.display(), c.display);
    EXPECT_EQ(IoError{c.code}.debug(), c.debug);
  }
  errno = EEXIST;
  EXPECT_EQ(IoError::last().kind(), "AlreadyExists");
}

TEST(Platform, EnvVarRejectsInvalidUtf8) {
  ::setenv("VEL_TEST_OK", "数据库", 1);
  ::setenv("VEL_TEST_BAD", "\xff\xfe", 1);
  ::setenv("VEL_TEST_EMPTY", "", 1);
  EXPECT_EQ(env_var("VEL_TEST_OK"), "数据库");
  EXPECT_EQ(env_var("VEL_TEST_BAD"), std::nullopt);
  EXPECT_EQ(env_var("VEL_TEST_EMPTY"), "");
  EXPECT_EQ(env_var("VEL_TEST_UNSET_XYZ"), std::nullopt);
}

}  // namespace
}  // namespace vel::platform
