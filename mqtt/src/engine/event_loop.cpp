#include "engine/engine_state.hpp"

// GCC 12 reports asio's coroutine frame allocator as a mismatched new/delete when a coroutine
// creates other coroutines inline (a false positive: both sides are asio's own operators).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <fmt/format.h>

#include "engine/log_suppressor.hpp"
#include "engine/topic_match.hpp"

namespace vel::mqtt {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace engine_detail {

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

// One run of the event loop in its stages, as Beast's sessions read: `serve` checks that the run
// may go on, `poll`s the connection within its deadline, hands each event to `on_event`, and after a
// failure `failed` counts and logs it and `back_off` waits before the next attempt.  The run's
// state (failures, back-off, heartbeat, replay) lives here; the task owns the connection.
// Thread safety: owned by the event-loop task.
class LoopStages {
 public:
  LoopStages(MqttServiceImpl::State& st, Run& run, EventLoop& loop, LoopConfig& cfg)
      : st_(st),
        run_(run),
        loop_(loop),
        cfg_(cfg),
        policy_(cfg.params.reconnect),
        suppressor_(std::chrono::milliseconds(cfg.params.log_window_ms), cfg.params.log_max_per_day),
        heartbeat_{std::nullopt, std::chrono::seconds(cfg.params.silence_timeout_secs)},
        handshake_timeout_(cfg.params.handshake_timeout_secs),
        silence_timeout_(cfg.params.silence_timeout_secs),
        backoff_(policy_.initial_backoff) {}

  // Polls and serves the connection, reconnecting after failures, until the run is cancelled or
  // its reconnects are exhausted; a message still being replayed then goes back to the queue.
  rt::Task<void> serve() {
    log::info(kEngineTarget, "MQTT Event Loop started (FR-007 graceful shutdown armed)");
    while (may_poll()) {
      auto polled = co_await poll();
      if (!polled) break;  // cancelled
      if (polled->ev && polled->ev->ok()) {
        co_await on_event(polled->ev->value(), polled->start);
        continue;
      }
      if (!co_await back_off(failed(*polled))) break;
    }
    replay_.retain(st_, loop_, "the event loop stopped");
    log::info(kEngineTarget, "MQTT Event Loop exited");
  }

 private:
  // One poll as it ended.
  struct Polled {
    std::optional<Result<ClientEvent>> ev;  // empty: no event within `timeout`
    Clock::time_point start;
    bool handshake;  // no event yet on this connection: the handshake's deadline applied
    std::chrono::seconds timeout;
  };

  // False when the run is cancelled, or when its consecutive failures reached the policy's limit
  // (which is logged).
  bool may_poll() {
    if (run_.cancel.is_set()) return false;
    if (failures_ >= policy_.max_failures) {
      log::error(kEngineTarget,
                 fmt::format("MQTT reconnect exhausted after {} consecutive failures. Stopping retry.",
                             policy_.max_failures),
                 {{"mqtt.reconnect.exhausted", true}, {"failures", failures_}});
      return false;
    }
    return true;
  }

  // Polls the connection (connecting first when there is none) within the handshake's deadline
  // until its first event, then within the silence timeout.  Returns nothing when the run is
  // cancelled meanwhile.
  rt::Task<std::optional<Polled>> poll() {
    Polled p{std::nullopt, Clock::now(), !heartbeat_.last_activity, {}};
    p.timeout = p.handshake ? handshake_timeout_ : silence_timeout_;
    bool in_time = false;
    auto bounded_poll = [&]() -> rt::Task<void> {
      auto one_poll = [&]() -> rt::Task<void> { p.ev.emplace(co_await loop_.poll()); };
      in_time = co_await rt::with_timeout(one_poll(), p.timeout);
    };
    const int which = co_await rt::race(run_.cancel.wait(), bounded_poll());
    if (which == 0) {
      log::info(kEngineTarget, "MQTT Event Loop stopping on graceful shutdown (FR-007)");
      co_return std::nullopt;
    }
    // A poll cut short by its timeout may still have produced a value (the error of its
    // cancelled read): the timeout is what happened.
    if (!in_time) p.ev.reset();
    co_return std::move(p);
  }

  // An event of the connection: it is alive, so the failures and the back-off start again.  An
  // incoming PUBLISH goes to its handlers; a CONNACK starts the session's work.
  rt::Task<void> on_event(ClientEvent& e, Clock::time_point poll_start) {
    heartbeat_.last_activity = poll_start;
    failures_ = 0;
    backoff_ = policy_.initial_backoff;
    st_.metrics.event_loop_poll_duration_seconds->record(
        std::chrono::duration<double>(Clock::now() - poll_start).count());
    replay_.on_event(st_, loop_, e);
    if (e.kind != ClientEvent::Kind::Incoming) co_return;
    if (auto* pub = std::get_if<Publish>(&e.packet)) {
      co_await dispatch(st_, *pub);
    } else if (auto* ack = std::get_if<Connack>(&e.packet)) {
      connected(*ack);
    }
  }

  // The broker accepted the connection: reports the publishes the new connection dropped,
  // subscribes again on a new session, and starts the replay of the pending queue.
  void connected(const Connack& ack) {
    st_.metrics.connections_success->add(1);
    log::info(kEngineTarget, "MQTT Connected successfully!");
    if (loop_.dropped_inflight() > dropped_seen_) {
      log::warn(kEngineTarget, "Unacknowledged QoS1/QoS2 publishes of the lost connection were dropped",
                {{"dropped", loop_.dropped_inflight() - dropped_seen_}});
      dropped_seen_ = loop_.dropped_inflight();
    }
    // A new session knows none of our subscriptions: subscribe again to every filter we hold
    // handlers for (at the first connection of a run, to those of earlier runs).
    if (!ack.session_present) {
      auto filters = first_connack_ ? std::move(cfg_.carried_over) : st_.filters_to_resubscribe();
      for (auto& f : filters) loop_.hand_over_for_connection(std::move(f));
    }
    first_connack_ = false;
    replay_.next(st_, loop_);
  }

  // A failure: a poll that ran out of time, or a connection error.  Counts and logs it, takes
  // back the message being replayed, and returns the wait before the next attempt.
  Duration failed(const Polled& p) {
    st_.metrics.connections_errors->add(1);
    ++failures_;
    heartbeat_.last_activity.reset();
    const Duration delay = backoff_;
    const auto now = Clock::now();
    if (!p.ev) {
      timed_out(p, delay, now);
      loop_.clean();
    } else {
      connection_error(p.ev->error().text(), delay, now);
    }
    return delay;
  }

  void timed_out(const Polled& p, Duration delay, Clock::time_point now) {
    const char* phase = p.handshake ? "handshake" : "silence";
    const std::string key = p.handshake ? "mqtt.handshake.timeout" : "mqtt.silence.timeout";
    const auto secs = p.timeout.count();
    if (replay_.retain(st_, loop_, fmt::format("no event from the broker within {}s", secs))) ++dropped_seen_;
    if (suppressor_.should_log(key, now)) {
      log::error(kEngineTarget, fmt::format("MQTT {} timeout ({}s) — forcing reconnect (clean+retry).", phase, secs),
                 {{"mqtt.phase", phase},
                  {"timeout_secs", static_cast<std::uint64_t>(secs)},
                  {"failures", failures_},
                  {"next_retry_ms", whole_ms(delay)}});
    } else {
      log::debug(kEngineTarget, fmt::format("MQTT {} timeout suppressed by LogSuppressor", phase),
                 {{"mqtt.phase", phase},
                  {"timeout_secs", static_cast<std::uint64_t>(secs)},
                  {"suppressed", true},
                  {"failures", failures_}});
    }
  }

  void connection_error(const std::string& err, Duration delay, Clock::time_point now) {
    if (replay_.retain(st_, loop_, err)) ++dropped_seen_;
    if (suppressor_.should_log(err, now)) {
      log::error(kEngineTarget,
                 fmt::format("MQTT connection error ({}/{}) failed. Retrying in {}ms...", failures_,
                             policy_.max_failures, whole_ms(delay)),
                 {sf("error", err), {"failures", failures_}, {"next_retry_ms", whole_ms(delay)}});
    } else {
      log::debug(kEngineTarget,
                 fmt::format("MQTT connection error suppressed by LogSuppressor (window={}ms cap={}/24h)",
                             whole_ms(suppressor_.window()), suppressor_.max_per_day()),
                 {sf("error", err), {"suppressed", true}, {"failures", failures_}});
    }
  }

  // Waits `delay` before the next attempt, the back-off growing for the one after.  Returns false
  // when the run is cancelled meanwhile.
  rt::Task<bool> back_off(Duration delay) {
    backoff_ = policy_.next_backoff(delay);
    const int which = co_await rt::race(run_.cancel.wait(), rt::sleep(delay));
    if (which == 0) {
      log::info(kEngineTarget, "MQTT Event Loop stopping during backoff (FR-007)");
      co_return false;
    }
    co_return true;
  }

  MqttServiceImpl::State& st_;
  Run& run_;
  EventLoop& loop_;
  LoopConfig& cfg_;
  const ReconnectPolicy policy_;
  LogSuppressor suppressor_;
  HeartbeatMonitor heartbeat_;
  const std::chrono::seconds handshake_timeout_;
  const std::chrono::seconds silence_timeout_;
  Duration backoff_;
  std::uint32_t failures_ = 0;
  bool first_connack_ = true;
  std::size_t dropped_seen_ = 0;
  Replay replay_;
};

}  // namespace

rt::Task<void> event_loop_task(std::shared_ptr<MqttServiceImpl::State> st, std::shared_ptr<Run> run,
                               std::unique_ptr<EventLoop> loop, LoopConfig cfg) {
  struct ExitGuard {  // the exit flag is set however the task ends
    std::shared_ptr<Run> run;
    ~ExitGuard() { run->exited.notify(); }
  } guard{run};
  LoopStages stages(*st, *run, *loop, cfg);
  co_await stages.serve();
  loop.reset();  // closes the connection and the request queue
}

}  // namespace engine_detail

}  // namespace vel::mqtt
