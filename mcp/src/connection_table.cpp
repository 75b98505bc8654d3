#include "connection_table.hpp"

#include <linux/sock_diag.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>

#include <algorithm>
#include <numeric>
#include <utility>

namespace vel::mcp {

namespace {

bool stalled(const ShedCandidate& c, Clock::time_point now, Clock::duration stall) {
  return c.since + stall <= now;
}

std::size_t index(Part p) { return static_cast<std::size_t>(p); }

}  // namespace

std::optional<std::size_t> shed_choice(std::span<const ShedCandidate> open, Clock::time_point now,
                                       Clock::duration stall) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < open.size(); ++i) {
    const ShedCandidate& c = open[i];
    if (c.turn || c.stage == Stage::Whole || c.stage == Stage::Routing) continue;
    if (c.stage == Stage::Answering && (c.server_behind || !stalled(c, now, stall))) continue;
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
    if ((c.stage == Stage::Answering || c.stage == Stage::Body) && c.held > 0 && !c.waits && !c.server_behind &&
        stalled(c, now, stall))
      holders.push_back(i);
  }
  std::sort(holders.begin(), holders.end(), [&](std::size_t a, std::size_t b) { return open[a].since < open[b].since; });
  std::size_t freed = 0, n = 0;
  while (n < holders.size() && wanted - freed > budget) freed += open[holders[n++]].held;
  holders.resize(n);
  return holders;
}

namespace {

std::size_t gap_of(std::size_t resident, std::size_t in_use) { return resident > in_use ? resident - in_use : 0; }

}  // namespace

std::size_t MemoryReturn::kept(std::size_t resident, std::size_t in_use) {
  const std::size_t gap = gap_of(resident, in_use);
  if (!start_) start_ = base_ = gap;
  return gap - std::min(gap, *start_);
}

bool MemoryReturn::due(std::size_t resident, std::size_t in_use) {
  const std::size_t gap = gap_of(resident, in_use);
  if (!start_) start_ = gap;
  if (!base_ || gap < *base_) base_ = gap;  // what went back since (a lane's top) goes off it too
  return gap - *base_ > std::clamp(in_use / 2, slack_ / 8, slack_);
}

void MemoryReturn::returned(std::size_t resident, std::size_t in_use) { base_ = gap_of(resident, in_use); }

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
  open_count_.store(open_.size(), std::memory_order_relaxed);
  return slot;
}

bool ConnectionTable::shed_one(Clock::time_point now) {
  std::lock_guard lk(mu_);
  return shed_locked(now);
}

namespace {

// True when a connection that made no progress for the stall time has bytes from its client that
// the server has not read (a body), or nothing of its answer waiting in its socket (a writer):
// its lane has been at other work (parsing a tree of 100 MB took a second on a busy machine), and
// its client is not to blame.  Asked only of those that have stalled by their times.
bool server_behind(int fd, Stage stage) {
  if (fd < 0) return false;
  int n = 0;
  if (stage == Stage::Body) return ::ioctl(fd, FIONREAD, &n) == 0 && n > 0;
  return ::ioctl(fd, SIOCOUTQ, &n) == 0 && n == 0;
}

// The segments the system has dropped on the socket's way in, for want of buffer room (0: none
// known).
std::uint32_t drops_of(int fd) {
  std::uint32_t info[SK_MEMINFO_VARS] = {};
  socklen_t len = sizeof info;
  if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_MEMINFO, info, &len) != 0) return 0;
  return info[SK_MEMINFO_DROPS];
}

}  // namespace

// A body whose client's segments the system dropped since its last progress (for want of buffer
// room: while bodies wait for room, the buffers of all sockets run short) is not stalled either:
// its client has sent them, and sends them again after a back-off that passes a second in a few
// tries.
void ConnectionTable::candidates_locked(Clock::time_point now) {
  scratch_.clear();
  scratch_.reserve(open_.size());
  for (const auto& s : open_) {
    const std::size_t held = s->held();
    ShedCandidate c{s->stage(), s->since(), held, s->waits_ != Wait::None, s->waits_ == Wait::Turn};
    if ((c.stage == Stage::Body || c.stage == Stage::Answering) && stalled(c, now, limits_.stall)) {
      const int fd = s->fd_.load(std::memory_order_relaxed);
      c.server_behind = server_behind(fd, c.stage);
      if (!c.server_behind && c.stage == Stage::Body) {
        const Clock::rep since = c.since.time_since_epoch().count();
        if (const std::uint32_t drops = drops_of(fd); drops != s->drops_) {
          s->drops_ = drops;
          s->dropped_at_ = since;
        }
        c.server_behind = s->dropped_at_ == since;
      }
    }
    scratch_.push_back(c);
  }
}

bool ConnectionTable::shed_locked(Clock::time_point now) {
  candidates_locked(now);
  auto victim = shed_choice(scratch_, now, limits_.stall);
  if (!victim) return false;
  shed_slot(*open_[*victim]);
  grant_waiting(now);
  return true;
}

void ConnectionTable::shed_slot(ConnectionSlot& slot) {
  std::shared_ptr<ConnectionSlot> keep = open_[slot.index_];
  unlist(slot);
  slot.shed_();
}

std::size_t ConnectionTable::figure_locked(bool whole) const {
  const std::size_t heap = limits_.heap();
  const std::size_t own = heap - std::min(heap, heap_at_start_);
  if (!whole) return own;
  return own + return_.kept(limits_.resident(), heap) + promised_;
}

bool ConnectionTable::return_due(Clock::time_point now) {
  // Read before the lock: a reading of the resident memory is a system call.
  const std::size_t resident = limits_.resident(), heap = limits_.heap();
  std::lock_guard lk(mu_);
  // With nothing at work, what the allocator still keeps since the table began goes back too, at
  // most once a second: a lane's arena top that a return under load could not shrink can be now.
  const bool idle = line_.empty() && std::all_of(open_.begin(), open_.end(), [](const auto& o) {
    return o->held() == 0;
  });
  if (idle && now >= idle_return_at_ && return_.kept(resident, heap) > limits_.return_slack / 8) {
    idle_return_at_ = now + std::chrono::seconds(1);
    return true;
  }
  return return_.due(resident, heap);
}

void ConnectionTable::returned() {
  const std::size_t resident = limits_.resident(), heap = limits_.heap();
  std::lock_guard lk(mu_);
  return_.returned(resident, heap);
  grant_waiting(Clock::now());
}

// The figure, with what the first in the line asks for.
std::size_t ConnectionTable::wanted_locked() const {
  std::size_t wanted = figure_locked();
  if (!line_.empty()) {
    const ConnectionSlot& s = *line_.front();
    wanted += s.waits_ == Wait::Room ? s.wanted_ : expects_of(s.kind_).value_or(0);
  }
  return wanted;
}

// Holders closed for room free their memory when their tasks unwind, a moment later: no more are
// closed until those have left, so that one want does not close every stalled holder.
bool ConnectionTable::close_holders_locked(Clock::time_point now) {
  const std::size_t wanted = wanted_locked();
  if (wanted <= limits_.budget) return false;
  if (closing_ > 0) return true;
  candidates_locked(now);
  std::vector<std::shared_ptr<ConnectionSlot>> victims;
  for (std::size_t i : holders_to_close(scratch_, wanted, limits_.budget, now, limits_.stall))
    victims.push_back(open_[i]);
  for (auto& s : victims) {
    s->closed_for_room_ = true;
    ++closing_;
    shed_slot(*s);
  }
  return true;
}

// A slot that leaves the list holds nothing in the table any more: its memory is in the heap's
// count until its task frees it.  A routing it was let through for is counted until `routed`,
// which its task still calls.
void ConnectionTable::unlist(ConnectionSlot& slot) {
  slot.listed_ = false;
  for (std::size_t p = 0; p < slot.held_.size(); ++p) drop(slot, static_cast<Part>(p));
  dequeue(slot);
  if (past_ == &slot) past_ = nullptr;
  std::size_t i = slot.index_;
  if (i + 1 != open_.size()) {
    open_[i] = std::move(open_.back());
    open_[i]->index_ = i;
  }
  open_.pop_back();
  open_count_.store(open_.size(), std::memory_order_relaxed);
}

void ConnectionTable::dequeue(ConnectionSlot& slot) {
  if (slot.waits_ == Wait::None) return;
  std::erase_if(line_, [&](const auto& w) { return w.get() == &slot; });
  slot.waits_ = Wait::None;
  slot.wanted_ = 0;
}

void ConnectionTable::leave(ConnectionSlot& slot) {
  std::lock_guard lk(mu_);
  end_routing(slot);  // its task may have ended while it was being routed
  if (slot.listed_) unlist(slot);
  if (std::exchange(slot.closed_for_room_, false)) --closing_;
  grant_waiting(Clock::now());
}

std::size_t ConnectionTable::size() const {
  std::lock_guard lk(mu_);
  return open_.size();
}

void ConnectionTable::promise(ConnectionSlot& slot, Part part, std::size_t bytes) {
  slot.held_[index(part)] += bytes;
  slot.promised_[index(part)] += bytes;
  promised_ += bytes;
}

void ConnectionTable::drop(ConnectionSlot& slot, Part part) {
  promised_ -= std::exchange(slot.promised_[index(part)], 0);
  slot.held_[index(part)] = 0;
}

// Past the budget beside an eighth of it at most: a making of the whole library's 54 MB answer
// takes 329 MiB of the heap by itself, and beside a quarter (another such answer being written)
// the service held 430 to 530 MiB.
bool ConnectionTable::fits(ConnectionSlot& slot, Part part, std::size_t bytes, bool under_way) {
  const std::size_t figure = figure_locked(!under_way);
  if (figure + bytes <= limits_.budget || past_ == &slot) return true;
  if (past_) return false;
  const std::size_t own = slot.held();
  if (part != Part::Body && figure - std::min(figure, own) > limits_.budget / 8) return false;
  past_ = &slot;
  past_part_ = part;
  return true;
}

bool ConnectionTable::claim(ConnectionSlot& slot, Part part, std::size_t bytes, bool always, Clock::time_point now) {
  std::lock_guard lk(mu_);
  if (!slot.listed_) return true;  // shed: it is closing, and no longer counted
  // It goes before the line only when the line holds nothing it must wait behind (turns that wait
  // for the first of their kind are passed), or it is the claim past the budget, whose request
  // goes on first.
  const bool behind = std::any_of(line_.begin(), line_.end(), [&](const auto& w) {
    return w->waits_ != Wait::Turn || !follows_first(w->kind_);
  });
  if (always || ((!behind || past_ == &slot) && fits(slot, part, bytes))) {
    promise(slot, part, bytes);
    return true;
  }
  slot.waits_ = Wait::Room;
  slot.part_ = part;
  slot.wanted_ = bytes;
  line_.push_back(open_[slot.index_]);
  close_holders_locked(now);
  return false;
}

void ConnectionTable::begun(ConnectionSlot& slot, Part part) {
  std::lock_guard lk(mu_);
  promised_ -= std::exchange(slot.promised_[index(part)], 0);
}

void ConnectionTable::hold(ConnectionSlot& slot, Part part, std::size_t bytes) {
  std::lock_guard lk(mu_);
  if (slot.listed_) slot.held_[index(part)] += bytes;
}

void ConnectionTable::release(ConnectionSlot& slot, Part part) {
  std::lock_guard lk(mu_);
  if (!slot.listed_) return;
  drop(slot, part);
  grant_waiting(Clock::now());
}

void ConnectionTable::end_body(ConnectionSlot& slot) {
  std::lock_guard lk(mu_);
  if (past_ != &slot || past_part_ != Part::Body) return;
  past_ = nullptr;
  grant_waiting(Clock::now());
}

bool ConnectionTable::withdraw(ConnectionSlot& slot) {
  std::lock_guard lk(mu_);
  if (slot.waits_ != Wait::None) {
    dequeue(slot);
    grant_waiting(Clock::now());  // those behind it may go now
  }
  return slot.through_;
}

std::optional<std::size_t> ConnectionTable::expects_of(std::uint64_t kind) const {
  if (!kind) return 0;
  return sizes_.expected(kind);
}

bool ConnectionTable::follows_first(std::uint64_t kind) const {
  return !expects_of(kind) && firsts_.contains(kind);
}

// A request of a kind that makes small answers is let through at once; so is the first of a kind
// never answered, while those that come after it wait for it.  Of a kind that makes large ones,
// a request is let through when its kind's expectation fits (rule 1: past the budget only as the
// one claim beside a light load), and that expectation is promised to it: a turn let through
// whatever the load would only have its making refused at its first step, its work wasted.  It is
// in the Routing stage from here on, before its task hears of it.
bool ConnectionTable::let_through(ConnectionSlot& slot) {
  const std::optional<std::size_t> expects = expects_of(slot.kind_);
  if (!expects) {
    if (!firsts_.insert(slot.kind_).second) return false;
    slot.first_ = true;
  } else if (*expects > limits_.small) {
    if (!fits(slot, Part::Making, *expects)) return false;
    promise(slot, Part::Making, *expects);
  }
  slot.through_ = true;
  ++routing_;
  slot.stage_.store(Stage::Routing, std::memory_order_relaxed);
  return true;
}

void ConnectionTable::end_routing(ConnectionSlot& slot) {
  if (slot.first_) {
    slot.first_ = false;
    firsts_.erase(slot.kind_);
  }
  if (std::exchange(slot.through_, false)) --routing_;
  if (slot.refused_.exchange(false, std::memory_order_relaxed)) --refusing_;
}

// Nothing routed will free room for the first in the line: what it lacks is held by the requests
// waiting behind it, trees built for their turns.  The latest of those turns are refused (their
// requests answered 503, their trees freed) until what they hold covers what it lacks; none when
// all of them would not, and none more until those refused have told `routed`.
void ConnectionTable::refuse_behind(const ConnectionSlot& first) {
  if (routing_ > 0 || refusing_ > 0) return;
  const std::size_t wanted = figure_locked() + expects_of(first.kind_).value_or(0);
  if (wanted <= limits_.budget) return;
  std::vector<std::shared_ptr<ConnectionSlot>> refused;
  std::size_t freed = 0;
  for (auto it = line_.rbegin(); it != line_.rend() && freed + limits_.budget < wanted; ++it) {
    ConnectionSlot& s = **it;
    if (&s == &first || s.waits_ != Wait::Turn || s.held() == 0) continue;
    refused.push_back(*it);
    freed += s.held();
  }
  if (freed + limits_.budget < wanted) return;
  for (auto& s : refused) {
    dequeue(*s);
    s->refused_.store(true, std::memory_order_release);
    ++refusing_;
    if (s->wake_) s->wake_();
  }
}

// In turn, turns first: a turn ends a request that holds its room already, and its making frees
// it, so rooms wait while a turn that cannot go waits.  A turn that waits for the first request
// of its kind, still being routed, is passed.  A wait granted is progress: the connection waited
// for the server, not for its client.
void ConnectionTable::grant_waiting(Clock::time_point now) {
  const auto grant = [&](std::deque<std::shared_ptr<ConnectionSlot>>::iterator it) {
    ConnectionSlot& s = **it;
    s.waits_ = Wait::None;
    s.wanted_ = 0;
    s.since_.store(now.time_since_epoch().count(), std::memory_order_relaxed);
    if (s.wake_) s.wake_();
    return line_.erase(it);
  };
  for (auto it = line_.begin(); it != line_.end();) {
    ConnectionSlot& s = **it;
    if (s.waits_ != Wait::Turn || follows_first(s.kind_)) {
      ++it;
    } else if (let_through(s)) {
      it = grant(it);
    } else {
      refuse_behind(s);
      return;
    }
  }
  for (auto it = line_.begin(); it != line_.end();) {
    ConnectionSlot& s = **it;
    if (s.waits_ != Wait::Room) {
      ++it;
      continue;
    }
    if (!fits(s, s.part_, s.wanted_)) return;
    promise(s, s.part_, s.wanted_);
    it = grant(it);
  }
}

bool ConnectionTable::begin_routing(ConnectionSlot& slot, std::uint64_t kind, Clock::time_point now) {
  std::lock_guard lk(mu_);
  if (!slot.listed_) return true;  // shed: it finishes its answer and closes
  slot.kind_ = kind;
  // A request whose kind takes a turn waits behind the turns waiting already; any other goes first.
  const std::optional<std::size_t> expects = expects_of(kind);
  const bool in_turn = follows_first(kind) || (expects && *expects > limits_.small);
  const bool turns_wait = std::any_of(line_.begin(), line_.end(), [&](const auto& w) {
    return w->waits_ == Wait::Turn && !follows_first(w->kind_);
  });
  if ((!in_turn || !turns_wait) && let_through(slot)) return true;
  slot.waits_ = Wait::Turn;
  line_.push_back(open_[slot.index_]);
  grant_waiting(now);  // those ahead of it may all be waiting for a first of their kind
  if (slot.waits_ == Wait::None) return false;  // let through after all: its wake is on its way
  close_holders_locked(now);
  return false;
}

bool ConnectionTable::grow_making(ConnectionSlot& slot, std::size_t held) {
  std::lock_guard lk(mu_);
  if (!slot.listed_) return false;  // shed: no one waits for the answer
  // What the making took is in the heap now: as much of its kind's expectation is no longer a
  // promise.
  std::size_t& had = slot.held_[index(Part::Making)];
  std::size_t& promised = slot.promised_[index(Part::Making)];
  const std::size_t before = had - promised;  // what the making held when it last told
  if (held > before) {
    const std::size_t met = std::min(held - before, promised);
    promised -= met;
    promised_ -= met;
  }
  had = held + promised;
  // Its next step is drawn from what is still promised to it first.
  const std::size_t more = limits_.step - std::min(limits_.step, promised);
  if (more == 0) return true;
  // A making under way is stopped only by what the heap holds: not for what the allocator keeps,
  // which goes back at the next return, nor for what is promised to makings beside it, which is
  // drawn on as they grow; what waits to begin waits for both.  (Counting them, 64 readers of
  // 7.4 MB answers had makings that outgrew their kind's expectation refused on every lane.)
  return fits(slot, Part::Making, more, /*under_way=*/true);
}

bool ConnectionTable::routed(ConnectionSlot& slot, std::uint64_t kind, std::size_t making, std::size_t bytes) {
  std::lock_guard lk(mu_);
  if (kind && bytes) sizes_.learn(kind, std::max(making, bytes));
  if (kind && !bytes) sizes_.raise(kind, making);
  end_routing(slot);
  if (past_ == &slot) past_ = nullptr;
  const bool held = slot.listed_ || bytes <= limits_.small;
  if (slot.listed_) {
    drop(slot, Part::Body);
    drop(slot, Part::Tree);
    drop(slot, Part::Making);
  }
  grant_waiting(Clock::now());
  return held;
}

bool client_left(int fd) {
  if (fd < 0) return false;
  char c;
  ssize_t n;
  do n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
  while (n < 0 && errno == EINTR);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// A request that waits in the line holds what it has (its body, its tree built): one whose client
// has gone is closed here rather than at the end of its wait (up to 30 s), so that its memory goes
// back now.
bool ConnectionTable::sweep(Clock::time_point now) {
  std::lock_guard lk(mu_);
  std::vector<std::shared_ptr<ConnectionSlot>> left;
  for (const auto& s : line_)
    if (client_left(s->fd_.load(std::memory_order_relaxed))) left.push_back(s);
  for (auto& s : left) shed_slot(*s);
  if (!left.empty()) grant_waiting(now);
  return close_holders_locked(now);
}

std::size_t ConnectionTable::figure() const {
  std::lock_guard lk(mu_);
  return figure_locked();
}

std::size_t ConnectionTable::promised() const {
  std::lock_guard lk(mu_);
  return promised_;
}

std::size_t ConnectionTable::held() const {
  std::lock_guard lk(mu_);
  std::size_t n = 0;
  for (const auto& s : open_) n += s->held();
  return n;
}

}  // namespace vel::mcp
