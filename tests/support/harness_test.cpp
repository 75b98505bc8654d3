#include <gtest/gtest.h>
#include <signal.h>

#include "process.hpp"

namespace vel::testing {
namespace {

std::filesystem::path echo_child() { return ECHO_CHILD_PATH; }

TEST(Harness, StdinPipeEchoAndExitStatusAtEof) {
  TempDir dir;
  auto exe = install_copy(echo_child(), dir.path());
  Process p({.exe = exe, .args = {"3"}, .env = {{"ECHO_TAG", "t1"}}, .cwd = dir.path()});
  ASSERT_TRUE(p.wait_err("ready t1"));
  ASSERT_TRUE(p.write_stdin("hello\n"));
  EXPECT_EQ(p.read_line(), "echo: hello");
  p.close_stdin();
  EXPECT_EQ(p.wait(), 3);
}

TEST(Harness, SignalAndBoundedWait) {
  TempDir dir;
  Process p({.exe = install_copy(echo_child(), dir.path())});
  ASSERT_TRUE(p.wait_err("ready"));
  // The child blocks on its input: a wait with a short bound returns nothing.
  EXPECT_EQ(p.wait(50ms), std::nullopt);
  EXPECT_EQ(p.read_line(50ms), std::nullopt);
  p.signal(SIGINT);
  // The signal ends the child's read at once, unless it came just before the read began: the
  // line wakes it then.  The child may have ended before the write, which then fails.
  (void)p.write_stdin("wake\n");
  EXPECT_EQ(p.wait(), 0);
  EXPECT_NE(p.err().find("interrupted"), std::string::npos) << p.err();
  // The child is gone and its end of the pipe closed: writing fails, the test goes on.
  EXPECT_FALSE(p.write_stdin("late\n"));
}

}  // namespace
}  // namespace vel::testing
