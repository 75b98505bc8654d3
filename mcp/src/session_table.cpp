#include "mcp/session_table.hpp"

#include <sys/random.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <random>

namespace vel::mcp {

SessionTable::SessionTable(HandlerPtr handler, std::size_t max_sessions, Clock::duration idle_expiry)
    : handler_(std::move(handler)), max_(max_sessions), reserve_(max_sessions / 4), idle_(idle_expiry) {}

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

namespace {

Clock::time_point last_used(const Session& s) {
  return Clock::time_point(Clock::duration(s.last_used.load(std::memory_order_relaxed)));
}

bool idle(const Session& s) { return s.in_flight.load(std::memory_order_acquire) == 0; }

}  // namespace

void SessionTable::move_to(Entry& e, Queue& to) {
  if (e.queue)
    to.splice(to.end(), *e.queue, e.place);
  else
    e.place = to.insert(to.end(), &e);
  e.queue = &to;
}

void SessionTable::erase(Entry& e) {
  e.queue->erase(e.place);
  sessions_.erase(sessions_.find(e.session->id));  // found first: the key lives in the session
}

SessionTable::Queue::iterator SessionTable::first_idle(Queue& q) {
  return std::find_if(q.begin(), q.end(), [](const Entry* e) { return idle(*e->session); });
}

// From each queue's front: the idle sessions expired by then go, and the first that has not ends
// the look (one behind it ended its last request before it, not much).
void SessionTable::drop_expired(Clock::time_point now) {
  for (Queue* q : {&unused_, &used_})
    for (auto it = q->begin(); it != q->end();) {
      const Session& s = *(*it)->session;
      if (!idle(s)) {
        ++it;
        continue;
      }
      if (now - last_used(s) <= idle_) break;
      erase(**it++);
    }
}

std::shared_ptr<Session> SessionTable::create(Clock::time_point now) {
  auto s = std::make_shared<Session>();
  s->handler = handler_;
  s->id = new_id();
  s->last_used.store(now.time_since_epoch().count(), std::memory_order_relaxed);
  std::lock_guard lk(mu_);
  drop_expired(now);
  if (sessions_.size() >= max_) {
    const auto used = first_idle(used_);
    const bool unused_first = unused_.size() >= reserve_ || used == used_.end();
    if (unused_first && !unused_.empty())
      erase(*unused_.front());
    else if (used != used_.end())
      erase(**used);
    else
      return nullptr;  // every session is serving a request
  }
  while (sessions_.contains(s->id)) s->id = new_id();
  Entry& e = sessions_.try_emplace(s->id).first->second;
  e.session = s;
  move_to(e, unused_);
  return s;
}

std::shared_ptr<Session> SessionTable::acquire(std::string_view id, Clock::time_point now) {
  std::lock_guard lk(mu_);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return nullptr;
  Entry& e = it->second;
  Session& s = *e.session;
  if (idle(s) && now - last_used(s) > idle_) {
    erase(e);
    return nullptr;
  }
  s.in_flight.fetch_add(1, std::memory_order_relaxed);
  s.last_used.store(now.time_since_epoch().count(), std::memory_order_relaxed);
  move_to(e, used_);
  return e.session;
}

// Its place was taken when the request began; a session removed meanwhile is marked all the same.
void SessionTable::release(const std::shared_ptr<Session>& s, Clock::time_point now) {
  s->last_used.store(now.time_since_epoch().count(), std::memory_order_relaxed);
  s->in_flight.fetch_sub(1, std::memory_order_release);
}

bool SessionTable::remove(const std::string& id) {
  std::lock_guard lk(mu_);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return false;
  erase(it->second);
  return true;
}

std::size_t SessionTable::size() const {
  std::lock_guard lk(mu_);
  return sessions_.size();
}

}  // namespace vel::mcp
