// The command line: five long options, of which only `url` and `port` take effect (as the
// configuration service's address and port).  `http`, `prefix` and `debug` are accepted and read by
// nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vel::app {

inline constexpr const char* kCommandName = "tamro-system";
inline constexpr const char* kCommandVersion = "0.660.447";

struct Args {
  std::optional<std::uint16_t> http;
  std::optional<std::string> url;
  std::optional<std::uint16_t> port;
  std::optional<std::string> prefix;
  bool debug = false;
  friend bool operator==(const Args&, const Args&) = default;
};

// What parsing decided.  With `args` set the program goes on; otherwise it writes `out` to
// standard output and `err` to standard error and exits with `exit_code` (0 after a help or
// version request, 2 for a rejected command line).
struct ParseOutcome {
  std::optional<Args> args;
  int exit_code = 0;
  std::string out;
  std::string err;
};

// Parses the process arguments (`argv[0]` is the program path).  Each option is "--name value" or
// "--name=value" and may be given once; "-h"/"--help" and "-V"/"--version" answer at once.  The
// arguments are read left to right and the first request or error decides.
ParseOutcome parse_args(const std::vector<std::string>& argv);

// The help listing printed for "--help".
std::string help_text();

}  // namespace vel::app
