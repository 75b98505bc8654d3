#include "base/log.hpp"

#include "base/heap.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>

namespace vel::log {

std::string_view level_name(Level l) {
  switch (l) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
  }
  return "?";
}

std::string value_text(const Value& v) {
  struct V {
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(std::uint64_t u) const { return std::to_string(u); }
    std::string operator()(double d) const {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.17g", d);
      return buf;
    }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(V{}, v);
}

Fields SpanData::fields() const {
  std::lock_guard lk(mu);
  return fields_;
}

void SpanData::record(Field f) {
  std::lock_guard lk(mu);
  for (auto& x : fields_) {
    if (x.name == f.name) {
      x.value = std::move(f.value);
      return;
    }
  }
  fields_.push_back(std::move(f));
}

std::optional<RemoteContext> SpanData::remote_parent() const {
  std::lock_guard lk(mu);
  return remote_;
}

void SpanData::set_remote_parent(RemoteContext ctx) {
  std::lock_guard lk(mu);
  remote_ = std::move(ctx);
}

namespace {

// The process-wide subscriber is set once and never removed: readers take it by its bare pointer,
// without a lock.  A test override can be replaced, and its subscriber destroyed, by another thread
// while a reader is inside one of its calls: readers hold it by a reference for the call.
std::mutex g_install_mu;
std::shared_ptr<Subscriber> g_sub;              // guarded by g_install_mu for writes
std::atomic<Subscriber*> g_sub_raw{nullptr};     // fast path
std::shared_ptr<Subscriber> g_test_sub;          // guarded by g_install_mu
std::atomic<bool> g_test_set{false};  // whether g_test_sub holds one: spares readers the lock
std::atomic<std::uint64_t> g_next_span{1};

thread_local SpanPtr t_current;
thread_local TaskSpanSlot* t_slot = nullptr;

// The subscriber that events and spans go to, held for the length of the caller's call.
struct Active {
  std::shared_ptr<Subscriber> held;  // a test override, kept alive while it is in use
  Subscriber* sub = nullptr;
  Subscriber* operator->() const { return sub; }
  explicit operator bool() const { return sub != nullptr; }
};

Active active() {
  if (g_test_set.load(std::memory_order_acquire)) {
    std::lock_guard lk(g_install_mu);
    if (g_test_sub) return {g_test_sub, g_test_sub.get()};
  }
  return {nullptr, g_sub_raw.load(std::memory_order_acquire)};
}

void set_current(SpanPtr s) {
  if (t_slot) t_slot->current = s;
  t_current = std::move(s);
}

// Before a subscriber exists: WARN and ERROR lines go to standard error.
void fallback(const Event& e) {
  if (e.level > Level::Warn) return;
  std::string line = format_line(e, true);
  line += '\n';
  [[maybe_unused]] auto n = ::write(2, line.data(), line.size());
}

}  // namespace

bool install_subscriber(std::shared_ptr<Subscriber> s) {
  std::lock_guard lk(g_install_mu);
  if (g_sub) return false;
  g_sub = std::move(s);
  g_sub_raw.store(g_sub.get(), std::memory_order_release);
  return true;
}

std::shared_ptr<Subscriber> subscriber() {
  std::lock_guard lk(g_install_mu);
  return g_test_sub ? g_test_sub : g_sub;
}

std::shared_ptr<Subscriber> set_test_subscriber(std::shared_ptr<Subscriber> s) {
  std::lock_guard lk(g_install_mu);
  auto prev = std::move(g_test_sub);
  g_test_sub = std::move(s);
  g_test_set.store(static_cast<bool>(g_test_sub), std::memory_order_release);
  return prev;
}

bool enabled(Level level, std::string_view target) {
  if (auto s = active()) return s->enabled(level, target);
  return level <= Level::Warn;
}

void event(Level level, std::string_view target, std::string message, Fields fields) {
  auto s = active();
  if (s ? !s->enabled(level, target) : level > Level::Warn) return;
  Event e{level, target, std::move(message), std::move(fields), current_span(),
          std::chrono::system_clock::now()};
  if (s)
    s->on_event(e);
  else
    fallback(e);
}

SpanPtr current_span() {
  if (t_slot) return t_slot->current;
  return t_current;
}

Entered::Entered(SpanPtr s) {
  if (!s) return;
  prev_ = current_span();
  set_current(std::move(s));
  active_ = true;
}

Entered::~Entered() {
  if (active_) set_current(std::move(prev_));
}

Span::Span(Level level, std::string_view target, std::string name, Fields fields) {
  auto s = active();
  if (!s || !s->enabled(level, target)) return;
  auto d = std::make_shared<SpanData>();
  d->id = g_next_span.fetch_add(1, std::memory_order_relaxed);
  d->name = std::move(name);
  d->target = std::string(target);
  d->level = level;
  d->parent = current_span();
  d->start = std::chrono::system_clock::now();
  d->fields_ = std::move(fields);
  data_ = std::move(d);
  s->on_span_open(data_);
}

Span& Span::operator=(Span&& o) noexcept {
  if (this != &o) {
    close();
    data_ = std::move(o.data_);
  }
  return *this;
}

Span::~Span() { close(); }

void Span::close() {
  if (!data_) return;
  if (auto s = active()) s->on_span_close(data_);
  data_.reset();
}

TaskSpanSlot* current_task_slot() { return t_slot; }

// The thread's heap counter when the slot installed now was installed (or the one before it was
// resumed): what the thread allocated since then is the installed task's.
static thread_local std::int64_t t_heap_since = 0;

namespace {

// Credits what the thread took since the last switch to the task that ran meanwhile.
void switch_heap() {
  const std::int64_t now = rt::thread_heap();
  if (t_slot) {
    t_slot->heap_high = std::max(t_slot->heap_high, t_slot->heap + (rt::thread_heap_high() - t_heap_since));
    t_slot->heap += now - t_heap_since;
  }
  t_heap_since = now;
  rt::mark_thread_heap();
}

}  // namespace

TaskSlotScope::TaskSlotScope(TaskSpanSlot* slot) : prev_slot_(t_slot), prev_span_(t_current) {
  switch_heap();
  t_slot = slot;
  if (slot) t_current = slot->current;
}

TaskSlotScope::~TaskSlotScope() {
  switch_heap();
  t_slot = prev_slot_;
  t_current = std::move(prev_span_);
}

}  // namespace vel::log

namespace vel::rt {

std::int64_t task_heap() noexcept {
  const std::int64_t now = thread_heap();
  if (log::TaskSpanSlot* slot = log::t_slot) return slot->heap + (now - log::t_heap_since);
  return now;
}

std::int64_t task_heap_high() noexcept {
  const std::int64_t high = thread_heap_high();
  if (log::TaskSpanSlot* slot = log::t_slot) return std::max(slot->heap_high, slot->heap + (high - log::t_heap_since));
  return high;
}

void mark_task_heap() noexcept {
  if (log::TaskSpanSlot* slot = log::t_slot) slot->heap_high = task_heap();
  mark_thread_heap();
}

}  // namespace vel::rt

namespace vel::log {

Filter& Filter::add(std::string prefix, std::optional<Level> max_level) {
  directives_.push_back({std::move(prefix), max_level});
  return *this;
}

bool Filter::allows(Level level, std::string_view target) const {
  const Directive* best = nullptr;
  for (const auto& d : directives_) {
    bool match = d.prefix.empty() || target == d.prefix ||
                 (target.size() > d.prefix.size() + 1 && target.starts_with(d.prefix) &&
                  target.substr(d.prefix.size(), 2) == "::");
    if (match && (!best || d.prefix.size() >= best->prefix.size())) best = &d;
  }
  return best && best->max && level <= *best->max;
}

void CapturingSubscriber::on_event(const Event& e) {
  CapturedEvent c{e.level, std::string(e.target), e.message, e.fields, {}, e.span};
  for (auto s = e.span; s; s = s->parent) c.spans.insert(c.spans.begin(), s->name);
  std::lock_guard lk(mu_);
  events_.push_back(std::move(c));
}

void CapturingSubscriber::on_span_open(const SpanPtr& s) {
  std::lock_guard lk(mu_);
  opened_.push_back(s);
}

void CapturingSubscriber::on_span_close(const SpanPtr& s) {
  std::lock_guard lk(mu_);
  closed_.push_back(s);
}

std::vector<CapturingSubscriber::CapturedEvent> CapturingSubscriber::events() const {
  std::lock_guard lk(mu_);
  return events_;
}

std::vector<SpanPtr> CapturingSubscriber::opened() const {
  std::lock_guard lk(mu_);
  return opened_;
}

std::vector<SpanPtr> CapturingSubscriber::closed() const {
  std::lock_guard lk(mu_);
  return closed_;
}

std::vector<std::string> CapturingSubscriber::messages() const {
  std::lock_guard lk(mu_);
  std::vector<std::string> out;
  for (const auto& e : events_) out.push_back(e.message);
  return out;
}

bool CapturingSubscriber::has_message(std::string_view m) const {
  std::lock_guard lk(mu_);
  for (const auto& e : events_)
    if (e.message == m) return true;
  return false;
}

void CapturingSubscriber::clear() {
  std::lock_guard lk(mu_);
  events_.clear();
  opened_.clear();
  closed_.clear();
}

std::string format_line(const Event& e, bool with_time, Level spans_up_to) {
  std::string out;
  if (with_time) {
    auto t = e.time;
    auto secs = std::chrono::time_point_cast<std::chrono::seconds>(t);
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(t - secs).count();
    std::time_t tt = std::chrono::system_clock::to_time_t(secs);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%06ldZ ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<long>(us));
    out += buf;
  }
  std::string_view lvl = level_name(e.level);
  for (std::size_t i = lvl.size(); i < 5; ++i) out += ' ';
  out += lvl;
  out += ' ';
  std::vector<const SpanData*> chain;
  for (const SpanData* s = e.span.get(); s; s = s->parent.get())
    if (s->level <= spans_up_to) chain.push_back(s);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    out += (*it)->name;
    auto fs = (*it)->fields();
    if (!fs.empty()) {
      out += '{';
      bool first = true;
      for (const auto& f : fs) {
        if (!first) out += ' ';
        first = false;
        out += f.name;
        out += '=';
        out += value_text(f.value);
      }
      out += '}';
    }
    out += ':';
  }
  if (!chain.empty()) out += ' ';
  out += e.target;
  out += ": ";
  out += e.message;
  for (const auto& f : e.fields) {
    out += ' ';
    out += f.name;
    out += '=';
    out += value_text(f.value);
  }
  return out;
}

}  // namespace vel::log
