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
  // kept: the kept-alive one answered longest ago; young: the request read longest ago of those
  // that received a byte within kJustNow.
  std::optional<std::size_t> best, kept, young;
  std::size_t kept_count = 0;  // kept-alive ones within twice the stall time
  for (std::size_t i = 0; i < open.size(); ++i) {
    const ShedCandidate& c = open[i];
    const bool just_answered = c.stage == Stage::Idle && !stalled(c, now, 2 * stall);
    kept_count += just_answered;
    if (!sheddable(c.stage) || (c.stage == Stage::Answering && !stalled(c, now, stall))) continue;
    const bool read_or_answered = c.stage == Stage::Headers || c.stage == Stage::Body || c.stage == Stage::Idle;
    const bool just_now = read_or_answered && !stalled(c, now, kJustNow);
    if (just_now && c.stage == Stage::Idle) continue;
    auto& pick = just_now ? young : just_answered ? kept : best;
    if (!pick || c.since < open[*pick].since) pick = i;
  }
  if (best) return best;
  if (kept && kept_count * 4 > open.size()) return kept;
  return young;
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

bool FreedMemoryDebt::made(std::size_t peak) {
  if (peak < large_) return false;
  std::size_t owed = owed_.load(std::memory_order_relaxed);
  for (;;) {  // the makings that end at once each add theirs; the one that reaches the limit pays
    const bool pays = owed + peak >= limit_;
    if (owed_.compare_exchange_weak(owed, pays ? 0 : owed + peak, std::memory_order_relaxed)) return pays;
  }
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

// What is held, with what the makings under way are expected still to take and what the first
// room and the first turn waiting ask for.
std::size_t ConnectionTable::wanted_locked() const {
  std::size_t wanted = held_ + expected_;
  if (!rooms_.empty()) wanted += rooms_.front()->wanted_;
  if (!turns_.empty()) wanted += expects_of(turns_.front()->kind_).value_or(0);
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
  if (past_body_ == &slot) past_body_ = nullptr;
  if (past_answer_ == &slot) past_answer_ = nullptr;
  std::size_t i = slot.index_;
  if (i + 1 != open_.size()) {
    open_[i] = std::move(open_.back());
    open_[i]->index_ = i;
  }
  open_.pop_back();
}

void ConnectionTable::dequeue(ConnectionSlot& slot) {
  if (slot.waits_ == Wait::None) return;
  auto& queue = slot.waits_ == Wait::Room ? rooms_ : turns_;
  std::erase_if(queue, [&](const auto& w) { return w.get() == &slot; });
  slot.waits_ = Wait::None;
  slot.wanted_ = 0;
  slot.tree_ = false;
}

void ConnectionTable::leave(ConnectionSlot& slot) {
  std::lock_guard lk(mu_);
  end_routing(slot);  // its task may have ended while it was being routed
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

void ConnectionTable::drop_held(ConnectionSlot& slot, std::size_t bytes) {
  bytes = std::min(bytes, slot.held_);
  slot.held_ -= bytes;
  held_ -= bytes;
}

std::size_t ConnectionTable::taken_locked() const { return held_ + freeing_; }

// Room that fits beside what is held is granted; so is room for a slot that holds all that is
// held, and for the one body that may grow past the budget, so that bodies that each hold part of
// it do not keep one another waiting.
bool ConnectionTable::room_now(ConnectionSlot& slot, std::size_t bytes) {
  if (slot.tree_) {
    if (!making_room(slot, bytes, owed_)) return false;
    add_held(slot, bytes);
    return true;
  }
  const bool fits = taken_locked() + bytes <= limits_.budget || taken_locked() == slot.held_;
  if (!fits) {
    if (past_body_ && past_body_ != &slot) return false;
    past_body_ = &slot;
  }
  add_held(slot, bytes);
  return true;
}

// A request of a kind that makes small answers is let through at once; so is the first of a kind
// never answered, while those that come after it wait for it.  Of a kind that makes large ones,
// a request is let through when nothing else is being routed through its turn, whatever the
// budget, and beside others when what is held and expected leaves room for what it expects.  It
// is in the Routing stage from here on, before its task hears of it.
std::optional<std::size_t> ConnectionTable::expects_of(std::uint64_t kind) const {
  if (!kind) return 0;
  return sizes_.expected(kind);
}

bool ConnectionTable::follows_first(std::uint64_t kind) const {
  return !expects_of(kind) && firsts_.contains(kind);
}

bool ConnectionTable::let_through(ConnectionSlot& slot) {
  const std::optional<std::size_t> expects = expects_of(slot.kind_);
  if (!expects) {
    if (!firsts_.insert(slot.kind_).second) return false;
    slot.first_ = true;
  } else if (*expects > limits_.small) {
    if (routing_ > 0 && taken_locked() + expected_ + *expects > limits_.budget) return false;
    ++routing_;
    slot.turn_ = true;
    slot.expects_ = *expects;
    expected_ += *expects;
  }
  slot.through_ = true;
  slot.stage_.store(Stage::Routing, std::memory_order_relaxed);
  return true;
}

void ConnectionTable::end_routing(ConnectionSlot& slot) {
  if (slot.turn_) {
    slot.turn_ = false;
    --routing_;
    expected_ -= std::exchange(slot.expects_, 0);
  }
  if (slot.first_) {
    slot.first_ = false;
    firsts_.erase(slot.kind_);
  }
  slot.through_ = false;
}

bool ConnectionTable::reserve(ConnectionSlot& slot, std::size_t bytes, bool always, Clock::time_point now) {
  std::lock_guard lk(mu_);
  if (!slot.listed_) return true;  // shed: it is closing, and no longer counted
  if (always) {
    add_held(slot, bytes);
    return true;
  }
  // The body past the budget grows on until it is whole, whatever waits: the others wait for it.
  if ((rooms_.empty() || past_body_ == &slot) && room_now(slot, bytes)) return true;
  slot.waits_ = Wait::Room;
  slot.wanted_ = bytes;
  rooms_.push_back(open_[slot.index_]);
  close_holders_locked(now);
  return false;
}

bool ConnectionTable::reserve_tree(ConnectionSlot& slot, std::size_t bytes, Clock::time_point now) {
  std::lock_guard lk(mu_);
  if (!slot.listed_) return true;  // shed: it is closing, and no longer counted
  if (bytes <= limits_.small || (rooms_.empty() && making_room(slot, bytes, owed_))) {
    add_held(slot, bytes);
    return true;
  }
  slot.waits_ = Wait::Room;
  slot.wanted_ = bytes;
  slot.tree_ = true;
  rooms_.push_back(open_[slot.index_]);
  close_holders_locked(now);
  return false;
}

void ConnectionTable::end_body(ConnectionSlot& slot) {
  std::lock_guard lk(mu_);
  if (past_body_ != &slot) return;
  past_body_ = nullptr;
  grant_waiting();
}

bool ConnectionTable::withdraw(ConnectionSlot& slot) {
  std::lock_guard lk(mu_);
  if (slot.waits_ != Wait::None) {
    dequeue(slot);
    grant_waiting();  // those behind it may go now
  }
  return slot.through_;
}

void ConnectionTable::grant_waiting() {
  auto wake = [](ConnectionSlot& s) {
    s.waits_ = Wait::None;
    s.wanted_ = 0;
    s.tree_ = false;
    if (s.wake_) s.wake_();
  };
  while (!rooms_.empty()) {
    ConnectionSlot& s = *rooms_.front();
    if (!room_now(s, s.wanted_)) break;
    rooms_.pop_front();
    wake(s);
  }
  // In turn, but past those that wait for the first request of their kind, still being routed.
  for (auto it = turns_.begin(); it != turns_.end();) {
    ConnectionSlot& s = **it;
    if (follows_first(s.kind_)) {
      ++it;
      continue;
    }
    if (!let_through(s)) break;
    it = turns_.erase(it);
    wake(s);
  }
}

void ConnectionTable::charge(ConnectionSlot& slot, std::size_t bytes) {
  std::lock_guard lk(mu_);
  if (slot.listed_) add_held(slot, bytes);
}

void ConnectionTable::release(ConnectionSlot& slot, std::size_t bytes) {
  std::lock_guard lk(mu_);
  if (!slot.listed_) return;
  drop_held(slot, bytes);
  grant_waiting();
}

bool ConnectionTable::begin_routing(ConnectionSlot& slot, std::uint64_t kind, Clock::time_point now) {
  std::lock_guard lk(mu_);
  if (!slot.listed_) return true;  // shed: it finishes its answer and closes
  slot.kind_ = kind;
  // A request whose kind takes a turn waits behind those waiting already; any other goes first.
  const std::optional<std::size_t> expects = expects_of(kind);
  const bool in_turn = follows_first(kind) || (expects && *expects > limits_.small);
  if ((!in_turn || turns_.empty()) && let_through(slot)) return true;
  slot.waits_ = Wait::Turn;
  turns_.push_back(open_[slot.index_]);
  grant_waiting();  // those ahead of it may all be waiting for a first of their kind
  if (slot.waits_ == Wait::None) return false;  // let through after all: its wake is on its way
  close_holders_locked(now);
  return false;
}

// A step that does not fit goes past the budget when the others hold no more than a quarter of
// it and no other making is past it; the making then goes on past it until its answer is made,
// whatever comes beside it meanwhile.  So an answer larger than the whole budget is made once at
// a time beside a light load, and never beside a heavy one.
bool ConnectionTable::making_room(ConnectionSlot& slot, std::size_t bytes, std::size_t also) {
  const std::size_t taken = taken_locked() + also;
  if (taken + bytes > limits_.budget && past_answer_ != &slot) {
    if (past_answer_ || taken - slot.held_ > limits_.budget / 4) return false;
    past_answer_ = &slot;
  }
  return true;
}

bool ConnectionTable::grant_making(ConnectionSlot& slot, std::size_t bytes) {
  std::lock_guard lk(mu_);
  if (!slot.listed_) return false;  // shed: no one waits for the answer
  if (!making_room(slot, bytes)) return false;
  add_held(slot, bytes);
  const std::size_t met = std::min(bytes, slot.expects_);
  slot.expects_ -= met;
  expected_ -= met;
  return true;
}

void ConnectionTable::return_making(ConnectionSlot& slot, std::size_t bytes) {
  std::lock_guard lk(mu_);
  if (!slot.listed_) return;
  drop_held(slot, bytes);
  grant_waiting();
}

bool ConnectionTable::routed(ConnectionSlot& slot, std::uint64_t kind, std::size_t making, std::size_t bytes) {
  std::lock_guard lk(mu_);
  if (kind && bytes) sizes_.learn(kind, std::max(making, bytes));
  if (kind && !bytes) sizes_.raise(kind, making);
  end_routing(slot);
  if (past_answer_ == &slot) past_answer_ = nullptr;
  bool held = bytes <= limits_.small;
  if (slot.listed_) {
    // The request's room and the making's go; the answer, made within the making, stays.
    drop_held(slot, slot.held_);
    add_held(slot, bytes);
    held = true;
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

std::size_t ConnectionTable::expected() const {
  std::lock_guard lk(mu_);
  return expected_;
}

void ConnectionTable::owe(std::size_t bytes) {
  std::lock_guard lk(mu_);
  owed_ += bytes;
}

void ConnectionTable::repaid(std::size_t bytes) {
  std::lock_guard lk(mu_);
  owed_ -= std::min(bytes, owed_);
  grant_waiting();
}

std::size_t ConnectionTable::owed() const {
  std::lock_guard lk(mu_);
  return owed_;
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
