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

std::vector<std::size_t> holders_to_close(std::span<const ShedCandidate> open, std::size_t wanted, std::size_t budget,
                                          Clock::time_point now, Clock::duration stall) {
  std::vector<std::size_t> holders;
  if (wanted <= budget) return holders;
  for (std::size_t i = 0; i < open.size(); ++i) {
    const ShedCandidate& c = open[i];
    if ((c.stage == Stage::Answering || c.stage == Stage::Body) && c.held > 0 && !c.waits && stalled(c, now, stall))
      holders.push_back(i);
  }
  std::sort(holders.begin(), holders.end(), [&](std::size_t a, std::size_t b) { return open[a].since < open[b].since; });
  std::size_t freed = 0, n = 0;
  while (n < holders.size() && wanted - freed > budget) freed += open[holders[n++]].held;
  holders.resize(n);
  return holders;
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
  for (const auto& s : open_) scratch_.push_back({s->stage(), s->since(), s->held_, s->waits_ != Wait::None});
}

bool ConnectionTable::shed_locked(Clock::time_point now) {
  candidates_locked();
  auto victim = shed_choice(scratch_, now, limits_.stall);
  if (!victim) return false;
  std::shared_ptr<ConnectionSlot> s = open_[*victim];
  unlist(*s, /*freed=*/false);
  s->shed_();
  grant_waiting();
  return true;
}

// What is held and claimed, with what the first room and the first turn waiting ask for.  The
// first requests of their kinds ask for no room: room would not let them through sooner.
std::size_t ConnectionTable::wanted_locked() const {
  std::size_t wanted = held_ + claimed_;
  if (!rooms_.empty()) wanted += rooms_.front()->wanted_;
  if (!turns_.empty()) wanted += turns_.front()->wanted_;
  return wanted;
}

bool ConnectionTable::close_holders_locked(Clock::time_point now) {
  const std::size_t wanted = wanted_locked();
  if (wanted <= limits_.budget) return false;
  candidates_locked();
  std::vector<std::shared_ptr<ConnectionSlot>> victims;
  for (std::size_t i : holders_to_close(scratch_, wanted, limits_.budget, now, limits_.stall))
    victims.push_back(open_[i]);
  for (auto& s : victims) {
    unlist(*s, /*freed=*/false);
    s->shed_();
  }
  if (!victims.empty()) grant_waiting();
  return wanted_locked() > limits_.budget;
}

// A slot that leaves the list holds nothing any more.  A shed one's memory goes with its task a
// moment later: until the task has ended it is being freed, and room is granted only from what
// is free, but no further holder is closed for it.  A routing it was let through for is counted
// until `routed`, which its task still calls.
void ConnectionTable::unlist(ConnectionSlot& slot, bool freed) {
  slot.listed_ = false;
  held_ -= slot.held_;
  if (!freed) {
    slot.freeing_ = slot.held_;
    freeing_ += slot.held_;
  }
  slot.held_ = 0;
  dequeue(slot);
  if (past_ == &slot) past_ = nullptr;
  std::size_t i = slot.index_;
  if (i + 1 != open_.size()) {
    open_[i] = std::move(open_.back());
    open_[i]->index_ = i;
  }
  open_.pop_back();
}

void ConnectionTable::dequeue(ConnectionSlot& slot) {
  if (slot.waits_ == Wait::None) return;
  auto& queue = slot.waits_ == Wait::Room ? rooms_ : slot.first_ ? firsts_ : turns_;
  std::erase_if(queue, [&](const auto& w) { return w.get() == &slot; });
  slot.waits_ = Wait::None;
  slot.wanted_ = 0;
}

void ConnectionTable::leave(ConnectionSlot& slot) {
  std::lock_guard lk(mu_);
  if (slot.listed_) {
    unlist(slot, /*freed=*/true);
  } else {  // shed: its memory has gone with its task
    freeing_ -= std::exchange(slot.freeing_, 0);
  }
  grant_waiting();
}

std::size_t ConnectionTable::size() const {
  std::lock_guard lk(mu_);
  return open_.size();
}

void ConnectionTable::add_held(ConnectionSlot& slot, std::size_t bytes) {
  slot.held_ += bytes;
  held_ += bytes;
  peak_ = std::max(peak_, held_ + freeing_);
}

std::size_t ConnectionTable::taken_locked() const { return held_ + freeing_ + claimed_; }

// Room that fits beside what is held and claimed is granted; so is room for a slot that holds
// all that is held, and for the one body that may grow past the budget, so that bodies that each
// hold part of it do not keep one another waiting.
bool ConnectionTable::room_now(ConnectionSlot& slot, std::size_t bytes) {
  const bool fits = taken_locked() + bytes <= limits_.budget || taken_locked() == slot.held_;
  if (!fits) {
    if (past_ && past_ != &slot) return false;
    past_ = &slot;
  }
  add_held(slot, bytes);
  return true;
}

// A request is let through when nothing else is being routed through its turn, whatever the
// budget, and beside others when its claim fits; the first request of its kind when no other
// first request is being routed.
bool ConnectionTable::turn_now(ConnectionSlot& slot, std::size_t claim, bool first) {
  if (first) {
    if (first_routing_) return false;
    first_routing_ = true;
  } else {
    if (routing_ > 0 && taken_locked() + claim > limits_.budget) return false;
    ++routing_;
    slot.claim_ = claim;
    claimed_ += claim;
  }
  slot.routing_ = true;
  slot.first_ = first;
  return true;
}

bool ConnectionTable::reserve(ConnectionSlot& slot, std::size_t bytes, bool always, Clock::time_point now) {
  std::lock_guard lk(mu_);
  if (!slot.listed_) return true;  // shed: it is closing, and no longer counted
  if (always) {
    add_held(slot, bytes);
    return true;
  }
  // The body past the budget grows on until it is whole, whatever waits: the others wait for it.
  if ((rooms_.empty() || past_ == &slot) && room_now(slot, bytes)) return true;
  slot.waits_ = Wait::Room;
  slot.wanted_ = bytes;
  rooms_.push_back(open_[slot.index_]);
  close_holders_locked(now);
  return false;
}

void ConnectionTable::end_body(ConnectionSlot& slot) {
  std::lock_guard lk(mu_);
  if (past_ != &slot) return;
  past_ = nullptr;
  grant_waiting();
}

bool ConnectionTable::withdraw(ConnectionSlot& slot) {
  std::lock_guard lk(mu_);
  if (slot.waits_ != Wait::None) {
    dequeue(slot);
    grant_waiting();  // those behind it may go now
  }
  return slot.routing_;
}

void ConnectionTable::grant_waiting() {
  auto wake = [](ConnectionSlot& s) {
    s.waits_ = Wait::None;
    s.wanted_ = 0;
    if (s.wake_) s.wake_();
  };
  while (!rooms_.empty()) {
    ConnectionSlot& s = *rooms_.front();
    if (!room_now(s, s.wanted_)) break;
    rooms_.pop_front();
    wake(s);
  }
  for (auto* queue : {&turns_, &firsts_}) {
    while (!queue->empty()) {
      ConnectionSlot& s = *queue->front();
      if (!turn_now(s, s.wanted_, s.first_)) break;
      queue->pop_front();
      wake(s);
    }
  }
}

// A first request whose kind has been answered since it came takes no turn if its kind answers
// small, else its turn among the others, claiming what its kind's answers now tell.
void ConnectionTable::promote_firsts() {
  std::erase_if(firsts_, [this](const std::shared_ptr<ConnectionSlot>& w) {
    ConnectionSlot& s = *w;
    const std::optional<std::size_t> expected = sizes_.expected(s.kind_);
    if (!expected) return false;
    s.first_ = false;
    if (*expected <= limits_.small) {
      s.waits_ = Wait::None;
      s.wanted_ = 0;
      if (s.wake_) s.wake_();
    } else {
      s.wanted_ = *expected * limits_.making;
      turns_.push_back(w);
    }
    return true;
  });
}

void ConnectionTable::charge(ConnectionSlot& slot, std::size_t bytes) {
  std::lock_guard lk(mu_);
  if (slot.listed_) add_held(slot, bytes);
}

void ConnectionTable::release(ConnectionSlot& slot, std::size_t bytes) {
  std::lock_guard lk(mu_);
  if (!slot.listed_) return;
  bytes = std::min(bytes, slot.held_);
  slot.held_ -= bytes;
  held_ -= bytes;
  grant_waiting();
}

bool ConnectionTable::begin_routing(ConnectionSlot& slot, std::uint64_t kind, Clock::time_point now) {
  std::lock_guard lk(mu_);
  const std::optional<std::size_t> expected = kind ? sizes_.expected(kind) : std::optional<std::size_t>(0);
  if (expected && *expected <= limits_.small) return true;  // takes no turn
  if (!slot.listed_) return true;  // shed: it finishes its answer and closes
  const bool first = !expected;
  const std::size_t claim = expected ? *expected * limits_.making : 0;
  auto& queue = first ? firsts_ : turns_;
  if (queue.empty() && turn_now(slot, claim, first)) return true;
  slot.waits_ = Wait::Turn;
  slot.wanted_ = claim;
  slot.first_ = first;
  slot.kind_ = kind;
  queue.push_back(open_[slot.index_]);
  close_holders_locked(now);
  return false;
}

bool ConnectionTable::routed(ConnectionSlot& slot, std::uint64_t kind, std::size_t bytes) {
  std::lock_guard lk(mu_);
  if (kind) sizes_.learn(kind, bytes);
  if (slot.routing_) {
    slot.routing_ = false;
    if (slot.first_) {
      first_routing_ = false;
      promote_firsts();
    } else {
      --routing_;
      claimed_ -= slot.claim_;
      slot.claim_ = 0;
    }
  }
  // The request's room goes with it.
  held_ -= slot.held_;
  slot.held_ = 0;
  // A shed connection, no longer counted, is written only a small answer before it closes.
  bool held = bytes <= limits_.small;
  if (slot.listed_) {
    held = held || taken_locked() + bytes <= limits_.budget || taken_locked() <= limits_.small;
    if (held) add_held(slot, bytes);
  }
  grant_waiting();
  return held;
}

bool ConnectionTable::sweep(Clock::time_point now) {
  std::lock_guard lk(mu_);
  return close_holders_locked(now);
}

std::size_t ConnectionTable::held() const {
  std::lock_guard lk(mu_);
  return held_;
}

std::size_t ConnectionTable::claimed() const {
  std::lock_guard lk(mu_);
  return claimed_;
}

std::size_t ConnectionTable::take_peak() {
  std::lock_guard lk(mu_);
  return std::exchange(peak_, held_ + freeing_);
}

std::size_t ConnectionTable::freeing() const {
  std::lock_guard lk(mu_);
  return freeing_;
}

}  // namespace vel::mcp
