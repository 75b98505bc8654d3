// Runs the built velmaris-read with arguments and, when given, standard input.
#pragma once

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

}  // namespace vel::testing
