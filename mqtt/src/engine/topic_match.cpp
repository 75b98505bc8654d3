#include "engine/topic_match.hpp"

namespace vel::mqtt {
namespace {

// Takes the next level off `s` (up to the next '/').  `done` is set once the last level was taken.
struct LevelCursor {
  std::string_view s;
  bool done = false;
  std::string_view next() {
    auto p = s.find('/');
    std::string_view lvl;
    if (p == std::string_view::npos) {
      lvl = s;
      done = true;
    } else {
      lvl = s.substr(0, p);
      s.remove_prefix(p + 1);
    }
    return lvl;
  }
};

}  // namespace

bool matches_topic(std::string_view filter, std::string_view topic) {
  if (filter == "#") return true;
  LevelCursor f{filter}, t{topic};
  for (;;) {
    if (f.done) return t.done;
    const std::string_view fl = f.next();
    if (fl == "#") return true;
    if (t.done) return false;
    const std::string_view tl = t.next();
    if (fl != "+" && fl != tl) return false;
  }
}

}  // namespace vel::mqtt
