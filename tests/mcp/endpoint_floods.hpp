// Floods and probes that the MCP endpoint's memory and account tests share: MCP clients that read
// their answers at a pace, clients that send large requests again and again, clients that visit
// on fresh connections as SDK clients do (timed, and optionally sending each POST's head apart
// from its body), and what the 503s they get say.
#pragma once

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "endpoint_support.hpp"

namespace vel::testing {

using Clock = std::chrono::steady_clock;

// The service's memory budget for bodies and answers (HttpSettings::memory_budget).
constexpr std::size_t kBudget = std::size_t{256} << 20;
constexpr std::size_t kMiB = std::size_t{1} << 20;

// A `tools/call search_pous` for `limit` POUs, with JSON-RPC id `id`.
std::string search_pous_call(std::size_t limit, std::uint64_t id = 2);
// A `tools/call query_library_pou` with no library name (every POU with its library), with
// JSON-RPC id `id`.
std::string library_pous_call(std::uint64_t id = 2);

// The text of a `tools/call` with JSON-RPC id `id`.
using CallText = std::function<std::string(std::uint64_t id)>;

// The JSON-RPC id of a reply's body as it is written (`1`, `"a"`, `null`), or none when the body
// names no id.
std::optional<std::string> rpc_id(std::string_view body);

// What the 503s a client got said of the requests they refused: those whose request had an id,
// and of them those whose body did not carry that id (with the first such body).
struct BusyIds {
  std::size_t with_id = 0;
  std::size_t wrong = 0;
  std::string first_wrong;
  // Counts a 503 `body` to a request of id `id` (none: a notification).
  void note(std::optional<std::uint64_t> id, std::string_view body);
  void add(const BusyIds& o);
};

// What a flood's connections were answered, counted as they ended.
struct FloodTally {
  std::size_t served = 0;  // a call answered 200 and taken whole
  std::size_t busy = 0;    // 503, to any request
  std::size_t other = 0;   // any other refusal
  std::size_t closed = 0;  // connections the service closed after they were made
};

// How fast a reader takes the body of its call's answer: `bytes` (at most 64 KiB) every `every`.
struct Pace {
  std::size_t bytes;
  std::chrono::microseconds every;
};

// MCP clients, each on a connection of its own whose receive buffer is set to `receive_buffer`
// bytes (so that the kernel does not take a large answer at once for it), that open a session
// and call `search_pous` for `limit` POUs (or make the call `call` tells).  The heads of the answers, and the bodies of the
// session's answers and of refusals, are taken as they come; the body of the call's answer at
// `pace`.  When that has been taken whole, or the call is refused (503), the client asks again at
// once on the same connection; any other refusal starts a new session on it; each connection the
// service closes is opened again, with a new session.  Every request that has an id has one of
// its own.  One thread polls them all, every wait bounded.
class PacedReaders {
 public:
  PacedReaders(std::uint16_t port, std::size_t count, std::size_t limit, Pace pace, int receive_buffer);
  PacedReaders(std::uint16_t port, std::size_t count, CallText call, Pace pace, int receive_buffer);
  ~PacedReaders();
  PacedReaders(const PacedReaders&) = delete;
  PacedReaders& operator=(const PacedReaders&) = delete;
  FloodTally tally() const { return {served_.load(), busy_.load(), other_.load(), closed_.load()}; }
  // Bytes of the call's answers' bodies taken so far, by all the clients.
  std::uint64_t taken() const { return taken_.load(); }
  // The largest body of a call's answer announced so far (its Content-Length).
  std::size_t answer_size() const { return answer_size_.load(); }
  BusyIds busy_ids() const;

 private:
  enum class Step { Connecting, Initialize, Initialized, Call };
  struct Client {
    Step step = Step::Connecting;
    std::string out;  // the request being sent, and how much of it is
    std::size_t sent = 0;
    std::optional<std::uint64_t> id;  // the request's id (none: the notification)
    std::string head;                 // the answer's head so far
    bool in_body = false;  // the head is whole: its status, and the bytes of its body still to come
    int status = 0;
    std::size_t body_left = 0;
    std::string refusal;    // the body of a 503 so far
    std::string session;    // the session's header lines
    Clock::time_point due;  // when the paced body's next bytes may be taken
  };

  void open_one(std::size_t i);
  void ask(Client& c, Step step);
  bool paced(const Client& c) const { return c.in_body && c.step == Step::Call && c.status == 200; }
  void answered(Client& c);
  bool take(std::size_t i, Clock::time_point now);
  void run();

  std::uint16_t port_;
  Pace pace_;
  int receive_buffer_;
  CallText call_;
  std::uint64_t next_id_ = 1;
  std::vector<Client> clients_;
  std::vector<pollfd> fds_;
  char scratch_[65536];
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> served_{0}, busy_{0}, other_{0}, closed_{0}, answer_size_{0};
  std::atomic<std::uint64_t> taken_{0};
  mutable std::mutex ids_mu_;
  BusyIds ids_;
  std::thread thread_;
};

// A JSON text of `size` bytes at most: `head`, then an array of as many `item` as fit, then `tail`.
std::string with_list_of(std::string_view item, std::string_view head, std::string_view tail, std::size_t size);
// A JSON text of `size` bytes at most: `head`, then an array of as many `{}` as fit, then `tail`.
std::string with_empty_objects(std::string_view head, std::string_view tail, std::size_t size);
// A JSON text of `size` bytes at most: `head`, then an object of as many members `"<key>":0` as
// fit, their keys the numbers from 0 written in base 36 ("0" ... "9", "a" ... "z", "10" ...), all
// different and short, then `tail`.
std::string with_distinct_keys(std::string_view head, std::string_view tail, std::size_t size);
// A JSON text of `size` bytes at most: `head`, then a string of as many `x` as fit, then `tail`.
std::string with_long_string(std::string_view head, std::string_view tail, std::size_t size);

// What a RequestFlood does.
struct FloodPlan {
  std::size_t connections = 1;  // at once
  // The body of each flood request, for its JSON-RPC id (each request has an id of its own).
  std::function<std::string(std::uint64_t id)> body;
  bool session = true;  // each connection opens a session (`initialize`, then the notification) first
  // A connection is closed by the client once its requests have had this many answers other than
  // 503 (0: never), and another is opened in its place.
  std::size_t answers_per_connection = 0;
  // The flood's requests answered other than 503 in all: no request is started once those
  // answered and those under way make this many (0: a million, more than a flood gets before it
  // is stopped).
  std::size_t answers_in_all = 0;
};

// What a RequestFlood's requests were answered.
struct RequestTally {
  std::map<int, std::size_t> statuses;    // the flood requests' answers, by status
  std::map<int, std::string> first_body;  // the first body of each status but 200, its first 300 bytes
  std::size_t busy_without_retry = 0;     // 503s without a Retry-After
  std::size_t made = 0;                   // connections made
  std::size_t closed = 0;                 // connections the service closed (or reset) before the client did
  std::size_t setup_failed = 0;           // sessions not opened (not 200 to `initialize`, not 202 to the notification)
  // Requests lost: the service ended their connection (a reset, a broken pipe or its end, while
  // the request was being sent or before its answer came) after an answer on it that did not say
  // `Connection: close`, which told the client it could send the next.  Of them, those whose
  // request had been sent whole; and how the first was lost.
  std::size_t lost = 0;
  std::size_t lost_sent = 0;
  std::string first_lost;
  std::size_t count(int status) const;
  // Every answer with a status not among `allowed`, as " N x status" each; empty when there is none.
  std::string other_than(const std::vector<int>& allowed) const;
  // The figures on one line.
  std::string line() const;
};

// Clients that each send `plan.body` again and again on a connection of their own, as `plan`
// tells, and read each answer whole at full speed: a 503 is asked again at once (Retry-After is
// checked, not waited for), any other answer is followed by the next request; each connection
// the service closes is opened again (with a new session).  An answer that comes before its
// request has been sent whole ends its connection.  One thread polls them all, every wait
// bounded; the destructor closes every connection.
// Thread safety: `tally` and `done` may be called from any thread while the flood runs.
class RequestFlood {
 public:
  RequestFlood(std::uint16_t port, FloodPlan plan);
  ~RequestFlood();
  RequestFlood(const RequestFlood&) = delete;
  RequestFlood& operator=(const RequestFlood&) = delete;
  RequestTally tally() const;
  // True once `plan.answers_in_all` answers have come and every connection is closed.
  bool done() const { return done_.load(); }

 private:
  enum class Step { Connecting, Initialize, Initialized, Flood, Closed };
  // What a read left of a connection: more to come, ended by the service, or to be closed by the client.
  enum class Taken { More, Ended, Close };
  struct Client {
    Step step = Step::Connecting;
    std::string out;  // the request being sent, and how much of it is
    std::size_t sent = 0;
    std::string in;   // the answer so far (its body at most 64 KiB of it)
    std::size_t head_end = 0;  // past the head's blank line, once it has come (0: not yet)
    std::size_t body_left = 0;
    std::size_t answers = 0;  // to flood requests, other than 503
    bool pending = false;     // a flood request is under way (sent, or asked again after a 503)
    bool kept = false;        // an answer has come whole on the connection, and did not say `Connection: close`
    int answer_status = 0;    // that answer's status
    const char* end = "";     // how the service's end of the connection was seen
    std::string session;      // the session's header lines
  };

  void open_one(std::size_t i);
  // Starts the request of `step`; false when it is a new flood request and those answered and
  // under way are already `plan.answers_in_all`.
  bool ask(Client& c, Step step);
  // The answer to `c`'s request is whole; false when its connection is to be closed.
  bool answered(Client& c, int status, const std::string& head, std::string_view body);
  // Reads what has come.
  Taken take(std::size_t i);
  // The service ended `c`'s connection: counts the request under way as lost when the answer
  // before it kept the connection.
  void ended(const Client& c);
  void run();

  std::uint16_t port_;
  FloodPlan plan_;
  std::uint64_t next_id_ = 1;
  std::size_t answers_ = 0, pending_ = 0;  // flood requests answered (but with 503), and under way; on the thread only
  std::vector<Client> clients_;
  std::vector<pollfd> fds_;
  char scratch_[65536];
  std::atomic<bool> stop_{false}, done_{false};
  mutable std::mutex mu_;
  RequestTally tally_;
  std::thread thread_;
};

// How a probe visits: the text of its `tools/call` (id 2) and what its answer must hold, and
// the pause between each POST's head and its body (none: each POST is sent in one piece).
struct VisitOptions {
  std::string call = kGetPou;
  std::string expect = "TON";
  std::chrono::milliseconds head_pause{0};
};

// One visit as an SDK client makes it (see sdk_visit), as `how` tells: true when all three are
// answered rightly.  Each 503 it gets is noted in `ids`.
bool probe_visit(std::uint16_t port, const VisitOptions& how, BusyIds& ids);

// Clients that each visit once a second on a fresh connection, as an SDK client does, until they
// are stopped; a visit under way when they are is finished and counted, with how long it took.
class FreshProbers {
 public:
  FreshProbers(std::uint16_t port, int count, VisitOptions how = {});
  ~FreshProbers() { stop(); }
  FreshProbers(const FreshProbers&) = delete;
  FreshProbers& operator=(const FreshProbers&) = delete;
  void stop();
  int visits() const { return visits_.load(); }
  int served() const { return served_.load(); }
  // The median time of a visit, a visit not served counting as longer than any served one (none
  // when no visit was made, or when not even half were served); after `stop`.
  std::optional<Clock::duration> median() const;
  // The 503s the visits got; after `stop`.
  const BusyIds& busy_ids() const { return ids_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> visits_{0}, served_{0};
  std::mutex mu_;
  std::vector<std::optional<Clock::duration>> times_;  // none: not served
  BusyIds ids_;
  std::vector<std::thread> threads_;
};

}  // namespace vel::testing
