// The logging core: events and spans with a level, a target (the module path) and ordered fields.
//
// One process-wide dispatcher forwards to the subscriber installed with `install_subscriber`; the
// first install wins and a second one is refused.  Until a subscriber is installed, WARN and ERROR
// events are written to standard error (so start-up failures are never silent) and everything else
// is dropped.  Nothing here ever writes to standard output: it belongs to the MCP stdio transport.
//
// The current span is thread-local, and it follows a coroutine across threads when the coroutine
// was spawned through `vel::rt::spawn` (the task's executor restores it on every resumption).
//
// Thread safety: every function here may be called from any thread.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vel::rt {
class MemoryMeter;
}

namespace vel::log {

enum class Level : std::uint8_t { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE".
std::string_view level_name(Level l);

using Value = std::variant<bool, std::int64_t, std::uint64_t, double, std::string>;

struct Field {
  std::string name;
  Value value;
  Field(std::string n, Value v) : name(std::move(n)), value(std::move(v)) {}
  Field(std::string n, const char* s) : name(std::move(n)), value(std::string(s)) {}
  Field(std::string n, std::string_view s) : name(std::move(n)), value(std::string(s)) {}
  Field(std::string n, int v) : name(std::move(n)), value(std::int64_t{v}) {}
  Field(std::string n, long v) : name(std::move(n)), value(std::int64_t{v}) {}
  Field(std::string n, long long v) : name(std::move(n)), value(std::int64_t{v}) {}
  Field(std::string n, unsigned v) : name(std::move(n)), value(std::uint64_t{v}) {}
  Field(std::string n, unsigned long v) : name(std::move(n)), value(std::uint64_t{v}) {}
  Field(std::string n, unsigned long long v) : name(std::move(n)), value(std::uint64_t{v}) {}
  friend bool operator==(const Field&, const Field&) = default;
};
using Fields = std::vector<Field>;

// A field value as text: strings as they are, numbers in decimal, booleans as true/false.
std::string value_text(const Value& v);

// W3C trace context of a remote parent, attached to a span before it is first entered.
struct RemoteContext {
  std::array<std::uint8_t, 16> trace_id{};
  std::array<std::uint8_t, 8> span_id{};
  std::uint8_t flags = 0;
  std::string tracestate;
};

// What a span is: identity, metadata and the fields recorded on it.  Shared by the span handle,
// its children (as parent) and the subscriber.  `ext` belongs to the installed subscriber.
struct SpanData {
  std::uint64_t id = 0;
  std::string name;
  std::string target;
  Level level = Level::Info;
  std::shared_ptr<SpanData> parent;  // the span current at creation, if any
  std::chrono::system_clock::time_point start;

  // Fields in the order recorded; `record` appends or replaces.
  Fields fields() const;
  void record(Field f);
  std::optional<RemoteContext> remote_parent() const;
  void set_remote_parent(RemoteContext ctx);

  mutable std::mutex mu;          // guards fields_, remote_ and ext
  Fields fields_;
  std::optional<RemoteContext> remote_;
  std::shared_ptr<void> ext;      // subscriber-owned data (e.g. the exported span being built)
};
using SpanPtr = std::shared_ptr<SpanData>;

struct Event {
  Level level;
  std::string_view target;
  std::string message;
  Fields fields;
  SpanPtr span;  // the current span when the event was raised, or null
  std::chrono::system_clock::time_point time;
};

class Subscriber {
 public:
  virtual ~Subscriber() = default;
  // Cheap pre-check; events and spans it rejects are never built.
  virtual bool enabled(Level level, std::string_view target) const = 0;
  virtual void on_event(const Event& e) = 0;
  virtual void on_span_open(const SpanPtr& s) = 0;
  virtual void on_span_close(const SpanPtr& s) = 0;
};

// Installs the process-wide subscriber.  Returns false, and changes nothing, when one is installed.
bool install_subscriber(std::shared_ptr<Subscriber> s);
std::shared_ptr<Subscriber> subscriber();
// For tests only: a process-wide override that takes precedence over the installed subscriber
// (null removes it).  Returns the previous override.  A subscriber replaced while other threads are
// inside its calls lives until those calls return.
std::shared_ptr<Subscriber> set_test_subscriber(std::shared_ptr<Subscriber> s);

bool enabled(Level level, std::string_view target);
void event(Level level, std::string_view target, std::string message, Fields fields = {});

inline void error(std::string_view target, std::string msg, Fields f = {}) { event(Level::Error, target, std::move(msg), std::move(f)); }
inline void warn(std::string_view target, std::string msg, Fields f = {}) { event(Level::Warn, target, std::move(msg), std::move(f)); }
inline void info(std::string_view target, std::string msg, Fields f = {}) { event(Level::Info, target, std::move(msg), std::move(f)); }
inline void debug(std::string_view target, std::string msg, Fields f = {}) { event(Level::Debug, target, std::move(msg), std::move(f)); }

// The span current on this thread (or in this task), or null.
SpanPtr current_span();

// Makes a span current on this thread for the guard's lifetime; restores the previous one after.
class Entered {
 public:
  explicit Entered(SpanPtr s);
  ~Entered();
  Entered(const Entered&) = delete;
  Entered& operator=(const Entered&) = delete;

 private:
  SpanPtr prev_;
  bool active_ = false;
};

// A span handle: the span opens at construction and closes when the last handle goes.
// A disabled span (the subscriber does not want it) is an empty handle and costs nothing further.
class Span {
 public:
  Span() = default;
  Span(Level level, std::string_view target, std::string name, Fields fields = {});
  Span(Span&&) noexcept = default;
  Span& operator=(Span&&) noexcept;
  Span(const Span&) = delete;
  Span& operator=(const Span&) = delete;
  ~Span();

  bool is_none() const { return !data_; }
  const SpanPtr& data() const { return data_; }
  void record(Field f) const { if (data_) data_->record(std::move(f)); }
  void set_remote_parent(RemoteContext c) const { if (data_) data_->set_remote_parent(std::move(c)); }
  [[nodiscard]] Entered enter() const { return Entered(data_); }

 private:
  void close();
  SpanPtr data_;
};

// A span that is opened and entered for the guard's lifetime: the usual form in an operation.
class ScopedSpan {
 public:
  ScopedSpan(Level level, std::string_view target, std::string name, Fields fields = {})
      : span_(level, target, std::move(name), std::move(fields)), entered_(span_.data()) {}
  const Span& span() const { return span_; }

 private:
  Span span_;
  Entered entered_;
};

// Per-task slot, used by the runtime so that the current span, and the meter of the memory the
// task's work takes (base/memory_meter.hpp), follow a coroutine.
struct TaskSpanSlot {
  SpanPtr current;
  bool entry_task = false;             // the entry task: a fatal failure in it ends the process
  rt::MemoryMeter* meter = nullptr;    // installed by rt::MeterScope
  std::int64_t heap = 0;               // what the task took from the heap, net, before its last suspension
  std::int64_t heap_high = 0;          // the most `heap` has been since it was marked
};
// The slot of the task running on this thread (or null outside a task).
TaskSpanSlot* current_task_slot();
// Installs `slot` as this thread's task slot for the guard's lifetime and restores its span.
class TaskSlotScope {
 public:
  explicit TaskSlotScope(TaskSpanSlot* slot);
  ~TaskSlotScope();
  TaskSlotScope(const TaskSlotScope&) = delete;
  TaskSlotScope& operator=(const TaskSlotScope&) = delete;

 private:
  TaskSpanSlot* prev_slot_;
  SpanPtr prev_span_;
};

// Directive filter: (target prefix, maximum level) pairs; the longest matching prefix wins.
// A prefix matches a target equal to it or beginning with it followed by "::".  An empty prefix
// matches everything.  With no matching directive nothing passes.
class Filter {
 public:
  Filter() = default;
  Filter& add(std::string prefix, std::optional<Level> max_level);  // nullopt: off
  bool allows(Level level, std::string_view target) const;

 private:
  struct Directive {
    std::string prefix;
    std::optional<Level> max;
  };
  std::vector<Directive> directives_;
};

// Records everything it receives, for tests.  Thread safety: all members are locked.
class CapturingSubscriber : public Subscriber {
 public:
  struct CapturedEvent {
    Level level;
    std::string target;
    std::string message;
    Fields fields;
    std::vector<std::string> spans;  // names of the enclosing spans, outermost first
    SpanPtr span;
  };
  explicit CapturingSubscriber(Level max = Level::Trace) : max_(max) {}
  bool enabled(Level level, std::string_view) const override { return level <= max_; }
  void on_event(const Event& e) override;
  void on_span_open(const SpanPtr& s) override;
  void on_span_close(const SpanPtr& s) override;

  std::vector<CapturedEvent> events() const;
  std::vector<SpanPtr> opened() const;
  std::vector<SpanPtr> closed() const;
  // Messages of the captured events, in order.
  std::vector<std::string> messages() const;
  bool has_message(std::string_view m) const;
  void clear();

 private:
  Level max_;
  mutable std::mutex mu_;
  std::vector<CapturedEvent> events_;
  std::vector<SpanPtr> opened_, closed_;
};

// RAII for tests: captures every event and span of the process while it lives.
class Capture {
 public:
  explicit Capture(Level max = Level::Trace)
      : sub_(std::make_shared<CapturingSubscriber>(max)), prev_(set_test_subscriber(sub_)) {}
  ~Capture() { set_test_subscriber(prev_); }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  CapturingSubscriber& operator*() const { return *sub_; }
  CapturingSubscriber* operator->() const { return sub_.get(); }

 private:
  std::shared_ptr<CapturingSubscriber> sub_;
  std::shared_ptr<Subscriber> prev_;
};

// One human-readable line: "<time> <LEVEL> span{a=1}:span2: target: message k=v".  The time is
// UTC with microseconds ("2024-01-02T03:04:05.000006Z"); the enclosing spans are listed outermost
// first, those above `spans_up_to` (less severe) left out.
std::string format_line(const Event& e, bool with_time = true, Level spans_up_to = Level::Trace);

}  // namespace vel::log
