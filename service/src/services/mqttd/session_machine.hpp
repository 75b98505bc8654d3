// The broker's protocol without I/O: packets in, encoded answers and verdicts out.
//
// The machine holds what the broker knows of its clients (sessions, subscriptions, the filters
// ever subscribed, retained messages) and runs CONNECT, PUBLISH with the QoS 1 and 2 flows,
// SUBSCRIBE, UNSUBSCRIBE, PINGREQ, DISCONNECT and the resend of a stored session.  It sees a
// connection only as a `Link`: it appends encoded packets to the link's `out` and calls its hooks;
// the connection shell (connection.hpp) owns the socket and writes `out`.  Tests drive it with
// links of their own, without sockets.
//
// Thread safety: none; the broker's single thread owns the machine and every link.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mqtt/packets.hpp"
#include "services/mqttd/broker_config.hpp"
#include "services/mqttd/message.hpp"
#include "services/mqttd/retained_store.hpp"
#include "services/mqttd/topic_tree.hpp"

namespace vel::service::mqttd {

struct Session;
using SessionPtr = std::shared_ptr<Session>;

// One connection as the machine sees it.  The shell derives from it and supplies the hooks.
class Link {
 public:
  virtual ~Link() = default;
  // Encoded packets appended since the last `out` was handed to the socket: grow `out`, then wake.
  virtual void wake_writer() = 0;
  // Close the connection now, without flushing `out` (another connection took the client id).
  virtual void shut_down() = 0;
  // CONNECT was accepted: `keep_alive_limit` now bounds the time between two packets.
  virtual void connected() {}

  std::string peer;                     // "ip:port", for the log
  std::string out;                      // encoded packets not yet handed to the socket
  bool closed = false;                  // shut down; nothing more is written
  bool close_after_flush = false;       // write `out`, then close (a refused CONNECT)
  bool graceful = false;                // DISCONNECT received: no will
  bool taken_over = false;              // a newer connection holds the session
  SessionPtr session;                   // set once CONNECT is accepted
  std::optional<mqtt::Will> will;
  std::chrono::steady_clock::duration keep_alive_limit{0};  // zero: no keep-alive
};

// A message waiting for the socket or for an in-flight slot.
struct Outgoing {
  MessagePtr msg;
  mqtt::QoS qos;
  bool retain;
};

// A QoS 1 or 2 message sent and not yet acknowledged.
struct Inflight {
  MessagePtr msg;         // dropped once PUBREC came: only the PUBREL is left to resend
  mqtt::QoS qos;
  bool retain;
  bool released = false;  // QoS 2: PUBREC received and PUBREL sent
  std::uint64_t seq = 0;  // send order, for resending after a reconnect
};

// What the broker keeps of a client between connections (clean_session=0) or for one connection.
struct Session {
  std::string client_id;
  bool clean = true;
  std::unordered_map<std::string, mqtt::QoS> subscriptions;
  std::deque<Outgoing> queue;
  std::size_t queued_bytes = 0;
  std::unordered_map<std::uint16_t, Inflight> inflight;
  std::vector<bool> awaiting_rel;  // inbound QoS 2 packet ids before PUBREL (65536 bits at most)
  std::uint16_t next_id = 1;
  std::uint64_t next_seq = 0;
  std::shared_ptr<Link> link;  // null while the client is away
  std::list<std::string>::iterator offline_pos;
  bool in_offline_list = false;
  std::uint64_t dropped = 0;
  // Routing marks: one delivery per session and message, at the highest matching QoS.
  std::uint64_t route_mark = 0;
  std::size_t route_index = 0;
};

class SessionMachine {
 public:
  explicit SessionMachine(const BrokerConfig& config);
  ~SessionMachine();
  SessionMachine(const SessionMachine&) = delete;
  SessionMachine& operator=(const SessionMachine&) = delete;

  // Handles one packet from `link`.  Returns false when the connection must close: at once, or
  // once `out` is written when `close_after_flush` is set.
  bool handle(const std::shared_ptr<Link>& link, mqtt::Packet&& p);
  // The shell handed `out` to the socket: queued messages move on while there is room.
  void written(Link& link);
  // The connection has ended: the will goes out unless DISCONNECT came, and the session is
  // dropped (clean) or stored for the client's return.
  void closed(Link& link);

  // Sessions held, connected or stored.
  std::size_t session_count() const { return sessions_.size(); }

  // What the machine holds, read-only, for checks of its state and limits (tests, the fuzz target).
  const std::unordered_map<std::string, SessionPtr>& sessions() const { return sessions_; }
  std::size_t stored_session_count() const { return offline_.size(); }
  std::size_t known_filter_count() const { return known_filters_.size(); }
  std::size_t subscribed_filter_count() const { return subscriptions_.size(); }
  const RetainedStore& retained() const { return retained_; }

 private:
  bool on_connect(const std::shared_ptr<Link>& link, mqtt::Connect&& c);
  bool on_publish(Link& link, mqtt::Publish&& p);
  void on_subscribe(Link& link, mqtt::Subscribe&& sub);
  void on_unsubscribe(Link& link, const mqtt::Unsubscribe& u);
  void acknowledged(Session& s, std::uint16_t id, mqtt::QoS qos, bool needs_release);

  void publish_will(const mqtt::Will& w, const std::string& client_id);
  void publish(const MessagePtr& msg);
  void store_offline(const SessionPtr& s);
  void drop_session(const SessionPtr& s);
  void remove_subscriber(const std::string& filter, Session* s);

  void route(const MessagePtr& msg);
  void deliver(Session& s, const MessagePtr& msg, mqtt::QoS qos, bool retain_flag, std::string* qos0_wire);
  void transmit(Session& s, Link& link, const MessagePtr& msg, mqtt::QoS qos, bool retain_flag);
  void enqueue(Session& s, const MessagePtr& msg, mqtt::QoS qos, bool retain_flag);
  void pump(Session& s);
  void resend(Session& s);

  const BrokerConfig& config_;
  std::unordered_map<std::string, SessionPtr> sessions_;
  std::list<std::string> offline_;  // stored sessions, longest-disconnected first
  TopicTree<std::vector<std::pair<Session*, mqtt::QoS>>> subscriptions_;
  TopicTree<char> known_filters_;
  RetainedStore retained_;
  std::uint64_t route_gen_ = 0;
  std::vector<std::pair<Session*, mqtt::QoS>> hits_;
};

}  // namespace vel::service::mqttd
