// Reproduces, with the standard library alone, ThreadSanitizer's report on a std::timed_mutex
// taken by try_lock_for: libstdc++ 12 takes it with pthread_mutex_clocklock, which neither GCC 12's
// nor clang 14's runtime intercepts, so the lock is never seen and the unlock is reported as
// "unlock of an unlocked mutex".  Run without suppressions the report must appear; with the
// suppressions file it must not (tests.cmake runs both).
#include <chrono>
#include <mutex>

int main() {
  std::timed_mutex mu;
  if (!mu.try_lock_for(std::chrono::milliseconds(100))) return 1;
  mu.unlock();
  return 0;
}
