// The streamable-HTTP sessions of one server: a bounded table keyed by "Mcp-Session-Id".
//
// A session is created by an `initialize` request and holds its peer state; every session serves
// the one immutable handler (tools and prompts) that the table was given.  Most clients never send
// DELETE, so sessions idle for longer than the expiry are dropped.  When the table is full, a new
// session takes the place of an idle one, in this order:
//  - sessions that have served no request since their `initialize` (unused), least recently made
//    first: a client that opens sessions and never uses them, however fast, drops only its own
//    kind, and a session that its client goes on using stays;
//  - then sessions that have (used), least recently used first.
// But while unused sessions hold fewer than a quarter of the table (256 of 1,024), used ones go
// first: with the table full of used sessions (a churn of sessions that each make a request),
// each new session would be dropped by the next one before its client's second request came
// (measured beside such a churn of 2,400 sessions a second: 13 of 22 fresh visits served; 22 of
// 22 with the quarter).  A session that is serving a request is never dropped; when every session
// is, there is no room.  A session's place among the used is taken when a request of it begins;
// the end of a request only marks it idle, as of then, without the table's lock, which every
// request of every client would otherwise take twice.  `acquire` and `create` cost O(log n) in
// the sessions held, a lookup by id and a move to the back of a queue; the idle session to drop
// and the expired ones are found from the fronts, past those serving a request.
//
// Thread safety: all members may be called from any thread; sessions are shared by the
// connections that use them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "mcp/server_handler.hpp"

namespace vel::mcp {

using Clock = std::chrono::steady_clock;
using HandlerPtr = std::shared_ptr<const ServerHandler>;

struct Session {
  std::string id;
  HandlerPtr handler;  // the table's shared handler
  std::mutex mu;       // guards peer
  PeerState peer;
  // Kept by the table: the requests it serves now, and when it last began or ended one.
  std::atomic<int> in_flight{0};
  std::atomic<std::chrono::steady_clock::rep> last_used{0};
};

class SessionTable {
 public:
  SessionTable(HandlerPtr handler, std::size_t max_sessions, Clock::duration idle_expiry);

  // A new session serving the table's handler, or null when the table is full of sessions that
  // are serving requests.  Expired sessions are dropped first; then, at the cap, the idle session
  // that comes first in the order above.
  std::shared_ptr<Session> create(Clock::time_point now = Clock::now());
  // The live session with this id, marked as used now and with one more request in flight (the
  // caller must `release` it); null when unknown or expired.
  std::shared_ptr<Session> acquire(std::string_view id, Clock::time_point now = Clock::now());
  // Ends one request of `s` begun by `acquire`; nothing when `s` has been removed meanwhile.
  void release(const std::shared_ptr<Session>& s, Clock::time_point now = Clock::now());
  // Removes the session; false when it was unknown.
  bool remove(const std::string& id);
  std::size_t size() const;

 private:
  struct Entry;
  using Queue = std::list<Entry*>;
  struct Entry {
    std::shared_ptr<Session> session;
    Queue* queue = nullptr;  // the one of the two below that holds `place`
    Queue::iterator place;
  };

  // Moves `e` from its queue (none when new) to the back of `used`.
  void move_to(Entry& e, Queue& to);
  void erase(Entry& e);
  // The first of `q` that serves no request, or its end.
  static Queue::iterator first_idle(Queue& q);
  void drop_expired(Clock::time_point now);
  static std::string new_id();

  HandlerPtr handler_;
  std::size_t max_;
  std::size_t reserve_;  // the places of a full table that used sessions leave to unused ones
  Clock::duration idle_;
  mutable std::mutex mu_;  // guards all below
  std::map<std::string, Entry, std::less<>> sessions_;
  // The sessions that have served no request since their `initialize`, least recently made first,
  // and those that have, in the order their last requests began.
  Queue unused_, used_;
};

}  // namespace vel::mcp
