/*
 * Drives load at the service under test and measures what it answers, from readers that take their
 * answers at a set pace, floods of requests built to a plan, and probes that visit on fresh
 * connections. Each flood runs one thread that polls non-blocking sockets: a connection that is
 * made leads to a request, a whole answer picks the next request, and a lost connection is
 * replaced on a later round. Clients normally open a session, send the notification that completes
 * it, then repeat their call on the same connection. The probes use blocking connections instead,
 * one thread each, and their times and ids are complete only once those threads are stopped. The
 * body builders make JSON of a chosen size for such requests.
 */
#include "endpoint_floods.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace vel::testing {

std::string search_pous_call(std::size_t limit, std::uint64_t id) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":"search_pous","arguments":{"limit":)" + std::to_string(limit) +
         "}}}";
}

std::string library_pous_call(std::uint64_t id) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":"query_library_pou","arguments":{}}})";
}

// Finds the first "id" key by plain text search, without parsing the JSON, and returns its value
// as written. {"id": 12,"x":0} gives 12, while a string id keeps its quotes, so "12" in quotes
// does not equal the number 12. Nothing is returned when there is no key, no colon after it, or no
// closing quote.
std::optional<std::string> rpc_id(std::string_view body) {
  const std::size_t key = body.find("\"id\"");
  if (key == std::string_view::npos) return std::nullopt;
  // Four is the length of the key with both its quotes.
  std::size_t p = key + 4;
  auto blank = [&] {
    while (p < body.size() && (body[p] == ' ' || body[p] == '\t' || body[p] == '\r' || body[p] == '\n')) ++p;
  };
  blank();
  if (p >= body.size() || body[p] != ':') return std::nullopt;
  ++p;
  blank();
  std::size_t end = p;
  if (end < body.size() && body[end] == '"') {
    end = body.find('"', end + 1);
    if (end == std::string_view::npos) return std::nullopt;
    ++end;
  } else {
    while (end < body.size() && body[end] != ',' && body[end] != '}' && body[end] != ' ') ++end;
  }
  return std::string(body.substr(p, end - p));
}

// Checks a 503 against the id of the request it answers. A request without an id has nothing to
// name and is left out of both counts.
void BusyIds::note(std::optional<std::uint64_t> id, std::string_view body) {
  if (!id) return;
  ++with_id;
  // A body in which no id is found compares unequal too, so it counts as wrong.
  if (rpc_id(body) == std::to_string(*id)) return;
  // The old value of the count is tested, so only the first wrong body is kept as the example, cut
  // to 300 bytes.
  if (!wrong++) first_wrong = "to id " + std::to_string(*id) + ": " + std::string(body.substr(0, 300));
}

void BusyIds::add(const BusyIds& o) {
  // This must come before the sums: it asks whether this side had a wrong id of its own before the
  // other's were added.
  if (!wrong && o.wrong) first_wrong = o.first_wrong;
  with_id += o.with_id;
  wrong += o.wrong;
}

// The limit is captured by value because the reader thread goes on calling the lambda after this
// constructor has returned.
PacedReaders::PacedReaders(std::uint16_t port, std::size_t count, std::size_t limit, Pace pace, int receive_buffer)
    : PacedReaders(port, count, [limit](std::uint64_t id) { return search_pous_call(limit, id); }, pace,
                   receive_buffer) {}

// The pace is held between one byte and the size of the scratch buffer: take() divides by it, and
// reads up to that many bytes into the buffer.
PacedReaders::PacedReaders(std::uint16_t port, std::size_t count, CallText call, Pace pace, int receive_buffer)
    : port_(port),
      pace_{std::clamp<std::size_t>(pace.bytes, 1, sizeof scratch_), pace.every},
      receive_buffer_(receive_buffer),
      call_(std::move(call)),
      clients_(count),
      fds_(count, pollfd{-1, 0, 0}) {
  // Started last, once the members that run() works on are set up.
  thread_ = std::thread([this] { run(); });
}

PacedReaders::~PacedReaders() {
  // The thread must be joined before the descriptors are closed, since it polls and replaces them.
  // Its poll waits at most 10 ms, so it soon sees the flag.
  stop_ = true;
  thread_.join();
  for (auto& p : fds_)
    if (p.fd >= 0) ::close(p.fd);
}

BusyIds PacedReaders::busy_ids() const {
  std::lock_guard lk(ids_mu_);
  return ids_;
}

void PacedReaders::open_one(std::size_t i) {
  clients_[i] = Client{};
  fds_[i] = pollfd{connect_nonblocking(port_, receive_buffer_), POLLOUT, 0};  // -1: tried again next round
}

// Makes the client's next request and clears what was gathered of the last answer. Ids come from
// one counter for all clients of the flood, so a 503 that carries another client's id shows up as
// wrong. The notification has no id, and its 503s are therefore not checked for one.
void PacedReaders::ask(Client& c, Step step) {
  c.step = step;
  c.id = step == Step::Initialized ? std::nullopt : std::optional<std::uint64_t>(next_id_++);
  c.out = step == Step::Initialize    ? post(port_, initialize_message(static_cast<int>(*c.id)))
          : step == Step::Initialized ? post(port_, kInitialized, c.session)
                                      : post(port_, call_(*c.id), c.session);
  c.sent = 0;
  c.head.clear();
  c.refusal.clear();
  c.in_body = false;
}

// The answer has been taken whole: the next request.
void PacedReaders::answered(Client& c) {
  // A 503 is counted and checked at whichever step it comes, before the step decides what follows.
  if (c.status == 503) {
    ++busy_;
    std::lock_guard lk(ids_mu_);
    ids_.note(c.id, c.refusal);
  }
  // The usual path is initialize with 200 and a session id, the notification with 202, then call
  // after call. A call answered 200 or 503 is followed at once by another in the same session.
  // Every other outcome drops to the end, where it counts as another refusal unless it is a 503,
  // and a new session is opened on the same connection.
  if (c.step == Step::Initialize) {
    Reply r;
    r.head = c.head;
    auto sid = r.header("Mcp-Session-Id");
    if (c.status == 200 && sid) {
      c.session = "Mcp-Session-Id: " + *sid + "\r\nMCP-Protocol-Version: 2025-11-25\r\n";
      return ask(c, Step::Initialized);
    }
  } else if (c.step == Step::Initialized) {
    if (c.status == 202) return ask(c, Step::Call);
  } else {
    if (c.status == 200) ++served_;
    if (c.status == 200 || c.status == 503) return ask(c, Step::Call);
  }
  if (c.status != 503) ++other_;
  ask(c, Step::Initialize);
}

// Takes what the client may of its answer; false when the connection has ended.
bool PacedReaders::take(std::size_t i, Clock::time_point now) {
  Client& c = clients_[i];
  const int fd = fds_[i].fd;
  // Leaving the body in the socket means that its first bytes are also read at the client's pace.
  if (!c.in_body) {  // the head, without a byte of the body: what is peeked up to its end
    char peeked[4096];
    const ssize_t n = ::recv(fd, peeked, sizeof peeked, MSG_PEEK);
    if (n <= 0) return n < 0 && (errno == EAGAIN || errno == EINTR);
    const std::size_t kept = c.head.size();
    c.head.append(peeked, static_cast<std::size_t>(n));
    // The search steps back three bytes because the blank line may be split between two reads:
    // with 100 bytes kept, it starts at 97.
    const std::size_t end = c.head.find("\r\n\r\n", kept >= 3 ? kept - 3 : 0);
    // The share of the peeked bytes that belongs to the head. With 100 bytes kept and the blank
    // line found at 148, the head ends at 152, so 52 bytes are taken.
    const std::size_t part = end == std::string::npos ? static_cast<std::size_t>(n) : end + 4 - kept;
    c.head.resize(kept + part);
    // This read removes from the socket exactly what was added to the head; otherwise the next
    // peek would return the same bytes again.
    if (::recv(fd, peeked, part, 0) != static_cast<ssize_t>(part)) return false;
    if (end == std::string::npos) return c.head.size() < 16384;  // longer: no head of this service
    Reply r;
    r.head = c.head;
    // The status digits start at offset 9, after "HTTP/1.1 ". A head of another form gives 0,
    // which answered() counts as another refusal.
    c.status = c.head.starts_with("HTTP/1.") && c.head.size() > 12 ? std::atoi(c.head.c_str() + 9) : 0;
    c.body_left = std::strtoull(r.header("Content-Length").value_or("0").c_str(), nullptr, 10);
    if (c.step == Step::Call && c.status == 200 && c.body_left > answer_size_.load()) answer_size_ = c.body_left;
    c.in_body = true;
    // The first bytes of the body may be taken at once; the pace applies from there.
    c.due = now;
    // An answer without a body ends here. Waiting for more would ask recv for zero bytes, and its
    // result of 0 would pass for the end of the connection.
    if (c.body_left == 0) answered(c);
    return true;
  }
  const bool slow = paced(c);
  // Never asks for more than is left of this answer, so the count below cannot wrap under zero.
  const ssize_t n = ::recv(fd, scratch_, std::min(c.body_left, slow ? pace_.bytes : sizeof scratch_), 0);
  if (n <= 0) return n < 0 && (errno == EAGAIN || errno == EINTR);
  const auto got = static_cast<std::size_t>(n);
  c.body_left -= got;
  // At 1000 bytes every 10 ms, a read of 400 bytes moves the due time on by 4 ms. After a stall of
  // 50 ms the due time is first brought up to 10 ms ago, so a full read makes the next one due
  // now, and the rest of the stall is not made up in a burst.
  if (slow) {
    taken_ += got;
    // The next bytes are due when these would have been at the pace, but no more than one
    // step's worth is made up after a wait for the service.
    c.due = std::max(c.due, now - pace_.every) + pace_.every * got / pace_.bytes;
  } else if (c.status == 503 && c.refusal.size() < 65536) {
    // Kept so that answered() can look for the request's id in it; past 64 KiB the body is still
    // read but dropped.
    c.refusal.append(scratch_, got);
  }
  if (c.body_left == 0) answered(c);
  return true;
}

// Each round reopens lost connections, chooses what each socket waits for, polls, then acts on
// what came. The 10 ms limit on the poll also wakes the readers whose next bytes have fallen due,
// as a socket that waits for nothing would not.
void PacedReaders::run() {
  while (!stop_) {
    auto now = Clock::now();
    for (std::size_t i = 0; i < fds_.size(); ++i) {
      if (fds_[i].fd < 0) open_one(i);
      const Client& c = clients_[i];
      fds_[i].events = c.step == Step::Connecting || c.sent < c.out.size() ? POLLOUT
                       : paced(c) && now < c.due                          ? 0  // a close is still told
                                                                           : POLLIN;
    }
    ::poll(fds_.data(), fds_.size(), 10);
    // The time is taken again because the poll may have slept, and the due times are reckoned from
    // it.
    now = Clock::now();
    for (std::size_t i = 0; i < fds_.size(); ++i) {
      pollfd& p = fds_[i];
      Client& c = clients_[i];
      if (p.fd < 0 || !p.revents) continue;
      bool gone = (p.revents & (POLLERR | POLLHUP)) != 0;
      if (!gone && c.step == Step::Connecting && (p.revents & POLLOUT)) {
        // A socket becomes writable when a non-blocking connect ends, whether it was made or not;
        // SO_ERROR tells which.
        int err = 0;
        socklen_t len = sizeof err;
        gone = ::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0;
        if (!gone) ask(c, Step::Initialize);
      } else if (!gone && c.sent < c.out.size() && (p.revents & POLLOUT)) {
        const ssize_t n = ::send(p.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
        if (n > 0) c.sent += static_cast<std::size_t>(n);
        gone = n < 0 && errno != EAGAIN && errno != EINTR;
      } else if (!gone && (p.revents & POLLIN)) {
        gone = !take(i, now);
      }
      p.revents = 0;
      if (!gone) continue;
      // A connect that failed is still at the connecting step and is not counted as closed.
      if (c.step != Step::Connecting) ++closed_;
      ::close(p.fd);
      p.fd = -1;
    }
  }
}

// Builds head, a list of as many copies of the item as fit, and tail, in at most `size` bytes.
// When head, tail and brackets alone reach that size the list is empty, and the text may then be
// longer than asked.
std::string with_list_of(std::string_view item, std::string_view head, std::string_view tail, std::size_t size) {
  const std::size_t fixed = head.size() + tail.size() + 2;
  // Each item with its comma; the last has none, hence the one added back below. For a size of 100
  // with 20 bytes fixed and the item {}, (80 + 1) / 3 is 27 items, which take 27 * 3 - 1 = 80
  // bytes.
  const std::size_t step = item.size() + 1;
  // `count` of them take step * count - 1 bytes.
  const std::size_t count = size > fixed ? (size - fixed + 1) / step : 0;
  std::string s;
  s.reserve(fixed + step * count);
  s.append(head).push_back('[');
  for (std::size_t i = 0; i < count; ++i) {
    if (i) s.push_back(',');
    s.append(item);
  }
  s.append("]").append(tail);
  return s;
}

std::string with_empty_objects(std::string_view head, std::string_view tail, std::size_t size) {
  return with_list_of("{}", head, tail, size);
}

// Builds an object whose keys all differ, so that a parser cannot fold them into one. The text
// stays within `size` unless head, tail and braces alone pass it.
std::string with_distinct_keys(std::string_view head, std::string_view tail, std::size_t size) {
  static constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string s;
  s.reserve(size);
  s.append(head).push_back('{');
  std::string key = "0";  // counted up in base 36, a digit more each time it runs over
  // The 5 is two quotes, a colon, the value 0 and a comma; the 1 is the closing brace. The first
  // entry has no comma, so the text may end a byte short of what would fit.
  for (bool first = true; s.size() + key.size() + 5 + tail.size() + 1 <= size; first = false) {
    if (!first) s.push_back(',');
    s.append("\"").append(key).append("\":0");
    // Adds one from the last digit leftwards: a digit below z goes up and ends the carry, a z
    // turns to 0 and passes it on. So 1z becomes 20.
    std::size_t at = key.size();
    for (; at > 0; --at) {
      const std::size_t d = kDigits.find(key[at - 1]);
      if (d + 1 < kDigits.size()) {
        key[at - 1] = kDigits[d + 1];
        break;
      }
      key[at - 1] = kDigits[0];
    }
    // The carry ran past the first digit, so the key grows: z became 0 and now becomes 10. No key
    // after the first starts with 0, so none repeats.
    if (at == 0) key.insert(key.begin(), kDigits[1]);
  }
  s.append("}").append(tail);
  return s;
}

// Gives exactly `size` bytes when there is room: 20 bytes fixed and a size of 50 make a string of
// 30. The filler needs no JSON escape, so its length in the text is its length once parsed.
std::string with_long_string(std::string_view head, std::string_view tail, std::size_t size) {
  const std::size_t fixed = head.size() + tail.size() + 2;
  std::string s(head);
  s.push_back('"');
  s.append(size > fixed ? size - fixed : 0, 'x');
  s.append("\"").append(tail);
  return s;
}

std::size_t RequestTally::count(int status) const {
  auto it = statuses.find(status);
  return it == statuses.end() ? 0 : it->second;
}

// Empty when each status seen is an allowed one, which lets a test compare it with an empty string
// and show the rest on failure.
std::string RequestTally::other_than(const std::vector<int>& allowed) const {
  std::string out;
  for (const auto& [status, n] : statuses)
    if (std::find(allowed.begin(), allowed.end(), status) == allowed.end())
      out += " " + std::to_string(n) + " x " + std::to_string(status);
  return out;
}

std::string RequestTally::line() const {
  std::string out = "answers:";
  for (const auto& [status, n] : statuses) out += " " + std::to_string(n) + " x " + std::to_string(status);
  if (statuses.empty()) out += " none";
  out += "; " + std::to_string(busy_without_retry) + " 503s without Retry-After; " + std::to_string(made) +
         " connections made, " + std::to_string(closed) + " closed by the service, " + std::to_string(setup_failed) +
         " sessions not opened; " + std::to_string(lost) + " requests lost after an answer that kept the connection (" +
         std::to_string(lost_sent) + " of them sent whole)";
  if (lost) out += ", the first " + first_lost;
  return out;
}

// The sizes are read from the member because the parameter has already been moved from.
RequestFlood::RequestFlood(std::uint16_t port, FloodPlan plan)
    : port_(port), plan_(std::move(plan)), clients_(plan_.connections), fds_(plan_.connections, pollfd{-1, 0, 0}) {
  // A plan that gives no total gets a bound of a million answers, not an endless flood.
  if (plan_.answers_in_all == 0) plan_.answers_in_all = 1'000'000;
  thread_ = std::thread([this] { run(); });
}

RequestFlood::~RequestFlood() {
  stop_ = true;
  thread_.join();
  for (auto& p : fds_)
    if (p.fd >= 0) ::close(p.fd);
}

RequestTally RequestFlood::tally() const {
  std::lock_guard lk(mu_);
  return tally_;
}

// Opens a connection only while answers are still wanted. With a total of 10, 8 answered and 2
// pending, it opens none but leaves the client ready, in case one of the two is lost; with all 10
// answered the client is closed for good.
void RequestFlood::open_one(std::size_t i) {
  clients_[i] = Client{};
  if (answers_ >= plan_.answers_in_all) {
    clients_[i].step = Step::Closed;
    return;
  }
  if (answers_ + pending_ >= plan_.answers_in_all) return;  // tried again once one of those ends
  fds_[i] = pollfd{connect_nonblocking(port_), POLLOUT, 0};  // -1: tried again next round
}

// Returns false when no further request is wanted, and the caller then closes the connection. A
// flood request claims one of the answers still wanted; the claim is kept over a 503, so asking
// again needs no second one.
bool RequestFlood::ask(Client& c, Step step) {
  if (step == Step::Flood && !c.pending) {
    if (answers_ + pending_ >= plan_.answers_in_all) return false;  // those under way are enough
    c.pending = true;
    ++pending_;
  }
  c.step = step;
  c.out = step == Step::Initialize    ? post(port_, initialize_message(static_cast<int>(next_id_++)))
          : step == Step::Initialized ? post(port_, kInitialized, c.session)
                                      : post(port_, plan_.body(next_id_++), c.session);
  c.sent = 0;
  c.in.clear();
  c.head_end = 0;
  c.body_left = 0;
  return true;
}

// Returns whether the connection goes on, with the next request ready in the client when it does.
// Setup answers are not put in the status counts.
bool RequestFlood::answered(Client& c, int status, const std::string& head, std::string_view body) {
  Reply r;
  r.head = head;
  if (c.step == Step::Initialize) {
    auto sid = r.header("Mcp-Session-Id");
    if (status == 200 && sid) {
      c.session = "Mcp-Session-Id: " + *sid + "\r\nMCP-Protocol-Version: 2025-11-25\r\n";
      return ask(c, Step::Initialized);
    }
    // Only initialize is tried again after a 503; a notification refused with any status counts as
    // a session not opened.
    if (status == 503) return ask(c, Step::Initialize);
  } else if (c.step == Step::Initialized) {
    if (status == 202) return ask(c, Step::Flood);
  } else {
    {
      std::lock_guard lk(mu_);
      ++tally_.statuses[status];
      if (status != 200 && !tally_.first_body.contains(status))
        tally_.first_body[status] = std::string(body.substr(0, 300));
      if (status == 503 && !r.header("Retry-After")) ++tally_.busy_without_retry;
    }
    // A 503 is counted in the statuses but not towards the totals of answers, and the next request
    // goes out without waiting for Retry-After.
    if (status == 503) return ask(c, Step::Flood);  // the same request again
    c.pending = false;
    --pending_;
    ++c.answers;
    ++answers_;
    // Zero sets no limit for a connection.
    if (plan_.answers_per_connection && c.answers >= plan_.answers_per_connection) return false;
    return ask(c, Step::Flood);
  }
  std::lock_guard lk(mu_);
  ++tally_.setup_failed;
  return false;
}

// Records a request lost on a connection that the last answer had promised to keep. The client
// already holds its next request by then, so the bytes sent tell whether the service had been sent
// all of it.
void RequestFlood::ended(const Client& c) {
  if (!c.kept) return;
  std::lock_guard lk(mu_);
  const bool whole = c.sent == c.out.size();
  if (whole) ++tally_.lost_sent;
  if (!tally_.lost++) {
    const char* step = c.step == Step::Initialize    ? "initialize"
                       : c.step == Step::Initialized ? "the notification"
                                                     : "a flood request";
    tally_.first_lost = std::string(step) + " after a " + std::to_string(c.answer_status) + ": " + c.end + ", " +
                        (whole ? "before its answer" : "while it was sent (" + std::to_string(c.sent) + " of " +
                                                           std::to_string(c.out.size()) + " bytes)");
  }
}

// Takes what one read brings, which may finish an answer and hold bytes after it. Ended means the
// service ended the connection; Close means this client gives it up, which is not counted as a
// close by the service.
RequestFlood::Taken RequestFlood::take(std::size_t i) {
  Client& c = clients_[i];
  const ssize_t n = ::recv(fds_[i].fd, scratch_, sizeof scratch_, 0);
  if (n == 0) {
    c.end = "an end of stream";
    return Taken::Ended;
  }
  if (n < 0) {
    if (errno == EAGAIN || errno == EINTR) return Taken::More;
    c.end = errno == ECONNRESET ? "a reset on receive" : "an error on receive";
    return Taken::Ended;
  }
  std::string_view got(scratch_, static_cast<std::size_t>(n));
  while (!got.empty()) {
    if (!c.head_end) {
      const std::size_t kept = c.in.size();
      c.in.append(got);
      const std::size_t end = c.in.find("\r\n\r\n", kept >= 3 ? kept - 3 : 0);
      if (end == std::string::npos) {
        if (c.in.size() > 16384) return Taken::Close;  // no head of this service
        return Taken::More;
      }
      c.head_end = end + 4;
      // Only the bytes of this read that belong to the head are dropped from it; what follows is
      // the body.
      got.remove_prefix(c.head_end - kept);
      c.in.resize(c.head_end);
      Reply r;
      r.head = c.in;
      c.body_left = std::strtoull(r.header("Content-Length").value_or("0").c_str(), nullptr, 10);
    }
    const std::size_t part = std::min(c.body_left, got.size());
    // About 64 KiB of the body is kept for the tally; the rest is counted off but not stored.
    if (c.in.size() < c.head_end + 65536) c.in.append(got.substr(0, part));
    got.remove_prefix(part);
    c.body_left -= part;
    if (c.body_left) return Taken::More;
    // Head and body are copied because answered() prepares the next request, and that clears the
    // buffer they lie in.
    const std::string head = c.in.substr(0, c.head_end);
    const int status = head.starts_with("HTTP/1.") && head.size() > 12 ? std::atoi(head.c_str() + 9) : 0;
    const std::string body = c.in.substr(c.head_end);
    // Must be read before answered(), which replaces the request and its count of bytes sent.
    const bool early = c.sent < c.out.size();  // the request's rest would be read as another
    {
      Reply r;
      r.head = head;
      std::string connection = r.header("Connection").value_or("");
      for (char& ch : connection) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      // Without a "close" the connection is taken as kept, as HTTP/1.1 has it by default.
      c.kept = connection.find("close") == std::string::npos;
      c.answer_status = status;
    }
    // answered() comes first so that an answer ahead of the request's end is still tallied before
    // the connection is closed.
    if (!answered(c, status, head, body) || early) return Taken::Close;
  }
  return Taken::More;
}

void RequestFlood::run() {
  while (!stop_) {
    // Stays false only when each client is closed for good; the thread then marks the flood done
    // and idles until it is stopped.
    bool open = false;
    for (std::size_t i = 0; i < fds_.size(); ++i) {
      if (fds_[i].fd < 0 && clients_[i].step != Step::Closed) open_one(i);
      const Client& c = clients_[i];
      open = open || fds_[i].fd >= 0 || c.step != Step::Closed;
      // Answers are awaited even while a request is being sent, since the service may refuse a
      // large body before it has it all.
      fds_[i].events = c.step == Step::Connecting ? POLLOUT : c.sent < c.out.size() ? POLLOUT | POLLIN : POLLIN;
    }
    if (!open) {
      done_ = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    ::poll(fds_.data(), fds_.size(), 10);
    for (std::size_t i = 0; i < fds_.size(); ++i) {
      pollfd& p = fds_[i];
      Client& c = clients_[i];
      if (p.fd < 0 || !p.revents) continue;
      Taken t = Taken::More;
      if (c.step == Step::Connecting) {
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
          t = Taken::Close;  // not made: tried again
        } else {
          std::lock_guard lk(mu_);
          ++tally_.made;
        }
        // Plans without a session send their flood requests from the start.
        if (t == Taken::More && !ask(c, plan_.session ? Step::Initialize : Step::Flood)) t = Taken::Close;
      } else {
        // Reading comes before sending, so that an answer already here is tallied before a send
        // can fail on a connection the service has closed.
        if (p.revents & POLLIN) t = take(i);
        if (t == Taken::More && c.sent < c.out.size() && (p.revents & POLLOUT)) {
          const ssize_t n = ::send(p.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
          if (n > 0) c.sent += static_cast<std::size_t>(n);
          if (n < 0 && errno != EAGAIN && errno != EINTR) {
            c.end = errno == EPIPE        ? "a broken pipe on send"
                    : errno == ECONNRESET ? "a reset on send"
                                          : "an error on send";
            t = Taken::Ended;
          }
        }
        // A hang-up is acted on only when nothing is left to read; until then the reads above find
        // the last answer and the end.
        if (t == Taken::More && (p.revents & (POLLERR | POLLHUP)) && !(p.revents & POLLIN)) {
          c.end = "a hang-up";
          t = Taken::Ended;
        }
      }
      p.revents = 0;
      if (t == Taken::More) continue;
      if (t == Taken::Ended) {
        // This takes the tally's lock itself, so it has to be called before the lock below is
        // held.
        ended(c);
        std::lock_guard lk(mu_);
        ++tally_.closed;
      }
      ::close(p.fd);
      p.fd = -1;
      if (c.pending) --pending_;  // its request was not answered: another may ask it
      c.pending = false;
      // The total is checked again here, so that clients left over once it is reached do not
      // connect anew.
      c.step = answers_ >= plan_.answers_in_all ? Step::Closed : Step::Connecting;
    }
  }
}

namespace {

// Sends a POST of `body`, its head and body apart when `pause` is set.
bool send_post(Connection& c, std::uint16_t port, std::string_view body, const std::string& extra,
               std::chrono::milliseconds pause) {
  if (pause.count() == 0) return c.send(post(port, body, extra));
  if (!c.send(post_head(port, body.size(), extra))) return false;
  std::this_thread::sleep_for(pause);
  return c.send(body);
}

}  // namespace

// Makes one visit as a client would: initialize, notification, then the call, true only if each
// step is answered as it should be. The session outlives a connection that the service closes
// between steps. The call in `how` must carry id 2, because a 503 to it is checked against that.
bool probe_visit(std::uint16_t port, const VisitOptions& how, BusyIds& ids) {
  auto c = std::make_unique<Connection>(port, std::chrono::seconds(3));
  // The connection is held by pointer so that this helper can replace it between two steps.
  auto got = [&](std::optional<std::uint64_t> id) {
    Reply r = c->reply();
    if (r.status == 503) ids.note(id, r.body);
    if (r.closes()) c = std::make_unique<Connection>(port, std::chrono::seconds(3));  // the next on a new one
    return r;
  };
  if (!c->ok() || !send_post(*c, port, initialize_message(1), "", how.head_pause)) return false;
  Reply r = got(1);
  auto sid = r.header("Mcp-Session-Id");
  if (r.status != 200 || !sid) return false;
  const std::string session = "Mcp-Session-Id: " + *sid + "\r\nMCP-Protocol-Version: 2025-11-25\r\n";
  if (!c->ok() || !send_post(*c, port, kInitialized, session, how.head_pause) || got(std::nullopt).status != 202)
    return false;
  if (!c->ok() || !send_post(*c, port, how.call, session, how.head_pause)) return false;
  r = got(2);
  // The status alone does not do: the body must also hold the expected text.
  return r.status == 200 && r.body.find(how.expect) != std::string::npos;
}

FreshProbers::FreshProbers(std::uint16_t port, int count, VisitOptions how) {
  for (int i = 0; i < count; ++i)
    threads_.emplace_back([this, port, how] {
      BusyIds ids;
      // Visits are due on a fixed schedule, so one that takes longer than a second is followed at
      // once by the next until the schedule is caught up.
      for (auto next = Clock::now(); !stop_; next += std::chrono::seconds(1)) {
        while (!stop_ && Clock::now() < next) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (stop_) break;
        ++visits_;
        const auto start = Clock::now();
        const bool ok = probe_visit(port, how, ids);
        const auto took = Clock::now() - start;
        served_ += ok;
        std::lock_guard lk(mu_);
        // A failed visit is recorded without a time, so that median() still counts it.
        times_.push_back(ok ? std::optional(took) : std::nullopt);
      }
      std::lock_guard lk(mu_);
      // Each thread gathers its ids privately and adds them once, at its end, so the sum is whole
      // only after stop().
      ids_.add(ids);
    });
}

// Visits under way are finished first. A second call finds nothing to join and does no harm.
void FreshProbers::stop() {
  stop_ = true;
  for (auto& t : threads_)
    if (t.joinable()) t.join();
}

// Unserved visits count as slower than any served one: with 6 of 10 served the result is the
// slowest of the six, and with 5 of 10 there is none. The times are read without the lock, so the
// probers must have been stopped.
std::optional<Clock::duration> FreshProbers::median() const {
  std::vector<Clock::duration> served;
  for (const auto& t : times_)
    if (t) served.push_back(*t);
  const std::size_t middle = times_.size() / 2;  // the upper median of all the visits
  if (times_.empty() || middle >= served.size()) return std::nullopt;
  std::nth_element(served.begin(), served.begin() + static_cast<std::ptrdiff_t>(middle), served.end());
  return served[middle];
}

}  // namespace vel::testing
