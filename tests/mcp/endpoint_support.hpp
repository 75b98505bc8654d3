// What the MCP endpoint's process tests share: the built service on a demo catalogue as a child
// process, requests put together as text, and a raw HTTP/1.1 connection to the endpoint on
// loopback whose every wait is bounded.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

#include "process.hpp"

namespace vel::testing {

// JSON-RPC messages as an SDK client sends them.
std::string initialize_message(int id);
extern const std::string kInitialized;  // notifications/initialized
extern const std::string kGetPou;       // tools/call get_pou of POU 1 (a TON in the demo)

// A program that serves the MCP endpoint on the catalogue "system.db" beside it, and the
// variables it is given beside the test's environment.
struct Program {
  std::filesystem::path exe;
  std::map<std::string, std::string> env;
};
// The built service; or, when VEL_ENDPOINT_SERVICE is set and not empty, the program it names
// (another build of the service, to run the tests against it).
Program service_program();
// The built test server (tests/mcp/mcp_test_server.cpp: the service's MCP server, database and
// HTTP settings in a small program), given `env`; or, when VEL_ENDPOINT_TEST_SERVER is set and not
// empty, the program it names.
Program test_server_program(std::map<std::string, std::string> env = {});

// The service (or `program`) on a demo catalogue in a folder of its own, its MCP port learnt from
// the `info` tool over standard input (0 when it could not be learnt); optionally under a
// descriptor limit, and with `pous` more POUs in the catalogue (named "POU_1" ..., each answered
// in `search_pous` with about 280 bytes), in no library or in the demo's library of id `library`
// (1 to 3).
struct Service {
  TempDir dir;
  std::unique_ptr<Process> proc;
  std::uint16_t port = 0;

  explicit Service(std::optional<unsigned> nofile = std::nullopt, std::size_t pous = 0,
                   std::optional<std::int64_t> library = std::nullopt, Program program = service_program());
  // The service's own pid: prlimit, when it sets the limit, execs the service in its place.
  pid_t pid() const { return proc->pid(); }
};

// A test suite whose tests share one service, started before the first and stopped after the last.
class ServiceSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { svc = new Service(); }
  static void TearDownTestSuite() {
    delete svc;
    svc = nullptr;
  }
  static inline Service* svc = nullptr;
};

// The head of a POST of `length` bytes of JSON to `target`, with `extra` header lines.
std::string post_head(std::uint16_t port, std::size_t length, const std::string& extra = "",
                      const std::string& target = "/mcp", const std::string& type = "application/json");
// A whole POST of `body`.
std::string post(std::uint16_t port, std::string_view body, const std::string& extra = "");

struct Reply {
  int status = 0;  // 0: no complete reply
  std::string head, body;
  std::size_t length = 0;  // the body's Content-Length
  // The value of the head's field `name` (letters compared without case).
  std::optional<std::string> header(std::string_view name) const;
  // True when the reply says its connection closes after it (`Connection: close`): a client then
  // sends its next request on a new connection (RFC 9112 section 9.6).
  bool closes() const;
};

// One connection to the endpoint; each read and write gives up after the limit it was made with.
class Connection {
 public:
  explicit Connection(std::uint16_t port, std::chrono::milliseconds limit = std::chrono::seconds(2));
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool ok() const { return fd_ >= 0; }  // false when the connection was not made within the limit
  int fd() const { return fd_; }
  bool send(std::string_view data);
  // The next reply (a head, then a body of its Content-Length); with `keep_body` false, the body
  // is read and let go, as a client that streams it elsewhere does.
  Reply reply(bool keep_body = true);

  // What the service does after its replies so far.
  enum class After { Closes, SendsMore, KeepsOpen };
  After after();
  // True, without waiting, when the service has closed the connection (or sent what no request
  // asked for): what a pooling client checks before it reuses a kept connection.
  bool closed_by_peer();

 private:
  bool fill();
  int fd_ = -1;
  std::string buf_;
};

std::ostream& operator<<(std::ostream& os, Connection::After a);

// One visit as an SDK client makes it: a fresh connection, then `initialize`,
// `notifications/initialized` and `tools/call get_pou` back to back on it (on a new one after a
// reply that closes its connection); true when all three are answered rightly.
bool sdk_visit(std::uint16_t port);

// An MCP client that keeps its connection, as a pooling client does: each visit sends
// `initialize`, `notifications/initialized` and `tools/call get_pou` back to back on its kept
// connection, after checking that the service has not closed it (else it connects anew).  The
// call may be given as other text (the same call padded with white space, say).
class KeptClient {
 public:
  explicit KeptClient(std::uint16_t port, std::string call = kGetPou) : port_(port), call_(std::move(call)) {}
  // True when all three are answered rightly.
  bool visit();
  // Connections made so far (the first one included).
  int connections() const { return connections_; }
  // What the last visit that failed got at the step that failed (a 503 with its body, say).
  const std::string& failure() const { return failure_; }

 private:
  std::uint16_t port_;
  std::string call_;
  std::unique_ptr<Connection> conn_;
  int connections_ = 0;
  std::string failure_;
};

// Visits once a second, the first at `from`, while `length` from it has not passed: how many
// visits were made and how many of them `visit` found served.
struct Visits {
  int made = 0, served = 0;
};
Visits visit_each_second(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::duration length,
                         const std::function<bool()>& visit);

// A non-blocking socket connecting to the service on loopback (the connect under way), or -1;
// with `receive_buffer`, its receive buffer set to that many bytes before the connect, so that
// the window it offers is small from the start.
int connect_nonblocking(std::uint16_t port, int receive_buffer = 0);

// Raises this process's soft descriptor limit to `want` (or the hard limit); false when it
// cannot hold `want`.
bool raise_own_limit(rlim_t want);

// A process's resident memory now and at its peak, in bytes, from /proc/<pid>/status; and of it,
// what is the process's own (anonymous), without the pages of files it maps (the catalogue is
// mapped by each of its database connections, and each mapping's pages count in `rss` again).
struct Memory {
  std::size_t rss = 0, peak = 0, own = 0;
};
std::optional<Memory> memory_of(pid_t pid);

// The peak of a process's own memory (`Memory::own`), of which /proc keeps no high-water mark: a
// thread reads it every `every` from the sampler's making until its end.
class OwnMemoryPeak {
 public:
  explicit OwnMemoryPeak(pid_t pid, std::chrono::milliseconds every = std::chrono::milliseconds(10));
  ~OwnMemoryPeak();
  OwnMemoryPeak(const OwnMemoryPeak&) = delete;
  OwnMemoryPeak& operator=(const OwnMemoryPeak&) = delete;
  // The most seen so far, in bytes.
  std::size_t peak() const { return peak_.load(); }

 private:
  void run();
  pid_t pid_;
  std::chrono::milliseconds every_;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> peak_{0};
  std::thread thread_;
};

}  // namespace vel::testing
