#include "connection_table.hpp"

#include <algorithm>
#include <utility>

namespace vel::mcp {

namespace {

bool stalled(const ShedCandidate& c, Clock::time_point now, Clock::duration stall) {
  return c.since + stall <= now;
}

}  // namespace

std::optional<std::size_t> shed_choice(std::span<const ShedCandidate> open, Clock::time_point now,
                                       Clock::duration stall) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < open.size(); ++i) {
    const ShedCandidate& c = open[i];
    if (!sheddable(c.stage) || (c.stage == Stage::Answering && !stalled(c, now, stall))) continue;
    if (!best || c.since < open[*best].since) best = i;
  }
  return best;
}

std::vector<std::size_t> writers_to_close(std::span<const ShedCandidate> open, std::size_t total, std::size_t budget,
                                          Clock::time_point now, Clock::duration stall) {
  std::vector<std::size_t> writers;
  if (total <= budget) return writers;
  for (std::size_t i = 0; i < open.size(); ++i)
    if (open[i].stage == Stage::Answering && open[i].held > 0 && stalled(open[i], now, stall)) writers.push_back(i);
  std::sort(writers.begin(), writers.end(), [&](std::size_t a, std::size_t b) { return open[a].since < open[b].since; });
  std::size_t freed = 0, n = 0;
  while (n < writers.size() && total - freed > budget) freed += open[writers[n++]].held;
  writers.resize(n);
  return writers;
}

bool MemoryReturn::after_period(std::size_t peak) {
  most_ = std::max(most_, peak);
  if (most_ < high_ || peak > most_ / 4) return false;
  most_ = 0;
  return true;
}

std::shared_ptr<ConnectionSlot> ConnectionTable::admit(std::function<void()> shed, std::function<void()> wake,
                                                       Clock::time_point now) {
  auto slot = std::make_shared<ConnectionSlot>();
  slot->shed_ = std::move(shed);
  slot->wake_ = std::move(wake);
  slot->enter(Stage::Headers, now);
  std::lock_guard lk(mu_);
  if (open_.size() >= limits_.capacity && !shed_locked(now)) return nullptr;
  slot->index_ = open_.size();
  slot->listed_ = true;
  open_.push_back(slot);
  return slot;
}

bool ConnectionTable::shed_one(Clock::time_point now) {
  std::lock_guard lk(mu_);
  return shed_locked(now);
}

void ConnectionTable::candidates_locked() {
  scratch_.clear();
  scratch_.reserve(open_.size());
  for (const auto& s : open_) scratch_.push_back({s->stage(), s->since(), s->held_});
}

bool ConnectionTable::shed_locked(Clock::time_point now) {
  candidates_locked();
  auto victim = shed_choice(scratch_, now, limits_.stall);
  if (!victim) return false;
  std::shared_ptr<ConnectionSlot> s = open_[*victim];
  unlist(*s);
  s->shed_();
  grant_waiting();
  return true;
}

bool ConnectionTable::close_writers_locked(Clock::time_point now) {
  if (held_ <= limits_.budget) return false;
  candidates_locked();
  std::vector<std::shared_ptr<ConnectionSlot>> victims;
  for (std::size_t i : writers_to_close(scratch_, held_, limits_.budget, now, limits_.stall))
    victims.push_back(open_[i]);
  for (auto& s : victims) {
    unlist(*s);
    s->shed_();
  }
  if (!victims.empty()) grant_waiting();
  return held_ > limits_.budget;
}

// A slot leaves the count when it leaves the list: a shed connection's memory goes with it a
// moment later, and counting it meanwhile would close further writers for memory already freed.
void ConnectionTable::unlist(ConnectionSlot& slot) {
  slot.listed_ = false;
  held_ -= slot.held_;
  slot.held_ = 0;
  if (slot.wanted_) {
    slot.wanted_ = 0;
    std::erase_if(waiting_, [&](const auto& w) { return w.get() == &slot; });
  }
  std::size_t i = slot.index_;
  if (i + 1 != open_.size()) {
    open_[i] = std::move(open_.back());
    open_[i]->index_ = i;
  }
  open_.pop_back();
}

void ConnectionTable::leave(ConnectionSlot& slot) {
  std::lock_guard lk(mu_);
  if (!slot.listed_) return;
  unlist(slot);
  grant_waiting();
}

std::size_t ConnectionTable::size() const {
  std::lock_guard lk(mu_);
  return open_.size();
}

void ConnectionTable::add_held(ConnectionSlot& slot, std::size_t bytes) {
  slot.held_ += bytes;
  held_ += bytes;
  peak_ = std::max(peak_, held_);
}

// A reservation that fits is granted; so is one that would not fit even alone once the slot
// holds all that is held, so that it is not kept waiting for ever.
bool ConnectionTable::fits(const ConnectionSlot& slot, std::size_t bytes) const {
  return held_ == slot.held_ || held_ + bytes <= limits_.budget;
}

bool ConnectionTable::reserve(ConnectionSlot& slot, std::size_t bytes, bool always) {
  std::lock_guard lk(mu_);
  if (!slot.listed_) return true;  // shed: it is closing, and no longer counted
  if (always || (fits(slot, bytes) && waiting_.empty())) {
    add_held(slot, bytes);
    return true;
  }
  slot.wanted_ = bytes;
  waiting_.push_back(open_[slot.index_]);
  return false;
}

void ConnectionTable::withdraw(ConnectionSlot& slot) {
  std::lock_guard lk(mu_);
  if (!slot.wanted_) return;
  slot.wanted_ = 0;
  std::erase_if(waiting_, [&](const auto& w) { return w.get() == &slot; });
  grant_waiting();  // those behind it may fit now
}

void ConnectionTable::grant_waiting() {
  while (!waiting_.empty()) {
    ConnectionSlot& s = *waiting_.front();
    if (!fits(s, s.wanted_)) return;
    add_held(s, s.wanted_);
    s.wanted_ = 0;
    waiting_.pop_front();
    if (s.wake_) s.wake_();
  }
}

bool ConnectionTable::charge(ConnectionSlot& slot, std::size_t bytes, Clock::time_point now) {
  std::lock_guard lk(mu_);
  if (!slot.listed_) return false;
  add_held(slot, bytes);
  if (!close_writers_locked(now) || sweeping_) return false;
  sweeping_ = true;
  return true;
}

void ConnectionTable::release(ConnectionSlot& slot, std::size_t bytes) {
  std::lock_guard lk(mu_);
  if (!slot.listed_) return;
  bytes = std::min(bytes, slot.held_);
  slot.held_ -= bytes;
  held_ -= bytes;
  grant_waiting();
}

bool ConnectionTable::sweep(Clock::time_point now) {
  std::lock_guard lk(mu_);
  sweeping_ = close_writers_locked(now);
  return sweeping_;
}

bool ConnectionTable::writers_keep_budget_exceeded() const {
  return held_ > limits_.budget && std::any_of(open_.begin(), open_.end(), [](const auto& s) {
           return s->stage() == Stage::Answering && s->held_ > 0;
         });
}

bool ConnectionTable::begin_routing() {
  std::lock_guard lk(mu_);
  const bool may = routing_ == 0 ? !writers_keep_budget_exceeded()
                                 : largest_ > 0 && held_ + (routing_ + 1) * 2 * largest_ <= limits_.budget;
  if (may) ++routing_;
  return may;
}

void ConnectionTable::routed(std::size_t bytes) {
  std::lock_guard lk(mu_);
  if (routing_) --routing_;
  largest_ = std::max(bytes, largest_ - largest_ / 16);
}

std::size_t ConnectionTable::held() const {
  std::lock_guard lk(mu_);
  return held_;
}

std::size_t ConnectionTable::take_peak() {
  std::lock_guard lk(mu_);
  return std::exchange(peak_, held_);
}

}  // namespace vel::mcp
