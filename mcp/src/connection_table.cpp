#include "connection_table.hpp"

namespace vel::mcp {

std::optional<std::size_t> shed_choice(std::span<const ShedCandidate> open, Clock::time_point now) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < open.size(); ++i) {
    const ShedCandidate& c = open[i];
    if (!sheddable(c.stage) || (c.stage == Stage::Body && c.since > now)) continue;
    if (!best || c.since < open[*best].since) best = i;
  }
  return best;
}

std::shared_ptr<ConnectionSlot> ConnectionTable::admit(std::function<void()> shed, Clock::time_point now) {
  auto slot = std::make_shared<ConnectionSlot>();
  slot->shed_ = std::move(shed);
  slot->enter(Stage::Headers, now);
  std::lock_guard lk(mu_);
  if (open_.size() >= capacity_ && !shed_locked(now)) return nullptr;
  slot->index_ = open_.size();
  slot->listed_ = true;
  open_.push_back(slot);
  return slot;
}

bool ConnectionTable::shed_one(Clock::time_point now) {
  std::lock_guard lk(mu_);
  return shed_locked(now);
}

bool ConnectionTable::shed_locked(Clock::time_point now) {
  scratch_.clear();
  scratch_.reserve(open_.size());
  for (const auto& s : open_) scratch_.push_back(s->candidate());
  auto victim = shed_choice(scratch_, now);
  if (!victim) return false;
  std::shared_ptr<ConnectionSlot> s = open_[*victim];
  unlist(*s);
  s->shed_();
  return true;
}

void ConnectionTable::unlist(ConnectionSlot& slot) {
  slot.listed_ = false;
  std::size_t i = slot.index_;
  if (i + 1 != open_.size()) {
    open_[i] = std::move(open_.back());
    open_[i]->index_ = i;
  }
  open_.pop_back();
}

void ConnectionTable::leave(ConnectionSlot& slot) {
  std::lock_guard lk(mu_);
  if (slot.listed_) unlist(slot);
}

std::size_t ConnectionTable::size() const {
  std::lock_guard lk(mu_);
  return open_.size();
}

}  // namespace vel::mcp
