#include "engine/engine.hpp"

// GCC 12 reports asio's coroutine frame allocator as a mismatched new/delete when a coroutine
// creates other coroutines inline (a false positive: both sides are asio's own operators).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <fmt/format.h>

#include <boost/asio/this_coro.hpp>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "base/log.hpp"
#include "engine/client.hpp"
#include "engine/log_suppressor.hpp"
#include "engine/metrics.hpp"
#include "engine/topic_match.hpp"
#include "engine/url.hpp"

namespace vel::mqtt {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kRequestCapacity = 10;
constexpr std::size_t kMaxInflight = 100;
constexpr std::size_t kMaxPacket = 10240;
constexpr const char* kNotStarted = "MQTT Service not started. Call start() first.";

// One run of the event loop: its cancellation token and its exit flag.  Each start makes a new
// one, so a start after a completed shutdown runs again.
struct Run {
  rt::OneShot cancel;
  rt::OneShot exited;
};

struct Registered {
  QoS qos = QoS::AtMostOnce;  // the level of the latest subscribe, used to subscribe again
  std::vector<std::shared_ptr<MqttMessageHandler>> handlers;
};

// A text field (a std::string converts both to a field value and to a string_view).
log::Field sf(const char* name, std::string v) { return log::Field(name, log::Value(std::move(v))); }

std::int64_t whole_ms(Duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

}  // namespace

std::string format_duration(std::chrono::milliseconds d) {
  const auto ms = d.count();
  if (ms != 0 && ms < 1000) return fmt::format("{}ms", ms);
  if (ms % 1000 == 0) return fmt::format("{}s", ms / 1000);
  std::string frac = fmt::format("{:03}", ms % 1000);
  while (frac.back() == '0') frac.pop_back();
  return fmt::format("{}.{}s", ms / 1000, frac);
}

struct MqttServiceImpl::State {
  MqttMetrics metrics = MqttMetrics::create(*otel::meter(kMeterName));

  mutable std::mutex slot_mu;  // client slot and the current run
  std::optional<AsyncClient> slot;
  std::shared_ptr<Run> run = std::make_shared<Run>();

  mutable std::mutex registry_mu;
  std::unordered_map<std::string, Registered> registry;

  mutable std::mutex pending_mu;
  std::deque<PendingMessage> pending;
  std::atomic<std::size_t> pending_capacity{1024};

  // Queues a QoS 1 message for the next connection, dropping the oldest one when full.
  void enqueue_pending(std::string topic, std::string payload, QoS qos, const std::string& error_context) {
    std::lock_guard lk(pending_mu);
    const std::size_t cap = pending_capacity.load();
    if (pending.size() >= cap && !pending.empty()) {
      std::string dropped = std::move(pending.front().topic);
      pending.pop_front();
      log::warn(kEngineTarget, "pending_queue full (FR-009 §10.7); dropping oldest message",
                {sf("dropped_topic", dropped), {"queue_len", pending.size()}, {"cap", cap}});
    }
    pending.push_back(PendingMessage{topic, std::move(payload), qos});
    log::debug(kEngineTarget, "QoS1 message queued for retransmission on reconnect (FR-009 §10.7)",
               {sf("queued_topic", std::move(topic)),
                {"queue_len", pending.size()},
                {"cap", cap},
                sf("error_context", error_context)});
  }

  // The (filter, qos) pairs to subscribe again on a new session; filters the library would refuse
  // are left out.
  std::vector<SubscribeRequest> filters_to_resubscribe() const {
    std::lock_guard lk(registry_mu);
    std::vector<SubscribeRequest> out;
    for (const auto& [filter, reg] : registry)
      if (!request_problem(SubscribeRequest{filter, reg.qos}, kMaxPacket)) out.push_back({filter, reg.qos});
    return out;
  }
};

namespace {

// Hands an incoming PUBLISH to the handlers of every matching filter.  The handler lists are
// copied under the registry lock and called after it is released.
rt::Task<void> dispatch(MqttServiceImpl::State& st, const Publish& msg) {
  st.metrics.messages_incoming->add(1);
  std::vector<std::pair<std::string, std::vector<std::shared_ptr<MqttMessageHandler>>>> matched;
  {
    std::lock_guard lk(st.registry_mu);
    for (const auto& [filter, reg] : st.registry)
      if (matches_topic(filter, msg.topic)) matched.emplace_back(filter, reg.handlers);
  }
  if (matched.empty()) {
    log::warn(kEngineTarget, "No matching handler found for received message", {sf("topic", msg.topic)});
    co_return;
  }
  for (auto& [filter, handlers] : matched) {
    log::info(kEngineTarget, fmt::format("Dispatching message to {} handlers", handlers.size()),
              {sf("filter", filter), sf("topic", msg.topic)});
    for (auto& h : handlers) {
      try {
        co_await h->on_message(msg.topic, msg.payload);
      } catch (const std::exception& e) {
        // A failing handler must not end the connection's task.
        log::warn(kEngineTarget, "MQTT message handler failed", {sf("topic", msg.topic), sf("error", e.what())});
      }
    }
  }
}

// The replay of the pending queue after a CONNACK, one message at a time beside the polling.  A
// message leaves the queue when it is handed to the connection and counts as replayed once the
// broker has acknowledged it; a connection that ends before then puts it back at the front, ahead
// of anything queued meanwhile, and the rest waits for the next CONNACK.  So a lost connection
// loses no message and keeps their order, and the loop never waits on itself for room in the
// request queue.
// Thread safety: owned by the event-loop task.
class Replay {
 public:
  // Hands the queue's front message to the connection; the replay is over when the queue is empty.
  void next(MqttServiceImpl::State& st, EventLoop& loop) {
    if (msg_) return;  // one message at a time
    {
      std::lock_guard lk(st.pending_mu);
      if (st.pending.empty()) return;
      msg_ = std::move(st.pending.front());
      st.pending.pop_front();
    }
    // Dropped with the connection: on a new one the message is handed over again from the queue.
    loop.track(PublishRequest{msg_->topic, msg_->payload, msg_->qos, false});
  }

  // Follows one event of the connection until the broker has acknowledged the message.
  void on_event(MqttServiceImpl::State& st, EventLoop& loop, const ClientEvent& e) {
    if (!msg_) return;
    const auto id = loop.tracked_id();
    if (!id) return;
    const auto* ack = std::get_if<Puback>(&e.packet);
    const auto* comp = std::get_if<Pubcomp>(&e.packet);
    if (msg_->qos == QoS::AtMostOnce || (ack && ack->packet_id == *id) || (comp && comp->packet_id == *id))
      accepted(st, loop);
  }

  // The connection ended, or the loop stops, with a message not yet acknowledged: it goes back to
  // the front of the queue.  Returns true when the session had taken it (the next connection's
  // session then counts it among the dropped in-flight publishes, though it is not lost).
  bool retain(MqttServiceImpl::State& st, const EventLoop& loop, const std::string& error) {
    if (!msg_) return false;
    std::size_t len;
    {
      std::lock_guard lk(st.pending_mu);
      st.pending.push_front(std::move(*msg_));
      len = st.pending.size();
    }
    msg_.reset();
    log::warn(kEngineTarget, "Pending message replay failed; retained for next ConnAck attempt",
              {{"queue_len", len}, sf("error", error)});
    return loop.tracked_id().has_value();
  }

 private:
  void accepted(MqttServiceImpl::State& st, EventLoop& loop) {
    st.metrics.messages_published->add(1);
    log::debug(kEngineTarget, "Pending message replayed successfully (FR-009 §10.7)", {sf("topic", msg_->topic)});
    msg_.reset();
    next(st, loop);
  }

  std::optional<PendingMessage> msg_;  // handed over, not yet acknowledged
};

struct LoopConfig {
  MqttServiceImplParameters params;
  std::vector<SubscribeRequest> carried_over;  // filters registered before this run started
};

rt::Task<void> event_loop_task(std::shared_ptr<MqttServiceImpl::State> st, std::shared_ptr<Run> run,
                               std::unique_ptr<EventLoop> loop, LoopConfig cfg) {
  struct ExitGuard {  // the exit flag is set however the task ends
    std::shared_ptr<Run> run;
    ~ExitGuard() { run->exited.notify(); }
  } guard{run};
  const auto& p = cfg.params;
  const ReconnectPolicy policy = p.reconnect;
  LogSuppressor suppressor(std::chrono::milliseconds(p.log_window_ms), p.log_max_per_day);
  HeartbeatMonitor heartbeat{std::nullopt, std::chrono::seconds(p.silence_timeout_secs)};
  const auto handshake_timeout = std::chrono::seconds(p.handshake_timeout_secs);
  const auto silence_timeout = std::chrono::seconds(p.silence_timeout_secs);

  log::info(kEngineTarget, "MQTT Event Loop started (FR-007 graceful shutdown armed)");
  Duration backoff = policy.initial_backoff;
  std::uint32_t failures = 0;
  bool first_connack = true;
  std::size_t dropped_seen = 0;
  Replay replay;

  for (;;) {
    if (run->cancel.is_set()) break;
    if (failures >= policy.max_failures) {
      log::error(kEngineTarget,
                 fmt::format("MQTT reconnect exhausted after {} consecutive failures. Stopping retry.",
                             policy.max_failures),
                 {{"mqtt.reconnect.exhausted", true}, {"failures", failures}});
      break;
    }
    const auto poll_start = Clock::now();
    const bool handshake = !heartbeat.last_activity;
    const std::chrono::seconds timeout = handshake ? handshake_timeout : silence_timeout;

    std::optional<Result<ClientEvent>> ev;
    bool in_time = false;
    auto bounded_poll = [&]() -> rt::Task<void> {
      auto one_poll = [&]() -> rt::Task<void> { ev.emplace(co_await loop->poll()); };
      in_time = co_await rt::with_timeout(one_poll(), timeout);
    };
    const int which = co_await rt::race(run->cancel.wait(), bounded_poll());
    if (which == 0) {
      log::info(kEngineTarget, "MQTT Event Loop stopping on graceful shutdown (FR-007)");
      break;
    }
    // A poll cut short by its timeout may still have produced a value (the error of its
    // cancelled read): the timeout is what happened.
    if (!in_time) ev.reset();

    if (ev && ev->ok()) {
      ClientEvent& e = ev->value();
      heartbeat.last_activity = poll_start;
      failures = 0;
      backoff = policy.initial_backoff;
      st->metrics.event_loop_poll_duration_seconds->record(
          std::chrono::duration<double>(Clock::now() - poll_start).count());
      replay.on_event(*st, *loop, e);
      if (e.kind == ClientEvent::Kind::Incoming) {
        if (auto* pub = std::get_if<Publish>(&e.packet)) {
          co_await dispatch(*st, *pub);
        } else if (auto* ack = std::get_if<Connack>(&e.packet)) {
          st->metrics.connections_success->add(1);
          log::info(kEngineTarget, "MQTT Connected successfully!");
          if (loop->dropped_inflight() > dropped_seen) {
            log::warn(kEngineTarget, "Unacknowledged QoS1/QoS2 publishes of the lost connection were dropped",
                      {{"dropped", loop->dropped_inflight() - dropped_seen}});
            dropped_seen = loop->dropped_inflight();
          }
          // A new session knows none of our subscriptions: subscribe again to every filter we
          // hold handlers for (at the first connection of a run, to those of earlier runs).
          if (!ack->session_present) {
            auto filters = first_connack ? std::move(cfg.carried_over) : st->filters_to_resubscribe();
            for (auto& f : filters) loop->hand_over_for_connection(std::move(f));
          }
          first_connack = false;
          replay.next(*st, *loop);
        }
      }
      continue;
    }

    // A failure: a poll that ran out of time, or a connection error.
    st->metrics.connections_errors->add(1);
    ++failures;
    heartbeat.last_activity.reset();
    const Duration delay = backoff;
    const auto now = Clock::now();
    if (!ev) {
      const char* phase = handshake ? "handshake" : "silence";
      const std::string key = handshake ? "mqtt.handshake.timeout" : "mqtt.silence.timeout";
      if (replay.retain(*st, *loop, fmt::format("no event from the broker within {}s", timeout.count()))) ++dropped_seen;
      if (suppressor.should_log(key, now)) {
        log::error(kEngineTarget,
                   fmt::format("MQTT {} timeout ({}s) — forcing reconnect (clean+retry).", phase, timeout.count()),
                   {{"mqtt.phase", phase},
                    {"timeout_secs", static_cast<std::uint64_t>(timeout.count())},
                    {"failures", failures},
                    {"next_retry_ms", whole_ms(delay)}});
      } else {
        log::debug(kEngineTarget, fmt::format("MQTT {} timeout suppressed by LogSuppressor", phase),
                   {{"mqtt.phase", phase},
                    {"timeout_secs", static_cast<std::uint64_t>(timeout.count())},
                    {"suppressed", true},
                    {"failures", failures}});
      }
      loop->clean();
    } else {
      const std::string err = ev->error().text();
      if (replay.retain(*st, *loop, err)) ++dropped_seen;
      if (suppressor.should_log(err, now)) {
        log::error(kEngineTarget,
                   fmt::format("MQTT connection error ({}/{}) failed. Retrying in {}ms...", failures,
                               policy.max_failures, whole_ms(delay)),
                   {sf("error", err), {"failures", failures}, {"next_retry_ms", whole_ms(delay)}});
      } else {
        log::debug(kEngineTarget,
                   fmt::format("MQTT connection error suppressed by LogSuppressor (window={}ms cap={}/24h)",
                               whole_ms(suppressor.window()), suppressor.max_per_day()),
                   {sf("error", err), {"suppressed", true}, {"failures", failures}});
      }
    }
    backoff = policy.next_backoff(delay);
    const int w = co_await rt::race(run->cancel.wait(), rt::sleep(delay));
    if (w == 0) {
      log::info(kEngineTarget, "MQTT Event Loop stopping during backoff (FR-007)");
      break;
    }
  }
  replay.retain(*st, *loop, "the event loop stopped");
  log::info(kEngineTarget, "MQTT Event Loop exited");
  loop.reset();  // closes the connection and the request queue
}

}  // namespace

MqttServiceImpl::MqttServiceImpl() : st_(std::make_shared<State>()) {}

MqttServiceImpl::~MqttServiceImpl() {
  // A task still running holds the shared state; ask it to stop so it does not outlive its use.
  std::lock_guard lk(st_->slot_mu);
  if (st_->slot) st_->run->cancel.notify();
}

rt::Task<Status> MqttServiceImpl::start(MqttServiceImplParameters params) {
  auto ex = co_await asio::this_coro::executor;
  std::lock_guard lk(st_->slot_mu);
  if (st_->slot) {
    log::warn(kEngineTarget, "MQTT Service already started. Ignoring start request.");
    co_return ok();
  }
  if (!params.mqtt_url) {
    log::info(kEngineTarget, "MQTT disabled (no mqtt_url). Skipping start.");
    co_return ok();
  }
  const std::string& url = *params.mqtt_url;
  auto parsed = parse_mqtt_url(url);
  if (auto* e = std::get_if<MqttError>(&parsed)) {
    std::string text = "invalid mqtt_url '" + url + "': " + e->display();
    log::warn(kEngineTarget, text);
    co_return Error(std::move(text));
  }
  const auto& u = std::get<MqttUrlParse>(parsed);
  const std::uint16_t port = u.port.value_or(params.broker_port);
  const std::string addr = normalize_ws_broker_addr(url, port);
  log::info(kEngineTarget, "Starting MQTT Service via " + u.scheme + " url: " + addr);

  ClientOptions opts;
  opts.session.client_id = params.client_id;
  opts.session.keep_alive = std::chrono::seconds(params.keep_alive_secs);
  opts.session.max_incoming_packet = kMaxPacket;
  opts.session.max_outgoing_packet = kMaxPacket;
  opts.session.max_inflight = kMaxInflight;
  std::tie(opts.host, opts.port) = broker_host_port(addr, port);
  opts.tls = u.scheme == "wss";
  opts.connection_timeout = std::chrono::seconds(params.connection_timeout_secs);
  opts.request_capacity = kRequestCapacity;
  auto [client, loop] = make_client(std::move(opts), ex);

  st_->slot = client;
  st_->pending_capacity.store(params.pending_capacity);
  auto run = std::make_shared<Run>();
  st_->run = run;
  LoopConfig cfg{std::move(params), st_->filters_to_resubscribe()};
  rt::spawn(ex, event_loop_task(st_, run, std::move(loop), std::move(cfg)));
  co_return ok();
}

rt::Task<Status> MqttServiceImpl::publish(std::string topic, std::string payload, QoS qos) {
  log::ScopedSpan span(log::Level::Info, kEngineTarget, "publish",
                       {{"qos", qos_name(qos)}, sf("topic", topic), {"payload_len", payload.size()}});
  std::optional<AsyncClient> client;
  {
    std::lock_guard lk(st_->slot_mu);
    client = st_->slot;
  }
  if (qos == QoS::AtLeastOnce) {
    // A message the connection could never carry would sit at the head of the queue forever.
    if (auto problem = publish_problem(topic, payload.size(), qos, kMaxPacket)) co_return Error(*problem);
  }
  if (!client) {
    if (qos != QoS::AtLeastOnce) co_return Error(kNotStarted);
    st_->enqueue_pending(std::move(topic), std::move(payload), qos, "service not started");
    co_return Error("MQTT service not started; QoS1 message queued for retransmission on next start/reconnect");
  }
  std::optional<std::string> backup;
  if (qos == QoS::AtLeastOnce) backup = payload;
  Status st = co_await client->publish(topic, qos, false, std::move(payload));
  if (st) {
    st_->metrics.messages_published->add(1);
    log::info(kEngineTarget, "Published message");
    co_return ok();
  }
  const std::string text = st.error().text();
  if (backup) {
    st_->enqueue_pending(std::move(topic), std::move(*backup), qos, "publish error: " + text);
    co_return Error("publish failed; QoS1 message queued for retransmission: " + text);
  }
  st_->metrics.connections_errors->add(1);
  log::warn(kEngineTarget, "MQTT publish failed (QoS0, not queued)", {sf("error", text)});
  co_return Error(text);
}

rt::Task<Status> MqttServiceImpl::subscribe(std::string topic, QoS qos, std::unique_ptr<MqttMessageHandler> handler) {
  log::ScopedSpan span(log::Level::Info, kEngineTarget, "subscribe", {{"qos", qos_name(qos)}, sf("topic", topic)});
  std::optional<AsyncClient> client;
  {
    std::lock_guard lk(st_->slot_mu);
    client = st_->slot;
  }
  if (!client) co_return Error(kNotStarted);
  {
    std::lock_guard lk(st_->registry_mu);
    auto& reg = st_->registry[topic];
    reg.qos = qos;
    reg.handlers.push_back(std::shared_ptr<MqttMessageHandler>(std::move(handler)));
  }
  log::info(kEngineTarget, "Handler registered locally for topic: " + topic);
  Status st = co_await client->subscribe(topic, qos);
  if (!st) co_return st;
  st_->metrics.subscriptions->add(1);
  log::info(kEngineTarget, "Sent subscribe packet to broker");
  co_return ok();
}

rt::Task<std::optional<MqttError>> MqttServiceImpl::shutdown(std::chrono::milliseconds timeout) {
  std::shared_ptr<Run> run;
  {
    std::lock_guard lk(st_->slot_mu);
    if (!st_->slot) {
      log::debug(kEngineTarget, "MQTT shutdown: service not started, no-op");
      co_return std::nullopt;
    }
    run = st_->run;
  }
  log::info(kEngineTarget, "MQTT graceful shutdown initiated (FR-007)");
  run->cancel.notify();
  const bool ended = co_await rt::with_timeout(run->exited.wait(), timeout);
  if (!ended) {
    log::error(kEngineTarget, "MQTT graceful shutdown timed out after " + format_duration(timeout));
    co_return MqttError::shutdown_timeout();
  }
  {
    std::lock_guard lk(st_->slot_mu);
    if (st_->run == run) st_->slot.reset();
  }
  log::info(kEngineTarget, "MQTT graceful shutdown completed within " + format_duration(timeout));
  co_return std::nullopt;
}

bool MqttServiceImpl::started() const {
  std::lock_guard lk(st_->slot_mu);
  return st_->slot.has_value();
}

std::size_t MqttServiceImpl::pending_capacity() const { return st_->pending_capacity.load(); }

std::vector<PendingMessage> MqttServiceImpl::pending_messages() const {
  std::lock_guard lk(st_->pending_mu);
  return {st_->pending.begin(), st_->pending.end()};
}

std::size_t MqttServiceImpl::handler_count(std::string_view filter) const {
  std::lock_guard lk(st_->registry_mu);
  auto it = st_->registry.find(std::string(filter));
  return it == st_->registry.end() ? 0 : it->second.handlers.size();
}

std::size_t MqttServiceImpl::filter_count() const {
  std::lock_guard lk(st_->registry_mu);
  return st_->registry.size();
}

bool MqttServiceImpl::exited() const {
  std::lock_guard lk(st_->slot_mu);
  return st_->run->exited.is_set();
}

}  // namespace vel::mqtt
