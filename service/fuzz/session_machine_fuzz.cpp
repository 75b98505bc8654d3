// libFuzzer target for the broker's session machine: arbitrary bytes drive four connections on one
// machine the way the connection shell does (services/mqttd/connection.cpp).  Bytes read from a
// connection go through the codec into `handle`; the writer hands `out` to the socket and reports
// `written`; a connection ends with `closed`.  Clients send anything in any order, CONNECT or not,
// and meet through subscriptions, publishes, retained messages, wills, stored sessions and
// client-id takeovers.  After every step the machine's queues and stores must be within the
// configured limits and its bookkeeping consistent, and what it writes must decode, whole, as
// packets a broker sends, beginning with one CONNACK.
//
// Input: a byte of settings (bit 0: dynamic filters; bit 1: the broker stops with its connections
// open, instead of seeing them end), then steps, each a byte `op`:
//   op >> 6 is 0 or 1  connection `op & 3` reads: a length byte and that many bytes follow
//   op >> 6 is 2       connection `op & 3`'s writer hands `out` to the socket
//   op >> 6 is 3       connection `op & 3` is shut down (its socket failed, its keep-alive ran out)
// The shell ends a connection that was shut down (by this step, or by the machine at a takeover)
// in a turn of its own that comes later: here at the next step of that connection, which then goes
// on with a new one (a write there is one that was under way and completes first).  A connection
// that a packet or the machine ends is ended at once, as the shell's reader does.  make_seeds.py
// writes the seeds in this form.  With SESSION_FUZZ_TRACE set, a run prints the conversation on
// standard error (`./mqttd_session_fuzzer <input>` then tells what an input does).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "mqtt/codec.hpp"
#include "services/mqttd/session_machine.hpp"

namespace {

using namespace vel::mqtt;
using namespace vel::service::mqttd;

constexpr std::size_t kConnections = 4;

// Ends the run with `what` when `ok` is false (each text is used once, so it names the check).
void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "session machine check failed: %s\n", what);
  std::abort();
}

const bool kTrace = std::getenv("SESSION_FUZZ_TRACE") != nullptr;

void trace(std::size_t slot, const char* what, const std::string& text = {}) {
  if (kTrace) std::fprintf(stderr, "[%zu] %s %s\n", slot, what, text.c_str());
}

// A packet read ("->") or written ("<-"), printed only when tracing.
void trace(std::size_t slot, const char* what, const Packet& p) {
  if (kTrace) trace(slot, what, to_string(p));
}

// Limits small enough for inputs of a few hundred bytes to reach each of them.
BrokerConfig small_limits(bool dynamic_filters) {
  BrokerConfig c;
  c.max_queued_messages = 4;
  c.max_queued_bytes = 256;
  c.max_inflight = 3;
  c.max_packet_size = 1024;
  c.dynamic_filters = dynamic_filters;
  c.max_stored_sessions = 2;
  c.max_known_filters = 8;
  c.max_subscriptions_per_client = 4;
  c.max_retained_messages = 4;
  c.max_retained_bytes = 256;
  c.write_high_water = 256;
  return c;
}

struct FuzzLink final : Link {
  explicit FuzzLink(std::size_t max_packet) : decoder(max_packet) {}
  void wake_writer() override {}
  void shut_down() override { closed = true; }

  Decoder decoder;          // the connection's reading side, as the shell keeps it
  bool sent_connack = false;
};

class Broker {
 public:
  explicit Broker(bool dynamic_filters) : cfg_(small_limits(dynamic_filters)), machine_(cfg_) {}

  // Connection `slot` reads `bytes`: each whole packet goes to the machine, until the machine or
  // a malformed packet ends the connection.
  void read(std::size_t slot, std::string_view bytes) {
    FuzzLink& l = live(slot);
    // The shell's reader pauses while `out` is above the high-water mark, until the writer drained it.
    if (l.out.size() > cfg_.write_high_water) write(slot);
    l.decoder.feed(bytes);
    bool keep = true;
    while (keep && !l.closed) {
      auto r = l.decoder.next();
      if (!r) {
        if (kTrace) trace(slot, "malformed:", r.error().text());
        keep = false;
        break;
      }
      if (!*r) break;
      trace(slot, "->", **r);
      keep = machine_.handle(links_[slot], std::move(**r));
    }
    if (keep) return;
    if (l.close_after_flush) write(slot);  // a refused CONNECT: its CONNACK goes out first
    end(slot);
  }

  // The writer of connection `slot` hands `out` to the socket.  On a connection shut down, a
  // write under way completes before the connection ends.
  void write(std::size_t slot) {
    if (links_[slot] && links_[slot]->closed) machine_.written(*links_[slot]);
    FuzzLink* l = open_link(slot);
    if (!l) return;
    trace(slot, "written");
    check_output(slot, *l);
    l->out.clear();
    machine_.written(*l);
  }

  // Connection `slot` is shut down; the shell ends it later.
  void shut_down(std::size_t slot) {
    if (FuzzLink* l = open_link(slot)) {
      trace(slot, "shut down");
      l->shut_down();
    }
  }

  // Every connection ends; what stays is the stored sessions.
  void finish() {
    for (std::size_t slot = 0; slot < kConnections; ++slot)
      if (links_[slot]) end(slot);
    check_state();
    require(machine_.session_count() == machine_.stored_session_count(), "only stored sessions are left");
  }

  void check_state() const {
    std::size_t connected = 0, stored = 0, subscriptions = 0;
    for (const auto& [id, s] : machine_.sessions()) {
      require(s->client_id == id, "a session is held under its client id");
      check_queues(*s);
      require(static_cast<bool>(s->link) != s->in_offline_list, "a session is connected or stored");
      if (s->link) {
        ++connected;
        const Link* link = s->link.get();
        require(std::any_of(links_.begin(), links_.end(), [link](const auto& l) { return l.get() == link; }),
                "a connected session's link has not ended");
        require(s->link->session == s, "a connected session's link holds it");
      } else {
        ++stored;
        require(!s->clean, "only clean_session=0 sessions are stored");
      }
      subscriptions += s->subscriptions.size();
    }
    require(connected <= kConnections, "a connected session per link at most");
    require(stored == machine_.stored_session_count(), "the stored list holds the stored sessions");
    require(stored <= cfg_.max_stored_sessions, "stored sessions within max_stored_sessions");
    require(machine_.known_filter_count() <= cfg_.max_known_filters, "known filters within max_known_filters");
    require(machine_.subscribed_filter_count() <= std::min(subscriptions, machine_.known_filter_count()),
            "every filter in the tree has a subscriber and is known");
    require(machine_.retained().size() <= cfg_.max_retained_messages, "retained within max_retained_messages");
    require(machine_.retained().bytes() <= cfg_.max_retained_bytes, "retained within max_retained_bytes");
    // Above the high-water mark a connection gets only its own answers (its reading pauses), the
    // resend of its in-flight messages at a return, and the one message that crossed the mark.
    const std::size_t message = cfg_.max_packet_size + 8;
    const std::size_t bound = cfg_.write_high_water + 2 * 256 + (cfg_.max_inflight + 2) * message;
    for (const auto& l : links_)
      if (l) require(l->out.size() <= bound, "a connection's output stays bounded");
  }

 private:
  // The link at `slot` when it is open; one that was shut down ends first.
  FuzzLink* open_link(std::size_t slot) {
    if (links_[slot] && links_[slot]->closed) end(slot);
    return links_[slot].get();
  }

  FuzzLink& live(std::size_t slot) {
    if (!open_link(slot)) {
      links_[slot] = std::make_shared<FuzzLink>(cfg_.max_packet_size);
      links_[slot]->peer = "127.0.0.1:" + std::to_string(1000 + slot);
    }
    return *links_[slot];
  }

  // The shell's end of a connection: shut down, then `closed`.
  void end(std::size_t slot) {
    auto l = std::move(links_[slot]);
    trace(slot, "ended");
    check_output(slot, *l);  // written or not, it had to be sound
    l->closed = true;
    machine_.closed(*l);
  }

  // What the machine wrote decodes, whole, as packets a broker sends, the first one a CONNACK.
  static void check_output(std::size_t slot, FuzzLink& l) {
    Decoder d;
    d.feed(l.out);
    for (;;) {
      auto r = d.next();
      require(static_cast<bool>(r), "the machine's output decodes");
      if (!*r) break;
      trace(slot, "<-", **r);
      const PacketType t = packet_type(**r);
      require(t != PacketType::Connect && t != PacketType::Subscribe && t != PacketType::Unsubscribe &&
                  t != PacketType::Pingreq && t != PacketType::Disconnect,
              "only packets a broker sends");
      require((t == PacketType::Connack) != l.sent_connack, "one CONNACK, before anything else");
      l.sent_connack = true;
    }
    require(d.buffered() == 0, "no packet cut short");
  }

  // One session's queues within their limits, and their counts true.
  void check_queues(const Session& s) const {
    require(s.queue.size() <= cfg_.max_queued_messages, "queue within max_queued_messages");
    std::size_t bytes = 0;
    for (const auto& o : s.queue) bytes += o.msg->payload.size();
    require(bytes == s.queued_bytes, "queued_bytes counts the queue");
    require(bytes <= cfg_.max_queued_bytes, "queue within max_queued_bytes");
    require(s.inflight.size() <= cfg_.max_inflight, "in flight within max_inflight");
    for (const auto& [packet_id, f] : s.inflight)
      require(packet_id != 0 && (f.released ? f.qos == QoS::ExactlyOnce && !f.msg : f.qos != QoS::AtMostOnce && f.msg),
              "an in-flight message is QoS 1 or 2, its payload dropped only once released");
    require(s.subscriptions.size() <= cfg_.max_subscriptions_per_client, "subscriptions within the limit");
    require(s.awaiting_rel.empty() || s.awaiting_rel.size() == 65536, "one bit per inbound packet id");
  }

  const BrokerConfig cfg_;
  SessionMachine machine_;
  std::array<std::shared_ptr<FuzzLink>, kConnections> links_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Broker broker(data[0] & 1);
  std::size_t i = 1;
  while (i < size) {
    const std::uint8_t op = data[i++];
    const std::size_t slot = op & 3;
    switch (op >> 6) {
      case 2:
        broker.write(slot);
        break;
      case 3:
        broker.shut_down(slot);
        break;
      default: {
        std::size_t n = i < size ? data[i++] : 0;
        n = std::min(n, size - i);
        broker.read(slot, {reinterpret_cast<const char*>(data + i), n});
        i += n;
      }
    }
    broker.check_state();
  }
  if (!(data[0] & 2)) broker.finish();
  return 0;
}
