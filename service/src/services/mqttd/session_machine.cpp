/*
 * Turns decoded MQTT packets into session changes and encoded replies. `handle` accepts a CONNECT
 * first, which ties a link to a session, then dispatches by packet type. A published message
 * passes through `publish` to the retained store and `route`, and `deliver` then sends, queues or
 * drops it per session. Queued messages leave through `pump`, run after an acknowledgement, a
 * write or a CONNECT. The subscription tree holds raw `Session` pointers, so `drop_session` must
 * take a session out of the tree before releasing it.
 */
#include "services/mqttd/session_machine.hpp"

#include <algorithm>
#include <random>

#include "base/log.hpp"
#include "mqtt/codec.hpp"

namespace vel::service::mqttd {

using namespace vel::mqtt;

namespace {

QoS min_qos(QoS a, QoS b) { return static_cast<std::uint8_t>(a) < static_cast<std::uint8_t>(b) ? a : b; }
QoS max_qos(QoS a, QoS b) { return static_cast<std::uint8_t>(a) > static_cast<std::uint8_t>(b) ? a : b; }

// A text field (std::string converts to more than one field value type).
log::Field text(std::string name, std::string_view v) { return log::Field(std::move(name), v); }

// Returns "auto-" plus 32 hex digits, lowest digit of each number first: a value ending in 0xA3
// starts with "3a".
std::string random_client_id() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id = "auto-";
  std::uint64_t a = rng(), b = rng();
  for (int i = 0; i < 16; ++i) id += kHex[(a >> (i * 4)) & 0xF];
  for (int i = 0; i < 16; ++i) id += kHex[(b >> (i * 4)) & 0xF];
  return id;
}

// Appends a packet (a `Packet` or a `PublishView`) to the link's output.
template <class P>
void send(Link& link, const P& p) {
  encode(p, link.out);
  link.wake_writer();
}

}  // namespace

// `config_` is a reference, so the caller's config must outlive the machine; the retained limits
// are copied here.
SessionMachine::SessionMachine(const BrokerConfig& config)
    : config_(config), retained_(config.max_retained_messages, config.max_retained_bytes) {}

SessionMachine::~SessionMachine() {
  // Sessions and links hold each other; links still open when the broker goes are let go here.
  for (auto& [id, s] : sessions_)
    if (s->link) s->link->session.reset();
}

bool SessionMachine::handle(const std::shared_ptr<Link>& link, Packet&& p) {
  Link& c = *link;
  // Without a session the link may send nothing but CONNECT; a second CONNECT later falls to the
  // default case and closes the connection.
  if (!c.session) {
    if (auto* connect = std::get_if<Connect>(&p)) return on_connect(link, std::move(*connect));
    log::info(kLogTarget, "MQTT client sent " + std::string(packet_type_name(packet_type(p))) +
                              " before CONNECT, closing the connection",
              {text("peer", c.peer)});
    return false;
  }
  Session& s = *c.session;
  switch (packet_type(p)) {
    case PacketType::Publish:
      return on_publish(c, std::get<Publish>(std::move(p)));
    case PacketType::Puback:
      acknowledged(s, std::get<Puback>(p).packet_id, QoS::AtLeastOnce, false);
      return true;
    case PacketType::Pubrec: {
      auto id = std::get<Pubrec>(p).packet_id;
      auto it = s.inflight.find(id);
      // A repeated PUBREC finds the entry already released and gets another PUBREL. The entry
      // keeps its id and its in-flight slot until PUBCOMP.
      if (it != s.inflight.end() && it->second.qos == QoS::ExactlyOnce) {
        it->second.released = true;
        it->second.msg.reset();  // the payload is no longer needed
        send(c, Pubrel{id});
      }
      return true;
    }
    case PacketType::Pubrel: {
      auto id = std::get<Pubrel>(p).packet_id;
      // The table is empty until the first QoS 2 PUBLISH, so it must not be indexed before then.
      // PUBCOMP is sent even for an unknown id, so a resent PUBREL can still finish.
      if (!s.awaiting_rel.empty()) s.awaiting_rel[id] = false;
      send(c, Pubcomp{id});
      return true;
    }
    case PacketType::Pubcomp:
      acknowledged(s, std::get<Pubcomp>(p).packet_id, QoS::ExactlyOnce, true);
      return true;
    case PacketType::Subscribe:
      on_subscribe(c, std::get<Subscribe>(std::move(p)));
      return true;
    case PacketType::Unsubscribe:
      on_unsubscribe(c, std::get<Unsubscribe>(p));
      return true;
    case PacketType::Pingreq:
      send(c, Pingresp{});
      return true;
    case PacketType::Disconnect:
      c.graceful = true;
      c.will.reset();
      return false;
    default:
      log::info(kLogTarget, "MQTT client sent an unexpected " + std::string(packet_type_name(packet_type(p))) +
                                ", closing the connection",
                {text("client_id", s.client_id)});
      return false;
  }
}

// PUBACK (QoS 1) or PUBCOMP (QoS 2, after PUBREC): the in-flight slot is free again.  An id that
// is unknown or in another flow is ignored.
void SessionMachine::acknowledged(Session& s, std::uint16_t id, QoS qos, bool needs_release) {
  auto it = s.inflight.find(id);
  // A PUBCOMP that arrives before PUBREC finds `released` false and is ignored, as is a PUBACK for
  // a QoS 2 message.
  if (it == s.inflight.end() || it->second.qos != qos || it->second.released != needs_release) return;
  s.inflight.erase(it);
  pump(s);
}

bool SessionMachine::on_connect(const std::shared_ptr<Link>& link, Connect&& c) {
  Link& cn = *link;
  if (c.protocol_name != "MQTT" && c.protocol_name != "MQIsdp") {
    log::info(kLogTarget, "MQTT client sent an unknown protocol name, closing the connection", {text("peer", cn.peer)});
    return false;
  }
  auto refuse = [&](ConnectReturnCode code, std::string_view why) {
    log::info(kLogTarget, "MQTT connection refused: " + std::string(why),
              {text("peer", cn.peer), text("client_id", c.client_id)});
    send(cn, Connack{false, code});
    cn.close_after_flush = true;
    return false;  // the reader stops; the writer flushes the refusal, then closes
  };
  if (c.protocol_level != kProtocolLevel)
    return refuse(ConnectReturnCode::UnacceptableProtocolVersion, "protocol level " + std::to_string(c.protocol_level));
  if (c.client_id.empty()) {
    if (!c.clean_session) return refuse(ConnectReturnCode::IdentifierRejected, "empty client id");
    // Repeats until the id is unused, since a match would take over another client's session.
    do c.client_id = random_client_id();
    while (sessions_.count(c.client_id));
  }

  SessionPtr s;
  bool present = false;
  if (auto it = sessions_.find(c.client_id); it != sessions_.end()) {
    s = it->second;
    if (s->link) {
      // Client-id takeover: the older connection goes, as if it had been lost.
      std::shared_ptr<Link> old = s->link;
      log::info(kLogTarget, "MQTT client id taken over by a new connection", {text("client_id", c.client_id)});
      // The flag must be set before `shut_down`: it makes `closed` return early for the old link,
      // so the will is not sent twice and the session is not dropped or stored under the new link.
      old->taken_over = true;
      if (old->will && !old->graceful) publish_will(*old->will, s->client_id);
      old->will.reset();
      old->shut_down();
      s->link.reset();
    }
    // A returning session must leave the eviction list, or `store_offline` could later evict it
    // while it is connected.
    if (s->in_offline_list) {
      offline_.erase(s->offline_pos);
      s->in_offline_list = false;
    }
    // State carries over only when both the old session and this CONNECT are non-clean. Otherwise
    // the old one is dropped first, because `emplace` below would not replace an existing key.
    if (c.clean_session || s->clean) {
      drop_session(s);
      s.reset();
    } else {
      present = true;
    }
  }
  if (!s) {
    s = std::make_shared<Session>();
    s->client_id = c.client_id;
    s->clean = c.clean_session;
    sessions_.emplace(s->client_id, s);
  }
  s->link = link;
  cn.session = s;
  cn.will = std::move(c.will);
  // Allows one and a half times the interval: 60 s gives 90000 ms. It is set before `connected`,
  // whose hook may read it.
  if (c.keep_alive > 0) cn.keep_alive_limit = std::chrono::milliseconds(std::uint64_t{c.keep_alive} * 1500);
  cn.connected();
  log::debug(kLogTarget, "MQTT client connected", {text("client_id", s->client_id), text("peer", cn.peer)});
  // CONNACK must come first, then messages already in flight, then the queue, so that older
  // messages go ahead of newer ones.
  send(cn, Connack{present, ConnectReturnCode::Accepted});
  if (present) resend(*s);
  pump(*s);
  return true;
}

bool SessionMachine::on_publish(Link& c, Publish&& p) {
  Session& s = *c.session;
  // Without `dynamic_filters` a topic must match a filter granted at some time; `known_filters_`
  // keeps filters after they are unsubscribed.
  if (!config_.dynamic_filters && !known_filters_.any_match(p.topic)) {
    log::info(kLogTarget, "MQTT PUBLISH refused: no client has subscribed to a matching filter, closing the connection",
              {text("client_id", s.client_id), text("topic", p.topic)});
    return false;
  }
  const std::uint16_t id = p.packet_id;
  const QoS qos = p.qos;
  if (qos == QoS::ExactlyOnce) {
    // 65536 entries make any 16-bit id a valid index; clients that do not publish at QoS 2 avoid
    // the allocation.
    if (s.awaiting_rel.empty()) s.awaiting_rel.resize(65536, false);
    if (s.awaiting_rel[id]) {  // a resent PUBLISH before PUBREL: already delivered
      send(c, Pubrec{id});
      return true;
    }
    s.awaiting_rel[id] = true;
  }
  publish(std::make_shared<Message>(Message{std::move(p.topic), std::move(p.payload), qos, p.retain}));
  if (qos == QoS::AtLeastOnce) send(c, Puback{id});
  if (qos == QoS::ExactlyOnce) send(c, Pubrec{id});
  return true;
}

void SessionMachine::publish_will(const Will& w, const std::string& client_id) {
  if (!config_.dynamic_filters && !known_filters_.any_match(w.topic)) {
    log::debug(kLogTarget, "MQTT will dropped: no client has subscribed to a matching filter",
               {text("client_id", client_id), text("topic", w.topic)});
    return;
  }
  publish(std::make_shared<Message>(Message{w.topic, w.payload, w.qos, w.retain}));
}

// A message accepted from a client or a will: retained when it asks to be, then routed.
void SessionMachine::publish(const MessagePtr& msg) {
  if (msg->retain && !retained_.put(msg))
    log::info(kLogTarget, "MQTT retained store full, message not retained", {text("topic", msg->topic)});
  route(msg);
}

void SessionMachine::on_subscribe(Link& c, Subscribe&& sub) {
  Session& s = *c.session;
  Suback ack{sub.packet_id, {}};
  std::vector<std::pair<std::string, QoS>> granted;
  for (auto& e : sub.subscriptions) {
    const bool existing = s.subscriptions.count(e.filter) > 0;
    if (!existing && s.subscriptions.size() >= config_.max_subscriptions_per_client) {
      log::info(kLogTarget, "MQTT subscription refused: too many subscriptions", {text("client_id", s.client_id)});
      ack.return_codes.push_back(kSubackFailure);
      continue;
    }
    // Unsubscribing frees no room here, because known filters are not removed. At the limit,
    // filters already known can still be granted.
    if (!known_filters_.find(e.filter)) {
      if (known_filters_.size() >= config_.max_known_filters) {
        log::info(kLogTarget, "MQTT subscription refused: too many distinct filters", {text("client_id", s.client_id)});
        ack.return_codes.push_back(kSubackFailure);
        continue;
      }
      known_filters_.slot(e.filter) = 1;
    }
    // The tree and `s.subscriptions` must agree: `drop_session` removes just the filters listed in
    // the session, and a missed one would leave a dangling pointer.
    auto& vec = subscriptions_.slot(e.filter);
    if (existing) {
      for (auto& [who, q] : vec)
        if (who == &s) q = e.qos;
    } else {
      vec.emplace_back(&s, e.qos);
    }
    s.subscriptions[e.filter] = e.qos;
    ack.return_codes.push_back(static_cast<std::uint8_t>(e.qos));
    granted.emplace_back(std::move(e.filter), e.qos);
  }
  send(c, ack);
  // Retained messages for the new subscriptions follow the SUBACK.
  for (const auto& [filter, qos] : granted)
    retained_.for_each_match(filter, [&, q = qos](const MessagePtr& msg) { deliver(s, msg, min_qos(msg->qos, q), true, nullptr); });
}

void SessionMachine::on_unsubscribe(Link& c, const Unsubscribe& u) {
  Session& s = *c.session;
  for (const auto& f : u.filters)
    if (s.subscriptions.erase(f) > 0) remove_subscriber(f, &s);
  send(c, Unsuback{u.packet_id});
}

void SessionMachine::written(Link& link) {
  // A taken-over link still points at the session, but the session points at the newer link, so a
  // late write on the old one must not pump.
  if (link.session && link.session->link.get() == &link) pump(*link.session);
}

void SessionMachine::closed(Link& link) {
  SessionPtr s = link.session;
  if (!s || link.taken_over) return;
  if (!link.graceful && link.will) publish_will(*link.will, s->client_id);
  s->link.reset();
  log::debug(kLogTarget, "MQTT client disconnected", {text("client_id", s->client_id)});
  if (s->clean) {
    drop_session(s);
  } else {
    store_offline(s);
  }
}

void SessionMachine::store_offline(const SessionPtr& s) {
  // Entries join at the back, so eviction starts with the longest-disconnected session.
  // `drop_session` erases the front entry, which moves the loop on. With `max_stored_sessions` 0
  // the session just added is evicted at once.
  offline_.push_back(s->client_id);
  s->offline_pos = std::prev(offline_.end());
  s->in_offline_list = true;
  while (offline_.size() > config_.max_stored_sessions) {
    auto it = sessions_.find(offline_.front());
    if (it != sessions_.end()) {
      log::info(kLogTarget, "MQTT stored session evicted", {text("client_id", it->first)});
      drop_session(it->second);
    } else {
      offline_.pop_front();
    }
  }
}

// Removes a session with its subscriptions and queues.
void SessionMachine::drop_session(const SessionPtr& s) {
  for (const auto& [filter, qos] : s->subscriptions) remove_subscriber(filter, s.get());
  s->subscriptions.clear();
  if (s->in_offline_list) {
    offline_.erase(s->offline_pos);
    s->in_offline_list = false;
  }
  // During eviction `s` refers to the pointer inside this map entry, so it must not be used after
  // the erase; keep this step last.
  auto it = sessions_.find(s->client_id);
  if (it != sessions_.end() && it->second == s) sessions_.erase(it);
}

void SessionMachine::remove_subscriber(const std::string& filter, Session* s) {
  auto* vec = subscriptions_.find(filter);
  if (!vec) return;
  std::erase_if(*vec, [s](const auto& e) { return e.first == s; });
  if (vec->empty()) subscriptions_.erase(filter);
}

void SessionMachine::route(const MessagePtr& msg) {
  // The generation starts at 1, so a new session's mark of 0 cannot match it. With "a/+" held at
  // QoS 0 and "a/b" at QoS 2, a QoS 1 message on "a/b" gives one hit at QoS 2 and one delivery at
  // min(1, 2) = 1.
  const std::uint64_t gen = ++route_gen_;
  hits_.clear();
  subscriptions_.match(msg->topic, [&](std::vector<std::pair<Session*, QoS>>& subs) {
    for (const auto& [s, q] : subs) {
      if (s->route_mark == gen) {
        hits_[s->route_index].second = max_qos(hits_[s->route_index].second, q);
      } else {
        s->route_mark = gen;
        s->route_index = hits_.size();
        hits_.emplace_back(s, q);
      }
    }
  });
  std::string qos0_wire;  // the QoS 0 form, encoded once for every QoS 0 receiver
  // Delivery waits for matching to end because a later filter may raise the QoS. `hits_` is
  // shared, so nothing called from here may start another `route`.
  for (const auto& [s, q] : hits_) deliver(*s, msg, min_qos(msg->qos, q), false, &qos0_wire);
}

void SessionMachine::deliver(Session& s, const MessagePtr& msg, QoS qos, bool retain_flag, std::string* qos0_wire) {
  Link* c = s.link.get();
  if (!c || c->closed) {
    // While the client is away, QoS 1 and 2 messages wait in a non-clean session; others are
    // dropped.
    if (qos != QoS::AtMostOnce && !s.clean) enqueue(s, msg, qos, retain_flag);
    return;
  }
  // A non-empty queue forces queuing even when the socket has room, or this message would overtake
  // older ones. The size is checked before appending, so one message may take `out` past the mark.
  const bool room = s.queue.empty() && c->out.size() <= config_.write_high_water &&
                    (qos == QoS::AtMostOnce || s.inflight.size() < config_.max_inflight);
  if (!room) {
    enqueue(s, msg, qos, retain_flag);
    return;
  }
  // The shared bytes have no retain flag, so a retained delivery needs its own encoding.
  if (qos == QoS::AtMostOnce && qos0_wire && !retain_flag) {
    if (qos0_wire->empty()) encode(PublishView{.topic = msg->topic, .payload = msg->payload}, *qos0_wire);
    c->out += *qos0_wire;
    c->wake_writer();
    return;
  }
  transmit(s, *c, msg, qos, retain_flag);
}

void SessionMachine::transmit(Session& s, Link& c, const MessagePtr& msg, QoS qos, bool retain_flag) {
  PublishView p{.qos = qos, .retain = retain_flag, .topic = msg->topic, .payload = msg->payload};
  if (qos != QoS::AtMostOnce) {
    for (;;) {  // the next id not in flight (65535 ids, at most max_inflight of them taken)
      // After 65535 the increment wraps to 0 and is reset to 1, since 0 is not a valid packet id.
      // An id still in flight is skipped to keep its acknowledgement unambiguous.
      p.packet_id = s.next_id++;
      if (s.next_id == 0) s.next_id = 1;
      if (p.packet_id != 0 && !s.inflight.count(p.packet_id)) break;
    }
    s.inflight.emplace(p.packet_id, Inflight{msg, qos, retain_flag, false, s.next_seq++});
  }
  send(c, p);
}

void SessionMachine::enqueue(Session& s, const MessagePtr& msg, QoS qos, bool retain_flag) {
  if (s.queue.size() >= config_.max_queued_messages || s.queued_bytes + msg->payload.size() > config_.max_queued_bytes) {
    // The new message is dropped, not an older one. The test precedes the increment, so drops 1,
    // 1001, 2001 and so on are logged.
    if (s.dropped++ % 1000 == 0)
      log::info(kLogTarget, "MQTT client queue full, message dropped",
                {text("client_id", s.client_id), {"dropped", s.dropped}});
    return;
  }
  s.queued_bytes += msg->payload.size();
  s.queue.push_back(Outgoing{msg, qos, retain_flag});
}

// Moves queued messages to the link while there is room.
void SessionMachine::pump(Session& s) {
  Link* c = s.link.get();
  if (!c || c->closed) return;
  while (!s.queue.empty() && c->out.size() <= config_.write_high_water) {
    Outgoing& o = s.queue.front();
    // A full in-flight window also holds back QoS 0 messages queued behind this one, which keeps
    // the order.
    if (o.qos != QoS::AtMostOnce && s.inflight.size() >= config_.max_inflight) break;
    // Moved out before `pop_front`, which destroys the element `o` refers to.
    Outgoing next = std::move(o);
    s.queue.pop_front();
    s.queued_bytes -= next.msg->payload.size();
    transmit(s, *c, next.msg, next.qos, next.retain);
  }
}

// After a reconnect of a stored session: unacknowledged messages again, in their first order.
void SessionMachine::resend(Session& s) {
  // `inflight` is unordered and ids wrap, so `seq` decides: id 65535 with seq 7 goes before id 1
  // with seq 8. Entries keep their ids.
  std::vector<std::pair<std::uint64_t, std::uint16_t>> order;
  for (const auto& [id, f] : s.inflight) order.emplace_back(f.seq, id);
  std::sort(order.begin(), order.end());
  Link& c = *s.link;
  for (const auto& [seq, id] : order) {
    const Inflight& f = s.inflight.at(id);
    // A released entry has given up its message, so `msg` must not be read here.
    if (f.released) {
      send(c, Pubrel{id});
    } else {
      send(c, PublishView{.dup = true, .qos = f.qos, .retain = f.retain, .topic = f.msg->topic, .packet_id = id,
                          .payload = f.msg->payload});
    }
  }
}

}  // namespace vel::service::mqttd
