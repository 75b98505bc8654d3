#include "base/result.hpp"

#include <gtest/gtest.h>

#include "base/system_error.hpp"

namespace vel {
namespace {

Result<int> parse_positive(int v) {
  if (v <= 0) return Error("not positive");
  return v;
}

TEST(Result, ValueAndErrorPaths) {
  auto a = parse_positive(3);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(*a, 3);
  auto b = parse_positive(-1);
  ASSERT_FALSE(b.ok());
  EXPECT_EQ(b.error().text(), "not positive");
}

TEST(Result, ContextBuildsCauseChain) {
  Error root("No such file or directory (os error 2)");
  Error mid = root.context("unable to open database file");
  Error top = std::move(mid).context("Database connection failed: unable to open database file");
  EXPECT_EQ(top.text(), "Database connection failed: unable to open database file");
  ASSERT_EQ(top.causes().size(), 2u);
  EXPECT_EQ(top.causes()[0], "unable to open database file");
  EXPECT_EQ(top.causes()[1], "No such file or directory (os error 2)");
  EXPECT_EQ(top.chain(),
            "Database connection failed: unable to open database file: unable to open database "
            "file: No such file or directory (os error 2)");
}

TEST(Result, ReportForms) {
  EXPECT_EQ(Error("plain").report(), "plain");
  EXPECT_EQ(Error("outer").context("top").report(), "top\n\nCaused by:\n    outer");
  EXPECT_EQ(Error("a").context("b").context("c").report(),
            "c\n\nCaused by:\n    0: b\n    1: a");
}

TEST(Result, DisplayableErrorsConvertUnchanged) {
  Error e = SystemError::container_not_initialized();
  EXPECT_EQ(e.text(), "Container not initialized");
  EXPECT_TRUE(e.causes().empty());
  Status s = Error(DatabaseError::query_failed("boom"));
  EXPECT_EQ(s.error().text(), "Query execution failed: boom");
}

TEST(Result, VoidResultContext) {
  Status ok_status;
  EXPECT_TRUE(std::move(ok_status).context("ignored").ok());
  Status bad = Error("inner");
  auto wrapped = std::move(bad).context("outer");
  EXPECT_EQ(wrapped.error().text(), "outer");
  EXPECT_EQ(wrapped.error().causes(), std::vector<std::string>{"inner"});
}

}  // namespace
}  // namespace vel
