// The streamable-HTTP sessions of one server: a bounded table keyed by "Mcp-Session-Id".
//
// A session is created by an `initialize` request and holds its peer state; every session serves
// the one immutable handler (tools and prompts) that the table was given.  Most clients never send DELETE, so sessions idle for longer than the expiry are
// dropped, and when the table is full the least recently used session without a request in
// flight makes room.  A session that is serving a request is never evicted.
//
// Thread safety: all members are locked; sessions are shared by the connections that use them.
#pragma once

#include <chrono>
#include <cstdint>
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
  std::mutex mu;  // guards peer, last_used and in_flight
  PeerState peer;
  Clock::time_point last_used;
  int in_flight = 0;
};

class SessionTable {
 public:
  SessionTable(HandlerPtr handler, std::size_t max_sessions, Clock::duration idle_expiry);

  // A new session serving the table's handler, or null when the table is full of
  // sessions that are serving requests.  Expired sessions are dropped first.
  std::shared_ptr<Session> create(Clock::time_point now = Clock::now());
  // The live session with this id, marked as used now and with one more request in flight (the
  // caller must `release` it); null when unknown or expired.
  std::shared_ptr<Session> acquire(std::string_view id, Clock::time_point now = Clock::now());
  void release(const std::shared_ptr<Session>& s, Clock::time_point now = Clock::now());
  // Removes the session; false when it was unknown.
  bool remove(const std::string& id);
  std::size_t size() const;

 private:
  void drop_expired(Clock::time_point now);  // mu_ held
  static std::string new_id();

  HandlerPtr handler_;
  std::size_t max_;
  Clock::duration idle_;
  mutable std::mutex mu_;
  std::map<std::string, std::shared_ptr<Session>, std::less<>> sessions_;
};

}  // namespace vel::mcp
