// velmaris-dbinit [OPTIONS] PATH: creates a new catalogue database at PATH with the migration, and
// with --demo fills every table with a few sample rows.  A developer tool; the service never
// creates its database.
//
// Exit status: 0 done (or help / version printed), 1 the catalogue could not be made, 2 a bad
// command line (nothing is created then).
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "migration/fixture.hpp"

namespace {

constexpr std::string_view kProgram = "velmaris-dbinit";

enum class Action { Demo, Help, Version, EndOfOptions };

struct OptionSpec {
  std::string_view short_name;  // empty when there is none
  std::string_view long_name;
  Action action;
  std::string_view help;
};

constexpr std::array<OptionSpec, 4> kOptions{{
    {"", "--demo", Action::Demo, "Fill every table with a few sample rows"},
    {"-h", "--help", Action::Help, "Print help"},
    {"-V", "--version", Action::Version, "Print version"},
    {"", "--", Action::EndOfOptions, "End of options: the next argument is PATH even if it begins with '-'"},
}};

std::string usage() {
  std::string s = "Usage: velmaris-dbinit [OPTIONS] PATH\n\n"
                  "Creates a new catalogue database at PATH. An existing file is never overwritten.\n\n"
                  "Options:\n";
  for (const auto& o : kOptions) {
    std::string names = o.short_name.empty() ? "    " : std::string(o.short_name) + ", ";
    names += o.long_name;
    s += "  " + names + std::string(names.size() < 16 ? 16 - names.size() : 1, ' ') + std::string(o.help) + "\n";
  }
  return s;
}

const OptionSpec* find_option(std::string_view arg) {
  for (const auto& o : kOptions)
    if (arg == o.long_name || (!o.short_name.empty() && arg == o.short_name)) return &o;
  return nullptr;
}

int refuse(const std::string& why) {
  std::fprintf(stderr, "%s: %s\n\n%s", kProgram.data(), why.c_str(), usage().c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> path;
  bool demo = false;
  bool options_ended = false;
  // Options are read wherever they stand; the first help or version request, or the first error,
  // decides before anything is created.
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (!options_ended && a.starts_with('-')) {
      const OptionSpec* o = find_option(a);
      if (!o) return refuse("unknown option '" + std::string(a) + "'");
      switch (o->action) {
        case Action::Demo: demo = true; break;
        case Action::EndOfOptions: options_ended = true; break;
        case Action::Help: std::fputs(usage().c_str(), stdout); return 0;
        case Action::Version: std::printf("%s %s\n", kProgram.data(), VEL_VERSION); return 0;
      }
      continue;
    }
    if (path) return refuse("unexpected argument '" + std::string(a) + "': PATH is already '" + *path + "'");
    path = std::string(a);
  }
  if (!path) return refuse("PATH is missing");
  if (path->empty()) return refuse("PATH is empty");
  auto st = vel::migration::create_database(*path, demo);
  if (!st) {
    std::fprintf(stderr, "%s: %s\n", kProgram.data(), st.error().chain().c_str());
    return 1;
  }
  return 0;
}
