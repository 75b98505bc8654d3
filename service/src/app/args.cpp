/*
 * Turns the process arguments into a `ParseOutcome` in one pass. The `kOptions` table drives the
 * matching, the help listing and the option names in error texts, and `seen` runs parallel to it.
 * A help or version request, or the first argument refused, returns from inside the loop with
 * `args` unset; only a pass that reaches the end hands over the collected `Args`.
 */
#include "app/args.hpp"

#include <array>
#include <string_view>

#include "base/platform.hpp"
#include "base/text.hpp"

namespace vel::app {

namespace {

constexpr std::string_view kUsage = "Usage: tamro-system [OPTIONS]";

enum class Kind { U16, Text, Flag };

struct OptionSpec {
  std::string_view name;
  std::string_view value_name;
  Kind kind;
};

// The five options in declaration order.
constexpr std::array<OptionSpec, 5> kOptions{{
    {"http", "HTTP", Kind::U16},
    {"url", "URL", Kind::Text},
    {"port", "PORT", Kind::U16},
    {"prefix", "PREFIX", Kind::Text},
    {"debug", "DEBUG", Kind::Flag},
}};

// Gives "--port <PORT>" for an option with a value and "--debug" for the flag.
std::string display_name(const OptionSpec& o) {
  std::string s = "--" + std::string(o.name);
  if (o.kind != Kind::Flag) s += " <" + std::string(o.value_name) + ">";
  return s;
}

ParseOutcome reject(const std::string& message) {
  ParseOutcome r;
  r.exit_code = 2;
  r.err = "error: " + message + "\n\n" + std::string(kUsage) +
          "\n\nFor more information, try '--help'.\n";
  return r;
}

// An integer from 0 to 65535: decimal digits with one optional leading "+".
std::optional<std::uint16_t> parse_u16(std::string_view s) {
  // Only one sign comes off: "+80" is read as 80, while "++80" still carries a "+" into the digit
  // parser.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  return text::parse_u16(s);
}

}  // namespace

std::string help_text() {
  std::string s = std::string(kUsage) + "\n\nOptions:\n";
  for (const auto& o : kOptions) s += "      " + display_name(o) + "\n";
  s += "  -h, --help              Print help\n";
  s += "  -V, --version           Print version\n";
  return s;
}

ParseOutcome parse_args(const std::vector<std::string>& argv) {
  Args args;
  std::array<bool, kOptions.size()> seen{};
  bool options_ended = false;  // after "--" every argument is positional

  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    // An empty string and a lone "-" count as positional, and the length test also makes `a[1]`
    // readable further down. No positional argument is accepted, so "--" succeeds only as the last
    // one.
    if (options_ended || a.size() < 2 || a[0] != '-') {
      if (!text::is_valid_utf8(a)) return reject("invalid UTF-8 was detected in an argument");
      return reject("unexpected argument '" + a + "' found");
    }
    if (a == "--") {
      options_ended = true;
      continue;
    }
    if (a == "-h" || a == "--help") return ParseOutcome{.exit_code = 0, .out = help_text()};
    if (a == "-V" || a == "--version")
      return ParseOutcome{.exit_code = 0,
                          .out = std::string(kCommandName) + " " + kCommandVersion + "\n"};
    if (a[1] != '-') {
      // Short options other than -h and -V do not exist.
      if (!text::is_valid_utf8(a)) return reject("invalid UTF-8 was detected in an argument");
      return reject("unexpected argument '" + a + "' found");
    }

    std::string_view body = std::string_view(a).substr(2);
    std::optional<std::string> inline_value;
    // The first "=" splits, so "--url=a=b" gives "a=b" and "--url=" gives a value that is present
    // but empty.
    if (auto eq = body.find('='); eq != std::string_view::npos) {
      inline_value = std::string(body.substr(eq + 1));
      body = body.substr(0, eq);
    }
    // The table size stands for "not found"; names must match in full, so "--pre" is unknown.
    std::size_t idx = kOptions.size();
    for (std::size_t k = 0; k < kOptions.size(); ++k)
      if (kOptions[k].name == body) idx = k;
    if (idx == kOptions.size()) {
      if (!text::is_valid_utf8(a)) return reject("invalid UTF-8 was detected in an argument");
      return reject("unexpected argument '--" + std::string(body) + "' found");
    }
    const OptionSpec& opt = kOptions[idx];
    // Tested before the value is looked for, so "--port 1 --port" reports the repetition and not a
    // missing value.
    if (seen[idx])
      return reject("the argument '" + display_name(opt) + "' cannot be used multiple times");
    seen[idx] = true;

    if (opt.kind == Kind::Flag) {
      // Even "--debug=" is refused, since an empty inline value is still a value.
      if (inline_value)
        return reject("unexpected value '" + *inline_value + "' for '--" + std::string(opt.name) +
                      "' found; no more were expected");
      args.debug = true;
      continue;
    }

    std::string value;
    if (inline_value) {
      value = std::move(*inline_value);
    } else {
      // The next argument is the value, unless it looks like another option.
      if (i + 1 >= argv.size() || (argv[i + 1].size() > 1 && argv[i + 1][0] == '-'))
        return reject("a value is required for '" + display_name(opt) + "' but none was supplied");
      // Stepping `i` keeps the loop from reading the value again as an argument. A longer value
      // that starts with "-" needs the "=" form.
      value = argv[++i];
    }
    if (!text::is_valid_utf8(value))
      return reject("invalid UTF-8 was detected in the value of '" + display_name(opt) + "'");

    // The assignments below rely on there being just two options of each valued kind; a third
    // would land in `port` or `prefix`.
    if (opt.kind == Kind::U16) {
      auto n = parse_u16(value);
      if (!n)
        return reject("invalid value '" + value + "' for '" + display_name(opt) +
                      "': expected an integer from 0 to 65535");
      (opt.name == "http" ? args.http : args.port) = *n;
    } else {
      (opt.name == "url" ? args.url : args.prefix) = std::move(value);
    }
  }
  return ParseOutcome{.args = std::move(args)};
}

}  // namespace vel::app
