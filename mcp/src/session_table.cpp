#include "mcp/session_table.hpp"

#include <sys/random.h>
#include <sys/types.h>

#include <cerrno>
#include <iterator>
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

void SessionTable::move_to(Entry& e, Queue& to) {
  auto at = to.end();
  if (&to != &busy_)
    while (at != to.begin() && (*std::prev(at))->last_used > e.last_used) --at;
  if (e.queue)
    to.splice(at, *e.queue, e.place);
  else
    e.place = to.insert(at, &e);
  e.queue = &to;
}

void SessionTable::erase(Entry& e) {
  e.queue->erase(e.place);
  sessions_.erase(sessions_.find(e.session->id));  // found first: the key lives in the session
}

void SessionTable::drop_expired(Clock::time_point now) {
  for (Queue* q : {&unused_, &used_})
    while (!q->empty() && now - q->front()->last_used > idle_) erase(*q->front());
}

std::shared_ptr<Session> SessionTable::create(Clock::time_point now) {
  auto s = std::make_shared<Session>();
  s->handler = handler_;
  s->id = new_id();
  std::lock_guard lk(mu_);
  drop_expired(now);
  if (sessions_.size() >= max_) {
    const bool unused_first = unused_.size() >= reserve_ || used_.empty();
    Queue& victims = unused_first && !unused_.empty() ? unused_ : used_;
    if (victims.empty()) return nullptr;  // every session is serving a request
    erase(*victims.front());
  }
  while (sessions_.contains(s->id)) s->id = new_id();
  Entry& e = sessions_.try_emplace(s->id).first->second;
  e.session = s;
  e.last_used = now;
  move_to(e, unused_);
  return s;
}

std::shared_ptr<Session> SessionTable::acquire(std::string_view id, Clock::time_point now) {
  std::lock_guard lk(mu_);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return nullptr;
  Entry& e = it->second;
  if (e.in_flight == 0 && now - e.last_used > idle_) {
    erase(e);
    return nullptr;
  }
  e.last_used = now;
  if (e.in_flight++ == 0) move_to(e, busy_);
  return e.session;
}

void SessionTable::release(const std::shared_ptr<Session>& s, Clock::time_point now) {
  std::lock_guard lk(mu_);
  auto it = sessions_.find(s->id);
  if (it == sessions_.end() || it->second.session != s) return;  // removed while it served
  Entry& e = it->second;
  e.last_used = now;
  if (--e.in_flight == 0) move_to(e, used_);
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
