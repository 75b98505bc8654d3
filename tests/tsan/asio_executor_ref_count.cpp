// Reproduces, with Asio alone, ThreadSanitizer's report on the reference count of a type-erased
// executor: an any_io_executor holding an executor too large for its small buffer of 24 bytes (here
// a strand over a type-erased executor) shares it through a count whose last decrement is a
// release fetch_sub followed by an acquire fence
// (boost/asio/detail/atomic_count.hpp).  ThreadSanitizer does not model fences, so when the last
// copy goes on another thread than an earlier one, the delete is reported as racing with that
// earlier decrement.  Run without suppressions the report must appear; with the suppressions file
// it must not (tests.cmake runs both).
#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <optional>
#include <thread>

int main() {
  boost::asio::io_context ctx;
  std::optional<boost::asio::any_io_executor> first(
      boost::asio::make_strand(boost::asio::any_io_executor(ctx.get_executor())));
  std::optional<boost::asio::any_io_executor> second(*first);
  // The flag is relaxed on purpose: it orders nothing, so the only ordering between the two
  // decrements is the count's own release and acquire, as between two tasks of an io_context.
  std::atomic<bool> dropped{false};
  std::thread other([&second, &dropped] {
    second.reset();
    dropped.store(true, std::memory_order_relaxed);
  });
  while (!dropped.load(std::memory_order_relaxed)) std::this_thread::yield();
  first.reset();  // the last copy: deletes the shared target
  other.join();
  return 0;
}
