// The built service as a child process: a copy of the binary in a temporary folder, standard input
// a pipe held by the test, every wait bounded.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

// GCC 12 takes asio's coroutine frame allocator for a mismatched new/delete (a false positive).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/this_coro.hpp>

#include "mqtt/codec.hpp"
#include "mqtt/ws_stream.hpp"
#include "process.hpp"

namespace vel::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kInitialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26",)"
    R"("capabilities":{},"clientInfo":{"name":"startup-test","version":"1"}}})"
    "\n";
constexpr const char* kInitialized = R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                                     "\n";

// A folder holding a copy of the service, optionally with a catalogue made by the migration.
struct Install {
  TempDir dir;
  fs::path exe;
  enum class Db { None, Demo, NotADatabase };

  explicit Install(Db db) {
    exe = install_copy(VELMARIS_PATH, dir.path());
    const fs::path db_path = dir / "system.db";
    if (db == Db::Demo) {
      std::string cmd = std::string(DBINIT_PATH) + " '" + db_path.string() + "' --demo";
      EXPECT_EQ(std::system(cmd.c_str()), 0);
    } else if (db == Db::NotADatabase) {
      write_file(db_path, std::string(4096, 'x'));
    }
  }

  // `env` is added to the error log's setting, and may replace it.
  Process start(std::vector<std::string> args = {}, std::map<std::string, std::string> env = {}) {
    env.emplace("OBSERVE_ERROR_LOG", (dir / "observe-errors.log").string());
    return Process({.exe = exe, .args = std::move(args), .env = std::move(env), .cwd = dir.path()});
  }
};

// True when the process has a handler installed for `sig` (its caught-signal mask says so).
bool catches(pid_t pid, int sig) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with("SigCgt:")) continue;
    unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return (mask >> (sig - 1)) & 1;
  }
  return false;
}

bool wait_until_catches(pid_t pid, int sig, std::chrono::milliseconds bound = 10s) {
  auto end = Clock::now() + bound;
  while (Clock::now() < end) {
    if (catches(pid, sig)) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// The TCP ports on which the process listens on 127.0.0.1.
std::set<std::uint16_t> listening_ports(pid_t pid) {
  std::set<std::string> inodes;
  const fs::path fd_dir = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fd_dir, ec)) {
    auto target = fs::read_symlink(e.path(), ec).string();
    if (target.starts_with("socket:[")) inodes.insert(target.substr(8, target.size() - 9));
  }
  std::set<std::uint16_t> ports;
  std::ifstream tcp("/proc/" + std::to_string(pid) + "/net/tcp");
  std::string line;
  std::getline(tcp, line);  // header
  while (std::getline(tcp, line)) {
    std::istringstream in(line);
    std::string slot, local, remote, state, queues, timer, retr, uid, timeout, inode;
    in >> slot >> local >> remote >> state >> queues >> timer >> retr >> uid >> timeout >> inode;
    if (state == "0A" && local.starts_with("0100007F:") && inodes.count(inode))
      ports.insert(static_cast<std::uint16_t>(std::stoul(local.substr(9), nullptr, 16)));
  }
  return ports;
}

// POSTs an MCP initialize to http://127.0.0.1:`port`/mcp and returns the response head and body
// (at most a few kilobytes; reads are bounded by a receive time-out).
std::string post_initialize(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  timeval tv{.tv_sec = 5, .tv_usec = 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string out;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    std::string body(kInitialize);
    body.pop_back();
    std::string req = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                      "\r\nContent-Type: application/json\r\nAccept: application/json, "
                      "text/event-stream\r\nConnection: close\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\n\r\n" + body;
    if (::send(fd, req.data(), req.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(req.size())) {
      char buf[4096];
      ssize_t n;
      while (out.size() < 65536 && (n = ::recv(fd, buf, sizeof buf, 0)) > 0) out.append(buf, n);
    }
  }
  ::close(fd);
  return out;
}

// Completes the MCP handshake over standard input and output.
void handshake(Process& p) {
  ASSERT_TRUE(p.write_stdin(kInitialize));
  auto line = p.read_line(15s);
  ASSERT_TRUE(line.has_value()) << "stderr: " << p.err();
  EXPECT_NE(line->find("\"id\":1"), std::string::npos) << *line;
  EXPECT_NE(line->find("\"serverInfo\""), std::string::npos) << *line;
  ASSERT_TRUE(p.write_stdin(kInitialized));
}

// Calls the `info` tool over standard input and returns the answer line.
std::optional<std::string> call_info(Process& p) {
  if (!p.write_stdin(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"info","arguments":{}}})"
                     "\n"))
    return std::nullopt;
  return p.read_line(15s);
}

// Subscribes to every topic of the broker at `port`, publishes `payload` on `topic` and stores
// the payload that comes back on that topic in `*got`.
boost::asio::awaitable<void> exchange(std::uint16_t port, std::string topic, std::string payload,
                                      std::optional<std::string>* got) {
  using namespace vel::mqtt;
  // Everything sent is encoded before the first suspension.
  const std::string hello = encode(Connect{.client_id = std::string("startup-probe")}) +
                            encode(Subscribe{1, {Subscription{std::string("#"), QoS::AtMostOnce}}});
  Publish message;
  message.topic = topic;
  message.payload = payload;
  const std::string publish = encode(message);
  auto ws = co_await WsStream::connect(co_await boost::asio::this_coro::executor, "127.0.0.1", port);
  if (!ws) co_return;
  if (!co_await (*ws)->write(hello)) co_return;
  Decoder dec;
  bool published = false;
  std::string in;
  for (;;) {
    in.clear();
    if (!co_await (*ws)->read_some(in)) co_return;
    dec.feed(in);
    bool suback = false;
    for (;;) {
      auto r = dec.next();
      if (!r) co_return;
      if (!*r) break;
      if (std::holds_alternative<Suback>(**r)) suback = true;
      const auto* pub = std::get_if<Publish>(&**r);
      if (pub && pub->topic == topic) {
        *got = pub->payload;
        co_return;
      }
    }
    if (suback && !published) {
      published = true;
      if (!co_await (*ws)->write(publish)) co_return;
    }
  }
}

// The payload that came back from `exchange`; nullopt when anything failed or the bound ran out.
std::optional<std::string> through_broker(std::uint16_t port, const std::string& topic, const std::string& payload) {
  boost::asio::io_context ctx;
  std::optional<std::string> got;
  boost::asio::co_spawn(ctx, exchange(port, topic, payload, &got), boost::asio::detached);
  ctx.run_for(10s);
  return got;
}

TEST(StartupProcess, HelpAndVersion) {
  struct Case {
    std::vector<std::string> args;
    std::string out_part;
    bool exact;
  } cases[] = {
      {{"--version"}, "tamro-system 0.660.447\n", true},
      {{"-V"}, "tamro-system 0.660.447\n", true},
      {{"--help"}, "Usage: tamro-system", false},
      {{"-h"}, "--port <PORT>", false},
  };
  Install install(Install::Db::None);  // start-up would fail: these never get that far
  for (const auto& c : cases) {
    auto p = install.start(c.args);
    EXPECT_EQ(p.wait(), 0) << c.args[0];
    if (c.exact) {
      EXPECT_EQ(p.out(), c.out_part);
    } else {
      EXPECT_NE(p.out().find(c.out_part), std::string::npos) << p.out();
    }
    EXPECT_EQ(p.err(), "");
  }
}

TEST(StartupProcess, RejectedCommandLinesExitTwoBeforeStartUp) {
  const std::vector<std::vector<std::string>> cases = {
      {"--port", "65536"}, {"--url", "a", "--url", "b"}, {"--nope"}, {"--debug=1"},
      {"--port"},          {"extra"},
  };
  // With a catalogue present a start-up would serve and never exit by itself: an exit with 2 and
  // no output shows that nothing started.
  Install install(Install::Db::Demo);
  for (const auto& args : cases) {
    auto p = install.start(args);
    EXPECT_EQ(p.wait(), 2) << args[0];
    EXPECT_EQ(p.out(), "");
    EXPECT_NE(p.err().find("Usage: tamro-system"), std::string::npos) << p.err();
    EXPECT_EQ(p.err().find("Database"), std::string::npos) << p.err();
  }
  EXPECT_FALSE(fs::exists(install.dir / "observe-errors.log"));
}

TEST(StartupProcess, DatabaseFailuresEndStartUpWithStatusOne) {
  for (auto db : {Install::Db::None, Install::Db::NotADatabase}) {
    Install install(db);
    auto p = install.start({"--port", "0"});
    ASSERT_EQ(p.wait(), 1) << p.err();
    EXPECT_EQ(p.out(), "");
    // The hints go to standard error first (no log destination exists yet), then the error.
    const std::string err = p.err();
    auto at = err.find("\nError: Database connection failed: ");
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find("Error: ", at + 2), std::string::npos) << "one error report";
    EXPECT_NE(err.find("Please ensure system.db exists in the same directory as the executable."),
              std::string::npos);
    EXPECT_NE(err.find("If using encryption, verify TAMRO_DB_KEY is correct."), std::string::npos);
    EXPECT_LT(err.find("If using encryption"), at);
    if (db == Install::Db::None) {
      EXPECT_FALSE(fs::exists(install.dir / "system.db"));
    }
  }
}

// The number of times `part` occurs in `text`.
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Settings that cannot be used are said once on standard error, before any log file exists, and
// the service serves all the same: an error log in a folder that does not exist (named as given),
// a lane spin that is no number from 0 to 1000 (the default used instead).
TEST(StartupProcess, UnusableSettingsAreSaidOnceAndTheServiceServes) {
  Install install(Install::Db::Demo);
  const std::string missing_log = (install.dir / "no-such-folder" / "errors.log").string();
  struct Case {
    std::map<std::string, std::string> env;
    std::string said;  // the line's text after its time stamp and level
  };
  const Case cases[] = {
      {{{"OBSERVE_ERROR_LOG", missing_log}},
       "sendraco::app: Failed to initialize telemetry service: 无法创建 observe-errors.log 文件: \"" + missing_log +
           "\": No such file or directory"},
      {{{"VEL_LANE_SPIN_US", "5000"}},
       "vel::rt: VEL_LANE_SPIN_US \"5000\" is not a whole number of microseconds from 0 to 1000; the lanes poll for "},
      {{{"VEL_LANE_SPIN_US", "abc"}}, "vel::rt: VEL_LANE_SPIN_US \"abc\" is not a whole number of microseconds"},
      {{{"VEL_LANE_SPIN_US", "-1"}}, "vel::rt: VEL_LANE_SPIN_US \"-1\" is not a whole number of microseconds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env.begin()->first + "=" + c.env.begin()->second);
    auto p = install.start({}, c.env);
    handshake(p);
    EXPECT_TRUE(call_info(p).has_value());
    p.signal(SIGINT);
    EXPECT_EQ(p.wait(20s), 0) << p.err();
    EXPECT_EQ(count_of(p.err(), c.said), 1u) << p.err();
    EXPECT_EQ(count_of(p.err(), "VEL_LANE_SPIN_US"), c.env.count("VEL_LANE_SPIN_US")) << p.err();
  }
  EXPECT_FALSE(fs::exists(install.dir / "no-such-folder"));
}

TEST(StartupProcess, TerminationSignalsShutDownWithStatusZeroAfterThePause) {
  for (int sig : {SIGINT, SIGTERM}) {
    Install install(Install::Db::Demo);
    auto p = install.start();
    handshake(p);  // serving, so the interrupt handler is in place
    ASSERT_TRUE(catches(p.pid(), sig));
    const auto sent = Clock::now();
    p.signal(sig);
    EXPECT_EQ(p.wait(20s), 0) << "signal " << sig << "\n" << p.err();
    EXPECT_GE(Clock::now() - sent, 500ms);
  }
}

TEST(StartupProcess, StdioClientClosingItsInputEndsTheService) {
  Install install(Install::Db::Demo);
  auto p = install.start();
  handshake(p);
  auto answer = call_info(p);
  ASSERT_TRUE(answer.has_value());
  EXPECT_NE(answer->find("http://127.0.0.1:"), std::string::npos) << *answer;
  p.close_stdin();
  EXPECT_EQ(p.wait(20s), 0) << p.err();
}

TEST(StartupProcess, InputClosedAtOnceKeepsServingHttpUntilInterrupted) {
  Install install(Install::Db::Demo);
  auto p = install.start();
  p.close_stdin();
  ASSERT_TRUE(wait_until_catches(p.pid(), SIGINT)) << p.err();

  // The HTTP transport answers an MCP initialize on one of the loopback listeners.
  bool answered = false;
  for (int attempt = 0; attempt < 100 && !answered; ++attempt) {
    for (auto port : listening_ports(p.pid())) {
      auto response = post_initialize(port);
      if (response.starts_with("HTTP/1.1 200") && response.find("serverInfo") != std::string::npos)
        answered = true;
    }
    if (!answered) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(answered);
  EXPECT_TRUE(p.running());
  EXPECT_EQ(p.out(), "");

  p.signal(SIGINT);
  EXPECT_EQ(p.wait(20s), 0) << p.err();
}

// Start-up does not start the traffic logger: messages pass the broker and none is written down.
TEST(StartupProcess, TrafficThroughTheBrokerLeavesNoTrafficLog) {
  Install install(Install::Db::Demo);
  auto p = install.start();
  handshake(p);
  auto answer = call_info(p);
  ASSERT_TRUE(answer.has_value());
  const auto at = answer->find("http://127.0.0.1:");
  ASSERT_NE(at, std::string::npos) << *answer;
  const auto mcp_port = static_cast<std::uint16_t>(std::stoul(answer->substr(at + 17)));
  auto ports = listening_ports(p.pid());
  ports.erase(mcp_port);
  ASSERT_EQ(ports.size(), 1u) << "the broker's port";

  const std::string msg = R"({"text": "hi", "from": "velmaris", "to": "quessaril", "msg": {"VariableText": "x"}})";
  EXPECT_EQ(through_broker(*ports.begin(), "a/b", msg), msg);
  p.signal(SIGINT);
  EXPECT_EQ(p.wait(20s), 0) << p.err();
  EXPECT_FALSE(fs::exists(install.dir / "mqtt_log.txt"));
}

}  // namespace
}  // namespace vel::testing
