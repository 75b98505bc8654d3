/*
 * Starts a service process on a freshly made catalogue, learns its HTTP port over standard input,
 * and speaks HTTP/1.1 to that port through raw sockets. Requests are built as plain text and
 * handed to a connection, which reads replies out of one buffer, so bytes past one reply stay
 * there for the next. The client visits build on this: `initialize` must come first, because the
 * session id in its answer goes into the headers of the two requests that follow. Failures come
 * back as values (port 0, status 0, false, an empty optional). The rest paces visits, raises the
 * descriptor limit and samples memory from /proc.
 */
#include "endpoint_support.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace vel::testing {

namespace fs = std::filesystem;

std::string initialize_message(int id) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},)"
         R"("clientInfo":{"name":"endpoint-test","version":"1"}}})";
}
const std::string kInitialized = R"({"jsonrpc":"2.0","method":"notifications/initialized"})";
const std::string kGetPou =
    R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_pou","arguments":{"pou_id":1}}})";

namespace {

// Adds `count` POUs to the catalogue at `path`, in one transaction, in no library or in `library`.
bool add_pous(const fs::path& path, std::size_t count, std::optional<std::int64_t> library) {
  // Each step runs only while `ok` holds, but the finalize and the close at the end run on every
  // path: SQLite hands out a handle even when an open fails, and finalizing a null statement does
  // nothing.
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  ok = ok && sqlite3_prepare_v2(db,
                                "INSERT INTO tamro_pou (name, pou_type, category_name, description, library_id, "
                                "created_at) VALUES (?, 'FUNCTION_BLOCK', 'Load', 'a row of the memory tests, as "
                                "long as a real description', ?, '2024-01-01T00:00:00Z')",
                                -1, &st, nullptr) == SQLITE_OK;
  // Bound once, before the loop: sqlite3_reset keeps the bindings, so each row gets the same
  // library while only the name is bound anew.
  ok = ok && (library ? sqlite3_bind_int64(st, 2, *library) : sqlite3_bind_null(st, 2)) == SQLITE_OK;
  for (std::size_t i = 1; ok && i <= count; ++i) {
    const std::string name = "POU_" + std::to_string(i);
    ok = sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK && sqlite3_step(st) == SQLITE_DONE &&
         sqlite3_reset(st) == SQLITE_OK;
  }
  sqlite3_finalize(st);
  // After a failed row the COMMIT is skipped, and closing the database rolls the open transaction
  // back: the catalogue gains `count` rows or none.
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

}  // namespace

namespace {

// The path in the environment variable `name`, said on standard output, or `built` when it is
// unset or empty.
fs::path chosen(const char* name, const char* built) {
  const char* named = std::getenv(name);
  if (!named || !*named) return built;
  std::printf("%s: %s, not the built %s\n", name, named, built);
  return named;
}

}  // namespace

Program service_program() { return {chosen("VEL_ENDPOINT_SERVICE", VELMARIS_PATH), {}}; }

Program test_server_program(std::map<std::string, std::string> env) {
  return {chosen("VEL_ENDPOINT_TEST_SERVER", MCP_TEST_SERVER_PATH), std::move(env)};
}

Service::Service(std::optional<unsigned> nofile, std::size_t pous, std::optional<std::int64_t> library,
                 Program program) {
  const fs::path exe = install_copy(program.exe, dir.path());
  // The single quotes keep a folder name with spaces one word for the shell that std::system runs.
  std::string cmd = std::string(DBINIT_PATH) + " '" + (dir / "system.db").string() + "' --demo";
  if (std::system(cmd.c_str()) != 0) return;
  if (pous && !add_pous(dir / "system.db", pous, library)) return;
  program.env["OBSERVE_ERROR_LOG"] = (dir / "observe-errors.log").string();
  Process::Options o{.exe = exe, .env = std::move(program.env), .cwd = dir.path()};
  if (nofile) {
    // With a limit of 64 the command becomes `--nofile=64:64 <exe>`: soft and hard limit are both
    // set, so an unprivileged service cannot raise its own again.
    const std::string n = std::to_string(*nofile);
    o.args = {"--nofile=" + n + ":" + n, exe.string()};
    o.exe = PRLIMIT_PATH;
  }
  proc = std::make_unique<Process>(std::move(o));
  const std::string init = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26",)"
                           R"("capabilities":{},"clientInfo":{"name":"endpoint-test","version":"1"}}})";
  // The answer to `initialize` is read before anything else is written, so that the next line read
  // belongs to the `info` call. The notification that follows has no id and so gets no answer to
  // wait for.
  if (!proc->write_stdin(init + "\n") || !proc->read_line(std::chrono::seconds(15))) return;
  proc->write_stdin(kInitialized + "\n");
  // The test server answers on standard input before its HTTP endpoint is bound, with port 0:
  // asked again, a few times, until it names one.
  for (int asked = 0; asked < 20 && port == 0; ++asked) {
    if (asked) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    proc->write_stdin(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"info","arguments":{}}})"
                      "\n");
    auto info = proc->read_line(std::chrono::seconds(15));
    if (!info) return;
    auto at = info->find("http://127.0.0.1:");
    if (at != std::string::npos) port = static_cast<std::uint16_t>(std::stoul(info->substr(at + 17)));
  }
}

// `extra` is put in as it stands, so each of its lines must end with its own "\r\n", or it would
// run into Content-Length. `length` is only announced: the caller decides how much body it sends,
// and when.
std::string post_head(std::uint16_t port, std::size_t length, const std::string& extra, const std::string& target,
                      const std::string& type) {
  return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nContent-Type: " + type +
         "\r\nAccept: application/json, text/event-stream\r\n" + extra +
         "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

std::string post(std::uint16_t port, std::string_view body, const std::string& extra) {
  return post_head(port, body.size(), extra) + std::string(body);
}

namespace {

bool iequals(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
  // The casts are needed since std::tolower is undefined for negative values, which a plain char
  // can have.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool Reply::closes() const {
  const auto v = header("Connection");
  if (!v) return false;
  std::string lower(*v);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // A search rather than a comparison, since the field may hold a list: "foo, Close" counts as
  // well.
  return lower.find("close") != std::string::npos;
}

std::optional<std::string> Reply::header(std::string_view name) const {
  // `p` stands on the line end before the field to be read, so the status line is skipped. In
  // "HTTP/1.1 200 OK\r\nA: b\r\n\r\n" it starts at 15, the field is read from 17 to 21, then the
  // empty line at 23, and 23 + 2 is no longer below the size of 25. The first field of that name
  // wins.
  for (std::size_t p = head.find("\r\n"); p != std::string::npos && p + 2 < head.size();) {
    p += 2;
    std::size_t e = head.find("\r\n", p);
    std::string_view line = std::string_view(head).substr(p, e - p);
    if (auto colon = line.find(':'); colon != std::string_view::npos && iequals(line.substr(0, colon), name)) {
      std::string_view v = line.substr(colon + 1);
      while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
      while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
      return std::string(v);
    }
    p = e;
  }
  return std::nullopt;
}

// The connect is made without blocking so that poll can bound it; afterwards the socket is made
// blocking again, with the same limit on each single read and write. `fd_` is set last, so a
// failure on the way leaves ok() false.
Connection::Connection(std::uint16_t port, std::chrono::milliseconds limit) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int r = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  if (r != 0 && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    // Writable means only that the connect has ended, a refused one included; SO_ERROR tells
    // which.
    int err = 0;
    socklen_t len = sizeof err;
    if (::poll(&p, 1, static_cast<int>(limit.count())) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 &&
        err == 0)
      r = 0;
  }
  if (r != 0) {
    ::close(fd);
    return;
  }
  ::fcntl(fd, F_SETFL, 0);
  // 2500 ms becomes 2 s and 500,000 µs. The limit must be above 0, since a zero time here means
  // waiting without end.
  timeval tv{static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>(limit.count() % 1000 * 1000)};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  int one = 1;  // each write goes out as it is made, so that a request sent in pieces arrives so
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  fd_ = fd;
}

Connection::~Connection() {
  if (fd_ >= 0) ::close(fd_);
}

bool Connection::send(std::string_view data) {
  while (!data.empty()) {
    // One call may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed connection into an error instead of a SIGPIPE that would end the test process. On
    // false, part of the data may already have gone out.
    ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// False stands for an orderly end, an error and the time limit alike; only errno tells them apart,
// and KeptClient::visit relies on that.
bool Connection::fill() {
  char chunk[16384];
  ssize_t n;
  do n = ::recv(fd_, chunk, sizeof chunk, 0);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  buf_.append(chunk, static_cast<std::size_t>(n));
  return true;
}

// The status is filled in last, so a reply cut short keeps status 0 even when its head has been
// read. Bytes beyond the reply stay in `buf_`.
Reply Connection::reply(bool keep_body) {
  Reply r;
  std::size_t end;
  while ((end = buf_.find("\r\n\r\n")) == std::string::npos)
    if (!fill()) return r;
  r.head = buf_.substr(0, end + 4);
  buf_.erase(0, end + 4);
  // Without a Content-Length the body counts as empty and nothing more is read.
  std::size_t length = 0;
  if (auto cl = r.header("Content-Length")) length = std::stoul(*cl);
  r.length = length;
  if (keep_body) {
    while (buf_.size() < length)
      if (!fill()) return r;
    r.body = buf_.substr(0, length);
    buf_.erase(0, length);
  } else {
    // With a length of 100,000 and 3,000 bytes buffered, 97,000 are left to read. When the buffer
    // holds more than the body, `left` is 0 and the excess stays. Each read asks for at most
    // `left`, so it cannot swallow the start of a next reply.
    std::size_t left = length - std::min(length, buf_.size());
    buf_.erase(0, length);
    static thread_local char chunk[1 << 16];
    while (left > 0) {
      const ssize_t n = ::recv(fd_, chunk, std::min(left, sizeof chunk), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return r;
      left -= static_cast<std::size_t>(n);
    }
  }
  // In "HTTP/1.1 200 OK" the code starts at offset 9 and ends before 12, so a head longer than 12
  // holds all three digits.
  if (r.head.starts_with("HTTP/1.") && r.head.size() > 12) r.status = std::atoi(r.head.c_str() + 9);
  return r;
}

// May wait as long as the connection's limit. A byte it reads is put back into `buf_`, so a later
// reply() still finds it.
Connection::After Connection::after() {
  if (!buf_.empty()) return After::SendsMore;
  char c;
  ssize_t n;
  do n = ::recv(fd_, &c, 1, 0);
  while (n < 0 && errno == EINTR);
  if (n > 0) {
    buf_.push_back(c);
    return After::SendsMore;
  }
  if (n == 0 || errno == ECONNRESET) return After::Closes;
  return After::KeepsOpen;  // nothing within the limit
}

bool Connection::closed_by_peer() {
  pollfd p{fd_, POLLIN, 0};
  // An end of the connection also makes the socket readable, so one poll covers both cases. For a
  // connection that was never made, poll passes over the negative descriptor and this returns
  // false; ok() has to be asked as well.
  if (!buf_.empty() || ::poll(&p, 1, 0) != 0) return true;  // nothing is to come unasked
  return false;
}

bool sdk_visit(std::uint16_t port) {
  auto c = std::make_unique<Connection>(port, std::chrono::seconds(3));
  auto ask = [&](const std::string& request) {
    if (!c->ok() || !c->send(request)) return Reply{};
    Reply r = c->reply();
    if (r.closes()) c = std::make_unique<Connection>(port, std::chrono::seconds(3));
    return r;
  };
  Reply r = ask(post(port, initialize_message(1)));
  auto sid = r.header("Mcp-Session-Id");
  if (r.status != 200 || !sid) return false;
  const std::string session = "Mcp-Session-Id: " + *sid + "\r\nMCP-Protocol-Version: 2025-11-25\r\n";
  if (ask(post(port, kInitialized, session)).status != 202) return false;
  r = ask(post(port, kGetPou, session));
  // The body is looked at too, because a JSON-RPC error can arrive with status 200.
  return r.status == 200 && r.body.find("TON") != std::string::npos;
}

bool KeptClient::visit() {
  if (!conn_ || conn_->closed_by_peer()) {
    conn_ = std::make_unique<Connection>(port_, std::chrono::seconds(3));
    ++connections_;
  }
  // What the step got: an answer's status and the start of its body, or that none came whole
  // (the connection ended, or nothing within the limit).
  auto fail = [&](const char* step, const Reply* r = nullptr) {
    failure_ = step;
    if (r && r->status) {
      failure_ += ": " + std::to_string(r->status) + " " + r->body.substr(0, 200);
    } else if (r) {
      // A read that hits its time limit sets EAGAIN, while an orderly end returns 0 and leaves
      // errno as it was.
      const bool late = errno == EAGAIN || errno == EWOULDBLOCK;
      failure_ += late ? ": no whole answer within 3 s" : ": the connection ended before a whole answer";
    }
    // The connection is dropped because a late answer to the failed request could otherwise be
    // taken for the answer to the next visit's first one.
    conn_.reset();
    return false;
  };
  auto reply = [&] {
    errno = 0;  // so that a reply cut short tells its end from its time limit
    Reply r = conn_->reply();
    if (r.closes()) {  // the next request goes on a new connection
      conn_ = std::make_unique<Connection>(port_, std::chrono::seconds(3));
      ++connections_;
    }
    return r;
  };
  if (!conn_->ok()) return fail("connect");
  if (!conn_->send(post(port_, initialize_message(1)))) return fail("send initialize");
  Reply r = reply();
  auto sid = r.header("Mcp-Session-Id");
  if (r.status != 200 || !sid) return fail("initialize", &r);
  const std::string session = "Mcp-Session-Id: " + *sid + "\r\nMCP-Protocol-Version: 2025-11-25\r\n";
  if (!conn_->send(post(port_, kInitialized, session))) return fail("send notifications/initialized");
  r = reply();
  if (r.status != 202) return fail("notifications/initialized", &r);
  if (!conn_->send(post(port_, call_, session))) return fail("send the call");
  r = reply();
  if (r.status != 200 || r.body.find("TON") == std::string::npos) return fail("the call", &r);
  return true;
}

std::ostream& operator<<(std::ostream& os, Connection::After a) {
  switch (a) {
    case Connection::After::Closes: return os << "closed";
    case Connection::After::SendsMore: return os << "answered more";
    case Connection::After::KeepsOpen: return os << "kept open";
  }
  return os;
}

Visits visit_each_second(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::duration length,
                         const std::function<bool()>& visit) {
  Visits visits;
  const auto end = from + length;
  // The times are counted from `from`, so a slow visit does not shift the later ones: those
  // overdue are made at once, without a pause. The clock is tested before the sleep, so quick
  // visits over 20 s fall at 0, 1 and so on up to 20, which makes 21.
  for (auto next = from; std::chrono::steady_clock::now() < end; next += std::chrono::seconds(1)) {
    std::this_thread::sleep_until(next);
    ++visits.made;
    visits.served += visit();
  }
  return visits;
}

int connect_nonblocking(std::uint16_t port, int receive_buffer) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd >= 0 && receive_buffer > 0 &&
      ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer) != 0) {
    ::close(fd);
    return -1;
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // EINPROGRESS is the usual outcome and counts as success; the caller finds out later whether the
  // connect succeeded, and has to close the descriptor.
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}

bool raise_own_limit(rlim_t want) {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return false;
  if (lim.rlim_cur >= want) return true;
  // A hard limit below `want` is still made use of: with soft 512, hard 1024 and `want` 4096, the
  // soft limit rises to 1024 and the result is false.
  lim.rlim_cur = lim.rlim_max == RLIM_INFINITY ? want : std::min(want, lim.rlim_max);
  return ::setrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur >= want;
}

std::optional<Memory> memory_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  Memory m;
  bool rss = false, peak = false;
  for (std::string line; std::getline(in, line);) {
    // The kernel gives these values in kB: "VmRSS:  2048 kB" becomes 2,097,152 bytes, as strtoull
    // skips the leading space and stops before the unit.
    auto kib = [&] { return std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10) * 1024; };
    if (line.starts_with("VmRSS:")) m.rss = kib(), rss = true;
    if (line.starts_with("VmHWM:")) m.peak = kib(), peak = true;
    if (line.starts_with("RssAnon:")) m.own = kib();
  }
  // A process that is gone has no status file, so no line is read and nothing is returned. A
  // missing RssAnon is no failure: `own` then stays 0.
  if (!rss || !peak) return std::nullopt;
  return m;
}

OwnMemoryPeak::OwnMemoryPeak(pid_t pid, std::chrono::milliseconds every) : pid_(pid), every_(every) {
  if (auto m = memory_of(pid_)) peak_ = m->own;  // at once, so that the peak holds the start
  thread_ = std::thread([this] { run(); });
}

OwnMemoryPeak::~OwnMemoryPeak() {
  // The flag must be set before the join, or run() would not end. The wait is about one interval,
  // as the thread may be asleep.
  stop_ = true;
  thread_.join();
}

void OwnMemoryPeak::run() {
  for (auto next = std::chrono::steady_clock::now(); !stop_; next += every_) {
    // Once the thread runs, it alone writes `peak_`, so testing and then storing needs no atomic
    // exchange. A rise and fall between two readings goes unseen, and a failed reading leaves the
    // peak as it was.
    if (auto m = memory_of(pid_); m && m->own > peak_.load()) peak_ = m->own;
    std::this_thread::sleep_until(next);
  }
}

}  // namespace vel::testing
