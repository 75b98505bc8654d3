#include "mcp/session_table.hpp"

#include <sys/random.h>
#include <sys/types.h>

#include <cerrno>
#include <random>

namespace vel::mcp {

SessionTable::SessionTable(HandlerPtr handler, std::size_t max_sessions, Clock::duration idle_expiry)
    : handler_(std::move(handler)), max_(max_sessions), idle_(idle_expiry) {}

std::string SessionTable::new_id() {
  // 128 bits from the kernel's random source: ids must not be guessable by another client.  One
  // getrandom call takes under 1 us; std::random_device here reads RDSEED, about 23 us a 32-bit
  // word on this machine (94 us an id), which a churn of `initialize` requests pays thousands of
  // times a second.
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {  // no getrandom: the slower source
      static thread_local std::random_device rd;
      for (; got < sizeof bytes; ++got) bytes[got] = static_cast<unsigned char>(rd());
    }
  }
  static const char* hex = "0123456789abcdef";
  std::string id;
  id.reserve(2 * sizeof bytes);
  for (unsigned char b : bytes) {
    id.push_back(hex[b >> 4]);
    id.push_back(hex[b & 0xF]);
  }
  return id;
}

void SessionTable::drop_expired(Clock::time_point now) {
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    std::lock_guard lk(it->second->mu);
    if (it->second->in_flight == 0 && now - it->second->last_used > idle_)
      it = sessions_.erase(it);
    else
      ++it;
  }
}

std::shared_ptr<Session> SessionTable::create(Clock::time_point now) {
  auto s = std::make_shared<Session>();
  s->handler = handler_;
  s->last_used = now;
  std::lock_guard lk(mu_);
  drop_expired(now);
  if (sessions_.size() >= max_) {
    // Evict the least recently used session that is not serving a request.
    auto victim = sessions_.end();
    Clock::time_point oldest = Clock::time_point::max();
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
      std::lock_guard slk(it->second->mu);
      if (it->second->in_flight == 0 && it->second->last_used < oldest) {
        oldest = it->second->last_used;
        victim = it;
      }
    }
    if (victim == sessions_.end()) return nullptr;
    sessions_.erase(victim);
  }
  do {
    s->id = new_id();
  } while (sessions_.count(s->id));
  sessions_.emplace(s->id, s);
  return s;
}

std::shared_ptr<Session> SessionTable::acquire(std::string_view id, Clock::time_point now) {
  std::lock_guard lk(mu_);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return nullptr;
  auto s = it->second;
  std::lock_guard slk(s->mu);
  if (s->in_flight == 0 && now - s->last_used > idle_) {
    sessions_.erase(it);
    return nullptr;
  }
  s->last_used = now;
  ++s->in_flight;
  return s;
}

void SessionTable::release(const std::shared_ptr<Session>& s, Clock::time_point now) {
  std::lock_guard slk(s->mu);
  --s->in_flight;
  s->last_used = now;
}

bool SessionTable::remove(const std::string& id) {
  std::lock_guard lk(mu_);
  return sessions_.erase(id) > 0;
}

std::size_t SessionTable::size() const {
  std::lock_guard lk(mu_);
  return sessions_.size();
}

}  // namespace vel::mcp
