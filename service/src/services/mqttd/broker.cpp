// The embedded broker: accept loop, per-connection reader/writer/watchdog, sessions and routing.
#include "services/mqttd/broker.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <algorithm>
#include <deque>
#include <list>
#include <map>
#include <optional>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include "base/log.hpp"
#include "mqtt/codec.hpp"
#include "mqtt/ws_stream.hpp"
#include "services/mqttd/topic_tree.hpp"

namespace vel::service::mqttd {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace vel::mqtt;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kAwait = asio::as_tuple(asio::use_awaitable);

// A message as published, held once and shared by every queue it waits in.
struct Message {
  std::string topic;
  std::string payload;
  QoS qos = QoS::AtMostOnce;
  bool retain = false;
};
using MessagePtr = std::shared_ptr<const Message>;

QoS min_qos(QoS a, QoS b) { return static_cast<std::uint8_t>(a) < static_cast<std::uint8_t>(b) ? a : b; }
QoS max_qos(QoS a, QoS b) { return static_cast<std::uint8_t>(a) > static_cast<std::uint8_t>(b) ? a : b; }

// A message waiting for the socket or for an in-flight slot.
struct Outgoing {
  MessagePtr msg;
  QoS qos;
  bool retain;
};

// A QoS 1 or 2 message sent and not yet acknowledged.
struct Inflight {
  MessagePtr msg;
  QoS qos;
  bool retain;
  bool released = false;  // QoS 2: PUBREC received and PUBREL sent
  std::uint64_t seq = 0;  // send order, for resending after a reconnect
};

struct Connection;

// What the broker keeps of a client between connections (clean_session=0) or for one connection.
struct Session {
  std::string client_id;
  bool clean = true;
  std::unordered_map<std::string, QoS> subscriptions;
  std::deque<Outgoing> queue;
  std::size_t queued_bytes = 0;
  std::unordered_map<std::uint16_t, Inflight> inflight;
  std::vector<bool> awaiting_rel;  // inbound QoS 2 packet ids before PUBREL (65536 bits at most)
  std::uint16_t next_id = 1;
  std::uint64_t next_seq = 0;
  std::shared_ptr<Connection> conn;  // null while the client is away
  std::list<std::string>::iterator offline_pos;
  bool in_offline_list = false;
  std::uint64_t dropped = 0;
  // Routing marks: one delivery per session and message, at the highest matching QoS.
  std::uint64_t route_mark = 0;
  std::size_t route_index = 0;
};
using SessionPtr = std::shared_ptr<Session>;

struct Connection {
  explicit Connection(asio::io_context& ctx)
      : wake(ctx, Clock::time_point::max()), drained(ctx, Clock::time_point::max()), watchdog(ctx) {}
  std::unique_ptr<WsStream> ws;
  std::string peer;
  std::string out;   // encoded packets not yet handed to the socket
  std::string wbuf;  // the batch being written
  asio::steady_timer wake;     // writer waits here for `out`
  asio::steady_timer drained;  // reader waits here while `out` is above the high-water mark
  asio::steady_timer watchdog;
  Clock::time_point connect_deadline;
  Clock::time_point last_rx;
  Clock::duration keep_alive_limit{0};
  bool closed = false;
  bool close_after_flush = false;
  bool graceful = false;     // DISCONNECT received
  bool taken_over = false;   // another connection took the client id
  SessionPtr session;        // set once CONNECT is accepted
  std::optional<Will> will;

  void notify_writer() { wake.cancel(); }
  void shutdown() {
    if (closed) return;
    closed = true;
    if (ws) ws->shutdown_now();
    wake.cancel();
    drained.cancel();
    watchdog.cancel();
  }
};
using ConnectionPtr = std::shared_ptr<Connection>;

// A text field (std::string converts to more than one field value type).
log::Field text(std::string name, std::string_view v) { return log::Field(std::move(name), v); }

std::string random_client_id() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id = "auto-";
  std::uint64_t a = rng(), b = rng();
  for (int i = 0; i < 16; ++i) id += kHex[(a >> (i * 4)) & 0xF];
  for (int i = 0; i < 16; ++i) id += kHex[(b >> (i * 4)) & 0xF];
  return id;
}

}  // namespace

struct Broker::Impl : std::enable_shared_from_this<Broker::Impl> {
  Impl(asio::io_context& c, BrokerConfig cfg) : ctx(c), config(cfg) {}

  asio::io_context& ctx;
  BrokerConfig config;
  std::optional<tcp::acceptor> acceptor;
  bool stopped = false;
  std::unordered_set<ConnectionPtr> connections;
  std::size_t open_sockets = 0;
  std::unordered_map<std::string, SessionPtr> sessions;
  std::list<std::string> offline;  // stored sessions, longest-disconnected first
  TopicTree<std::vector<std::pair<Session*, QoS>>> subscriptions;
  TopicTree<char> known_filters;
  std::map<std::string, MessagePtr, std::less<>> retained;
  std::size_t retained_bytes = 0;
  std::uint64_t route_gen = 0;
  std::vector<std::pair<Session*, QoS>> hits;

  // ---- accept loop ----

  rt::Task<Status> accept_loop() {
    auto self = shared_from_this();
    asio::steady_timer pause(ctx);
    while (!stopped) {
      auto [ec, sock] = co_await acceptor->async_accept(kAwait);
      if (stopped) break;
      if (ec) {
        if (ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor) break;
        // Out of descriptors or a connection reset before accept: wait a little and go on.
        log::warn(kLogTarget, "MQTT broker accept failed: " + ec.message());
        pause.expires_after(std::chrono::milliseconds(100));
        co_await pause.async_wait(kAwait);
        continue;
      }
      if (open_sockets >= config.max_connections) {
        log::warn(kLogTarget, "MQTT connection limit reached, connection refused",
                  {{"max_connections", static_cast<std::uint64_t>(config.max_connections)}});
        boost::system::error_code ignored;
        sock.close(ignored);
      } else {
        ++open_sockets;
        asio::co_spawn(ctx, serve(std::move(sock)), [](std::exception_ptr e) {
          if (!e) return;
          try {
            std::rethrow_exception(e);
          } catch (const std::exception& ex) {
            log::error(kLogTarget, std::string("MQTT connection task failed: ") + ex.what());
          } catch (...) {
            log::error(kLogTarget, "MQTT connection task failed");
          }
        });
      }
      if (config.accept_pause.count() > 0) {
        pause.expires_after(config.accept_pause);
        co_await pause.async_wait(kAwait);
      }
    }
    co_return ok();
  }

  void stop() {
    stopped = true;
    if (acceptor) {
      boost::system::error_code ignored;
      acceptor->close(ignored);
    }
    auto all = connections;
    for (const auto& c : all) c->shutdown();
  }

  // ---- one connection ----

  rt::Task<void> serve(tcp::socket sock) {
    auto self = shared_from_this();
    sock.set_option(tcp::no_delay(true));
    auto conn = std::make_shared<Connection>(ctx);
    connections.insert(conn);
    auto upgraded = co_await WsStream::accept(std::move(sock), config.connect_timeout);
    if (!upgraded || stopped) {
      if (!upgraded) log::debug(kLogTarget, "MQTT WebSocket upgrade failed: " + upgraded.error().text());
      connections.erase(conn);
      --open_sockets;
      co_return;
    }
    conn->ws = std::move(*upgraded);
    conn->peer = conn->ws->peer();
    conn->connect_deadline = Clock::now() + config.connect_timeout;
    conn->last_rx = Clock::now();

    asio::co_spawn(ctx, writer(conn), asio::detached);
    asio::co_spawn(ctx, watchdog(conn), asio::detached);

    Decoder dec(config.max_packet_size);
    std::string in;
    while (!conn->closed) {
      while (conn->out.size() > config.write_high_water && !conn->closed) {
        conn->drained.expires_at(Clock::time_point::max());
        co_await conn->drained.async_wait(kAwait);
      }
      if (conn->closed) break;
      in.clear();
      auto n = co_await conn->ws->read_some(in);
      if (!n) break;
      conn->last_rx = Clock::now();
      dec.feed(in);
      bool keep = true;
      while (keep && !conn->closed) {
        auto r = dec.next();
        if (!r) {
          log::info(kLogTarget, "MQTT client sent a malformed packet, closing the connection",
                    {text("client_id", client_id_of(*conn)), text("peer", conn->peer), text("reason", r.error().text())});
          keep = false;
          break;
        }
        if (!*r) break;
        keep = handle(conn, std::move(**r));
      }
      if (!keep) break;
    }
    // A refused CONNECT: let the writer deliver the CONNACK (bounded by the CONNECT deadline).
    while (conn->close_after_flush && !conn->closed) {
      conn->drained.expires_at(Clock::time_point::max());
      co_await conn->drained.async_wait(kAwait);
    }
    finish(conn);
  }

  static std::string client_id_of(const Connection& c) { return c.session ? c.session->client_id : std::string(); }

  rt::Task<void> writer(ConnectionPtr conn) {
    auto self = shared_from_this();
    for (;;) {
      while (conn->out.empty() && !conn->closed) {
        if (conn->close_after_flush) {
          conn->shutdown();
          break;
        }
        conn->wake.expires_at(Clock::time_point::max());
        co_await conn->wake.async_wait(kAwait);
      }
      if (conn->closed) break;
      conn->wbuf.clear();
      std::swap(conn->wbuf, conn->out);
      auto st = co_await conn->ws->write(conn->wbuf);
      if (!st) {
        conn->shutdown();
        break;
      }
      if (conn->wbuf.capacity() > 4 * config.write_high_water) conn->wbuf = std::string();
      if (conn->session && conn->session->conn == conn) pump(*conn->session);
      if (conn->out.size() <= config.write_high_water) conn->drained.cancel();
    }
  }

  rt::Task<void> watchdog(ConnectionPtr conn) {
    auto self = shared_from_this();
    while (!conn->closed) {
      Clock::time_point due;
      if (!conn->session) {
        due = conn->connect_deadline;
      } else if (conn->keep_alive_limit.count() > 0) {
        due = conn->last_rx + conn->keep_alive_limit;
      } else {
        due = Clock::time_point::max();
      }
      if (Clock::now() >= due) {
        if (!conn->session)
          log::info(kLogTarget, "MQTT client sent no CONNECT in time, closing the connection", {text("peer", conn->peer)});
        else
          log::info(kLogTarget, "MQTT client keep-alive expired, closing the connection",
                    {text("client_id", conn->session->client_id)});
        conn->shutdown();
        break;
      }
      conn->watchdog.expires_at(due);
      co_await conn->watchdog.async_wait(kAwait);
    }
  }

  // The reader has ended: detach the session, publish the will, forget the connection.
  void finish(const ConnectionPtr& conn) {
    conn->shutdown();
    connections.erase(conn);
    --open_sockets;
    SessionPtr s = conn->session;
    if (!s || conn->taken_over) return;
    if (!conn->graceful && conn->will) publish_will(*conn->will, s->client_id);
    s->conn.reset();
    log::debug(kLogTarget, "MQTT client disconnected", {text("client_id", s->client_id)});
    if (s->clean) {
      drop_session(s);
    } else {
      store_offline(s);
    }
  }

  void store_offline(const SessionPtr& s) {
    offline.push_back(s->client_id);
    s->offline_pos = std::prev(offline.end());
    s->in_offline_list = true;
    while (offline.size() > config.max_stored_sessions) {
      auto it = sessions.find(offline.front());
      if (it != sessions.end()) {
        log::info(kLogTarget, "MQTT stored session evicted", {text("client_id", it->first)});
        drop_session(it->second);
      } else {
        offline.pop_front();
      }
    }
  }

  // Removes a session with its subscriptions and queues.
  void drop_session(const SessionPtr& s) {
    for (const auto& [filter, qos] : s->subscriptions) remove_subscriber(filter, s.get());
    s->subscriptions.clear();
    if (s->in_offline_list) {
      offline.erase(s->offline_pos);
      s->in_offline_list = false;
    }
    auto it = sessions.find(s->client_id);
    if (it != sessions.end() && it->second == s) sessions.erase(it);
  }

  void remove_subscriber(const std::string& filter, Session* s) {
    auto* vec = subscriptions.find(filter);
    if (!vec) return;
    std::erase_if(*vec, [s](const auto& e) { return e.first == s; });
    if (vec->empty()) subscriptions.erase(filter);
  }

  // ---- packets ----

  void send(Connection& c, const Packet& p) {
    encode(p, c.out);
    c.notify_writer();
  }

  // Handles one packet; returns false when the connection must close now.
  bool handle(const ConnectionPtr& conn, Packet&& p) {
    Connection& c = *conn;
    if (!c.session) {
      if (auto* connect = std::get_if<Connect>(&p)) return on_connect(conn, std::move(*connect));
      log::info(kLogTarget, "MQTT client sent " + std::string(packet_type_name(packet_type(p))) +
                                " before CONNECT, closing the connection",
                {text("peer", c.peer)});
      return false;
    }
    Session& s = *c.session;
    switch (packet_type(p)) {
      case PacketType::Publish:
        return on_publish(c, std::get<Publish>(std::move(p)));
      case PacketType::Puback: {
        auto id = std::get<Puback>(p).packet_id;
        auto it = s.inflight.find(id);
        if (it != s.inflight.end() && it->second.qos == QoS::AtLeastOnce) {
          s.inflight.erase(it);
          pump(s);
        }
        return true;
      }
      case PacketType::Pubrec: {
        auto id = std::get<Pubrec>(p).packet_id;
        auto it = s.inflight.find(id);
        if (it != s.inflight.end() && it->second.qos == QoS::ExactlyOnce) {
          it->second.released = true;
          it->second.msg.reset();  // the payload is no longer needed
          send(c, Pubrel{id});
        }
        return true;
      }
      case PacketType::Pubrel: {
        auto id = std::get<Pubrel>(p).packet_id;
        if (!s.awaiting_rel.empty()) s.awaiting_rel[id] = false;
        send(c, Pubcomp{id});
        return true;
      }
      case PacketType::Pubcomp: {
        auto id = std::get<Pubcomp>(p).packet_id;
        auto it = s.inflight.find(id);
        if (it != s.inflight.end() && it->second.qos == QoS::ExactlyOnce && it->second.released) {
          s.inflight.erase(it);
          pump(s);
        }
        return true;
      }
      case PacketType::Subscribe:
        on_subscribe(c, std::get<Subscribe>(std::move(p)));
        return true;
      case PacketType::Unsubscribe: {
        auto& u = std::get<Unsubscribe>(p);
        for (const auto& f : u.filters) {
          if (s.subscriptions.erase(f) > 0) remove_subscriber(f, &s);
        }
        send(c, Unsuback{u.packet_id});
        return true;
      }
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

  bool on_connect(const ConnectionPtr& conn, Connect&& c) {
    Connection& cn = *conn;
    if (c.protocol_name != "MQTT" && c.protocol_name != "MQIsdp") {
      log::info(kLogTarget, "MQTT client sent an unknown protocol name, closing the connection",
                {text("peer", cn.peer)});
      return false;
    }
    auto refuse = [&](ConnectReturnCode code, const char* why) {
      log::info(kLogTarget, std::string("MQTT connection refused: ") + why,
                {text("peer", cn.peer), text("client_id", c.client_id)});
      send(cn, Connack{false, code});
      cn.close_after_flush = true;
      return false;  // the reader stops; the writer flushes the refusal, then closes
    };
    if (c.protocol_level != 4) return refuse(ConnectReturnCode::UnacceptableProtocolVersion, "protocol level");
    if (c.client_id.empty()) {
      if (!c.clean_session) return refuse(ConnectReturnCode::IdentifierRejected, "empty client id");
      do c.client_id = random_client_id();
      while (sessions.count(c.client_id));
    }

    SessionPtr s;
    bool present = false;
    if (auto it = sessions.find(c.client_id); it != sessions.end()) {
      s = it->second;
      if (s->conn) {
        // Client-id takeover: the older connection goes, as if it had been lost.
        ConnectionPtr old = s->conn;
        log::info(kLogTarget, "MQTT client id taken over by a new connection", {text("client_id", c.client_id)});
        old->taken_over = true;
        if (old->will && !old->graceful) publish_will(*old->will, s->client_id);
        old->will.reset();
        old->shutdown();
        s->conn.reset();
      }
      if (s->in_offline_list) {
        offline.erase(s->offline_pos);
        s->in_offline_list = false;
      }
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
      sessions.emplace(s->client_id, s);
    }
    s->conn = conn;
    cn.session = s;
    cn.will = std::move(c.will);
    if (c.keep_alive > 0) cn.keep_alive_limit = std::chrono::milliseconds(std::uint64_t{c.keep_alive} * 1500);
    cn.watchdog.cancel();  // re-arm for keep-alive
    log::debug(kLogTarget, "MQTT client connected", {text("client_id", s->client_id), text("peer", cn.peer)});
    send(cn, Connack{present, ConnectReturnCode::Accepted});
    if (present) resend(*s);
    pump(*s);
    return true;
  }

  bool on_publish(Connection& c, Publish&& p) {
    Session& s = *c.session;
    if (!config.dynamic_filters && !known_filters.any_match(p.topic)) {
      log::info(kLogTarget, "MQTT PUBLISH refused: no client has subscribed to a matching filter, closing the connection",
                {text("client_id", s.client_id), text("topic", p.topic)});
      return false;
    }
    const std::uint16_t id = p.packet_id;
    const QoS qos = p.qos;
    if (qos == QoS::ExactlyOnce) {
      if (s.awaiting_rel.empty()) s.awaiting_rel.resize(65536, false);
      if (s.awaiting_rel[id]) {  // a resent PUBLISH before PUBREL: already delivered
        send(c, Pubrec{id});
        return true;
      }
      s.awaiting_rel[id] = true;
    }
    auto msg = std::make_shared<Message>(Message{std::move(p.topic), std::move(p.payload), qos, p.retain});
    if (msg->retain) retain(msg);
    route(msg);
    if (qos == QoS::AtLeastOnce) send(c, Puback{id});
    if (qos == QoS::ExactlyOnce) send(c, Pubrec{id});
    return true;
  }

  void publish_will(const Will& w, const std::string& client_id) {
    if (!config.dynamic_filters && !known_filters.any_match(w.topic)) {
      log::debug(kLogTarget, "MQTT will dropped: no client has subscribed to a matching filter",
                 {text("client_id", client_id), text("topic", w.topic)});
      return;
    }
    auto msg = std::make_shared<Message>(Message{w.topic, w.payload, w.qos, w.retain});
    if (msg->retain) retain(msg);
    route(msg);
  }

  void retain(const MessagePtr& msg) {
    auto it = retained.find(msg->topic);
    if (msg->payload.empty()) {
      if (it != retained.end()) {
        retained_bytes -= it->second->payload.size();
        retained.erase(it);
      }
      return;
    }
    if (it != retained.end()) {
      if (retained_bytes - it->second->payload.size() + msg->payload.size() > config.max_retained_bytes) {
        log::info(kLogTarget, "MQTT retained store full, message not retained", {text("topic", msg->topic)});
        return;
      }
      retained_bytes = retained_bytes - it->second->payload.size() + msg->payload.size();
      it->second = msg;
      return;
    }
    if (retained.size() >= config.max_retained_messages ||
        retained_bytes + msg->payload.size() > config.max_retained_bytes) {
      log::info(kLogTarget, "MQTT retained store full, message not retained", {text("topic", msg->topic)});
      return;
    }
    retained_bytes += msg->payload.size();
    retained.emplace(msg->topic, msg);
  }

  void on_subscribe(Connection& c, Subscribe&& sub) {
    Session& s = *c.session;
    Suback ack{sub.packet_id, {}};
    std::vector<std::pair<std::string, QoS>> granted;
    for (auto& e : sub.subscriptions) {
      const bool existing = s.subscriptions.count(e.filter) > 0;
      if (!existing && s.subscriptions.size() >= config.max_subscriptions_per_client) {
        log::info(kLogTarget, "MQTT subscription refused: too many subscriptions", {text("client_id", s.client_id)});
        ack.return_codes.push_back(kSubackFailure);
        continue;
      }
      if (!known_filters.find(e.filter)) {
        if (known_filters.size() >= config.max_known_filters) {
          log::info(kLogTarget, "MQTT subscription refused: too many distinct filters", {text("client_id", s.client_id)});
          ack.return_codes.push_back(kSubackFailure);
          continue;
        }
        known_filters.slot(e.filter) = 1;
      }
      auto& vec = subscriptions.slot(e.filter);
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
    for (const auto& [filter, qos] : granted) {
      for (const auto& [topic, msg] : retained)
        if (subscription_matches(filter, topic)) deliver(s, msg, min_qos(msg->qos, qos), true, nullptr);
    }
  }

  // ---- routing and delivery ----

  void route(const MessagePtr& msg) {
    const std::uint64_t gen = ++route_gen;
    hits.clear();
    subscriptions.match(msg->topic, [&](std::vector<std::pair<Session*, QoS>>& subs) {
      for (const auto& [s, q] : subs) {
        if (s->route_mark == gen) {
          hits[s->route_index].second = max_qos(hits[s->route_index].second, q);
        } else {
          s->route_mark = gen;
          s->route_index = hits.size();
          hits.emplace_back(s, q);
        }
      }
    });
    std::string qos0_wire;  // the QoS 0 form, encoded once for every QoS 0 receiver
    for (const auto& [s, q] : hits) deliver(*s, msg, min_qos(msg->qos, q), false, &qos0_wire);
  }

  void deliver(Session& s, const MessagePtr& msg, QoS qos, bool retain_flag, std::string* qos0_wire) {
    Connection* c = s.conn.get();
    if (!c || c->closed) {
      if (qos != QoS::AtMostOnce && !s.clean) enqueue(s, msg, qos, retain_flag);
      return;
    }
    const bool room = s.queue.empty() && c->out.size() <= config.write_high_water &&
                      (qos == QoS::AtMostOnce || s.inflight.size() < config.max_inflight);
    if (!room) {
      enqueue(s, msg, qos, retain_flag);
      return;
    }
    if (qos == QoS::AtMostOnce && qos0_wire && !retain_flag) {
      if (qos0_wire->empty()) encode(Publish{.topic = msg->topic, .payload = msg->payload}, *qos0_wire);
      c->out += *qos0_wire;
      c->notify_writer();
      return;
    }
    transmit(s, *c, msg, qos, retain_flag);
  }

  void transmit(Session& s, Connection& c, const MessagePtr& msg, QoS qos, bool retain_flag) {
    Publish p{.qos = qos, .retain = retain_flag, .topic = msg->topic, .payload = msg->payload};
    if (qos != QoS::AtMostOnce) {
      p.packet_id = allocate_id(s);
      s.inflight.emplace(p.packet_id, Inflight{msg, qos, retain_flag, false, s.next_seq++});
    }
    send(c, p);
  }

  std::uint16_t allocate_id(Session& s) {
    for (;;) {
      std::uint16_t id = s.next_id++;
      if (s.next_id == 0) s.next_id = 1;
      if (id != 0 && !s.inflight.count(id)) return id;
    }
  }

  void enqueue(Session& s, const MessagePtr& msg, QoS qos, bool retain_flag) {
    if (s.queue.size() >= config.max_queued_messages ||
        s.queued_bytes + msg->payload.size() > config.max_queued_bytes) {
      if (s.dropped++ % 1000 == 0)
        log::info(kLogTarget, "MQTT client queue full, message dropped",
                  {text("client_id", s.client_id), {"dropped", s.dropped}});
      return;
    }
    s.queued_bytes += msg->payload.size();
    s.queue.push_back(Outgoing{msg, qos, retain_flag});
  }

  // Moves queued messages to the socket while there is room.
  void pump(Session& s) {
    Connection* c = s.conn.get();
    if (!c || c->closed) return;
    while (!s.queue.empty() && c->out.size() <= config.write_high_water) {
      Outgoing& o = s.queue.front();
      if (o.qos != QoS::AtMostOnce && s.inflight.size() >= config.max_inflight) break;
      Outgoing next = std::move(o);
      s.queue.pop_front();
      s.queued_bytes -= next.msg->payload.size();
      transmit(s, *c, next.msg, next.qos, next.retain);
    }
  }

  // After a reconnect of a stored session: unacknowledged messages again, in their first order.
  void resend(Session& s) {
    std::vector<std::pair<std::uint64_t, std::uint16_t>> order;
    for (const auto& [id, f] : s.inflight) order.emplace_back(f.seq, id);
    std::sort(order.begin(), order.end());
    Connection& c = *s.conn;
    for (const auto& [seq, id] : order) {
      const Inflight& f = s.inflight.at(id);
      if (f.released) {
        send(c, Pubrel{id});
      } else {
        send(c, Publish{.dup = true, .qos = f.qos, .retain = f.retain, .topic = f.msg->topic, .packet_id = id,
                        .payload = f.msg->payload});
      }
    }
  }
};

Broker::Broker(asio::io_context& ctx, BrokerConfig config) : impl_(std::make_shared<Impl>(ctx, config)) {}
Broker::~Broker() = default;

rt::Task<Status> Broker::run(tcp::acceptor acceptor) {
  impl_->acceptor.emplace(std::move(acceptor));
  co_return co_await impl_->accept_loop();
}

void Broker::stop() { impl_->stop(); }

std::size_t Broker::connection_count() const { return impl_->open_sockets; }

}  // namespace vel::service::mqttd
