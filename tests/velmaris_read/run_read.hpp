// Runs the built velmaris-read with arguments and, when given, standard input.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "process.hpp"

namespace vel::testing {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline ToolRun run_tool(std::vector<std::string> args, std::string_view input = {}) {
  Process p({.exe = VELMARIS_READ_PATH, .args = std::move(args)});
  // Only cases that read standard input give one: a child that exits first would close the pipe.
  if (!input.empty()) p.write_stdin(input);
  p.close_stdin();
  ToolRun r;
  r.status = p.wait(30s).value_or(-1);
  r.out = p.out();
  r.err = p.err();
  return r;
}

// Expects every name on its own line of `velmaris-read --list`.
inline void expect_listed(std::initializer_list<const char*> names) {
  const ToolRun r = run_tool({"--list"});
  ASSERT_EQ(r.status, 0);
  for (const char* name : names)
    EXPECT_NE(("\n" + r.out).find("\n" + std::string(name) + "\n"), std::string::npos) << name;
}

// One read of `type` from standard input: exit status, standard output and standard error.
struct ReadCase {
  const char* type;
  std::string input;
  int status;
  std::string out;
  std::string err;
};

inline void expect_reads(std::span<const ReadCase> cases) {
  for (const auto& c : cases) {
    const ToolRun r = run_tool({c.type}, c.input);
    EXPECT_EQ(r.status, c.status) << c.type << " " << c.input;
    EXPECT_EQ(r.out, c.out) << c.type << " " << c.input;
    EXPECT_EQ(r.err, c.err) << c.type << " " << c.input;
  }
}

}  // namespace vel::testing
