// A deliberate data race: two threads write one counter without synchronisation.  The
// ThreadSanitizer run must report it (tests.cmake checks the report); a build that lost its
// instrumentation, or a suppression broad enough to hide our own races, makes that test fail.
#include <thread>

namespace {

int unguarded_counter = 0;

void bump() { ++unguarded_counter; }

}  // namespace

int main() {
  std::thread other(bump);
  bump();
  other.join();
  return unguarded_counter == 2 ? 0 : 1;
}
