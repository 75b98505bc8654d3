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

TEST(Platform, EnvVarRejectsInvalidUtf8) {
  ::setenv("VEL_TEST_OK", "数据库", 1);
  ::setenv("VEL_TEST_BAD", "\xff\xfe", 1);
  ::setenv("VEL_TEST_EMPTY", "", 1);
  EXPECT_EQ(env_var("VEL_TEST_OK"), "数据库");
  EXPECT_EQ(env_var("VEL_TEST_BAD"), std::nullopt);
  EXPECT_EQ(env_var("VEL_TEST_EMPTY"), "");
  EXPECT_EQ(env_var("VEL_TEST_UNSET_XYZ"), std::nullopt);
}

TEST(Platform, Utf8Validation) {
  EXPECT_TRUE(is_valid_utf8("plain ascii"));
  EXPECT_TRUE(is_valid_utf8("\xF0\x9F\x98\x80"));
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));          // overlong
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80"));  // above U+10FFFF
  EXPECT_FALSE(is_valid_utf8("\xE4\xB8"));          // truncated
}

}  // namespace
}  // namespace vel::platform
