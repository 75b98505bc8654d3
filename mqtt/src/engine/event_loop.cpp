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


}  // namespace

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

}  // namespace engine_detail

}  // namespace vel::mqtt
