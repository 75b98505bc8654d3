// velmaris-dbinit PATH [--demo]: creates a new catalogue database at PATH with the migration, and
// with --demo fills every table with a few sample rows.  A developer tool; the service never
// creates its database.
#include <cstdio>
#include <string>

#include "migration/fixture.hpp"

int main(int argc, char** argv) {
  std::string path;
  bool demo = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--demo") {
      demo = true;
    } else if (path.empty() && !a.starts_with("--")) {
      path = a;
    } else {
      path.clear();
      break;
    }
  }
  if (path.empty()) {
    std::fprintf(stderr, "usage: velmaris-dbinit PATH [--demo]\n");
    return 2;
  }
  auto st = vel::migration::create_database(path, demo);
  if (!st) {
    std::fprintf(stderr, "velmaris-dbinit: %s\n", st.error().chain().c_str());
    return 1;
  }
  return 0;
}
