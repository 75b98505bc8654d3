// The broker's session machine without sockets: links of the test's own receive what the machine
// writes, decoded back into packets.
#include <gtest/gtest.h>

#include "mqtt/codec.hpp"
#include "services/mqttd/retained_store.hpp"
#include "services/mqttd/session_machine.hpp"

namespace vel::service::mqttd::test {
namespace {

using namespace vel::mqtt;
using Packets = std::vector<Packet>;

// Plays the connection for the machine: encoded packets collect in the inherited `out` until a
// test calls take(), and shut_down() only raises the `closed` flag. Nothing reports the end of a
// connection back by itself, so a test has to call the machine's closed(), directly or through the
// fixture's close().
struct TestLink final : Link {
  void wake_writer() override { ++wakes; }
  void shut_down() override { closed = true; }
  // What the machine wrote since the last call, as packets; a finished write as the shell does it.
  Packets take() {
    // The decoder lives for one call only, so `out` has to hold whole packets here; the tail of a
    // partial one would be lost with it.
    Decoder dec;
    dec.feed(out);
    out.clear();
    Packets got;
    // Ends alike on a decoding error and on running out of packets, so malformed output shows up
    // in a test as missing packets, not as a failure here.
    for (auto r = dec.next(); r && *r; r = dec.next()) got.push_back(std::move(**r));
    return got;
  }
  int wakes = 0;
};

// A CONNECT as an MQTT 5 client sends it: level 5, then properties (a session expiry of 300 s)
// after the keep-alive, then its client id; decoded as the shell decodes it.
Packet mqtt5_connect() {
  // The literal is split before "c5" because a hex escape takes every hex digit that follows it:
  // "\x02c5" would be one oversized character. The zero bytes inside are why the length comes from
  // sizeof, less the terminator, and not from strlen.
  static const char kBody[] = "\x00\x04MQTT\x05\x02\x00\x3c\x05\x11\x00\x00\x01\x2c\x00\x02" "c5";
  auto r = decode_packet(0x10, std::string_view(kBody, sizeof kBody - 1));
  EXPECT_TRUE(r.ok()) << r.error().text();
  // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a value, so
  // a failed decode still needs some packet to return.
  return r.ok() ? std::move(*r) : Packet(Disconnect{});
}

// gtest builds a new fixture for each test, so sessions, filters and retained messages never leak
// from one test to another. Rows of a table inside one test do share the machine.
class Machine : public ::testing::Test {
 protected:
  std::shared_ptr<TestLink> link() { return std::make_shared<TestLink>(); }
  // A link with an accepted CONNECT, its CONNACK taken.
  std::shared_ptr<TestLink> client(std::string id, bool clean = true, std::optional<Will> will = {}) {
    auto l = link();
    EXPECT_TRUE(m.handle(l, Connect{.clean_session = clean, .client_id = std::move(id), .will = std::move(will)}));
    // Throws away everything written so far, not just the CONNACK. A test that wants to see what a
    // resumed session sends must connect through link() and handle() itself.
    l->take();
    return l;
  }
  void subscribe(const std::shared_ptr<TestLink>& l, std::string filter, QoS qos) {
    EXPECT_TRUE(m.handle(l, Subscribe{1, {{std::move(filter), qos}}}));
    // Drops the SUBACK together with any retained messages that came after it.
    l->take();
  }
  // The shell's end of a connection.
  void close(const std::shared_ptr<TestLink>& l) {
    l->closed = true;
    m.closed(*l);
  }

  // Declared before `m`, which is constructed from it. Tests also change it after construction and
  // expect the machine to follow, so `m` has to read this object and not a private copy.
  BrokerConfig cfg;
  SessionMachine m{cfg};
};

// handle() returns whether the connection may go on. Two kinds of refusal are told apart: one with
// a CONNACK, where close_after_flush lets the answer out first, and a silent one, where nothing is
// written and the flag stays false.
TEST_F(Machine, ConnectAnswersAndVerdicts) {
  struct Case {
    const char* name;
    Packet in;
    bool keep;
    Packets out;
    bool flush_then_close;
  };
  const Case cases[] = {
      {"accepted", Connect{.client_id = "a"}, true, {Connack{false, ConnectReturnCode::Accepted}}, false},
      {"empty id, clean", Connect{.client_id = ""}, true, {Connack{false, ConnectReturnCode::Accepted}}, false},
      {"empty id, stored", Connect{.clean_session = false}, false,
       {Connack{false, ConnectReturnCode::IdentifierRejected}}, true},
      {"level 3", Connect{.protocol_level = 3, .client_id = "b"}, false,
       {Connack{false, ConnectReturnCode::UnacceptableProtocolVersion}}, true},
      {"level 5 with properties", mqtt5_connect(), false,
       {Connack{false, ConnectReturnCode::UnacceptableProtocolVersion}}, true},
      {"level 6", Connect{.protocol_level = 6, .client_id = "d"}, false,
       {Connack{false, ConnectReturnCode::UnacceptableProtocolVersion}}, true},
      {"unknown protocol name", Connect{.protocol_name = "MQTX", .client_id = "c"}, false, {}, false},
      {"PUBLISH first", Publish{.topic = "t"}, false, {}, false},
      {"PINGREQ first", Pingreq{}, false, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto l = link();
    Packet in = c.in;
    EXPECT_EQ(m.handle(l, std::move(in)), c.keep);
    EXPECT_EQ(l->take(), c.out);
    EXPECT_EQ(l->close_after_flush, c.flush_then_close);
  }
}

// The rows run in order on one link and build on each other: "b" must be subscribed before it is
// unsubscribed, and the second CONNECT comes last because it ends the connection. SUBACK codes are
// the granted QoS in request order, so {2, 0} answers "a/#" and "b".
TEST_F(Machine, PacketsOfAConnectedClient) {
  auto sub = client("sub");
  struct Case {
    const char* name;
    Packet in;
    bool keep;
    Packets out;
  };
  const Case cases[] = {
      {"subscribe", Subscribe{7, {{"a/#", QoS::ExactlyOnce}, {"b", QoS::AtMostOnce}}}, true, {Suback{7, {2, 0}}}},
      {"resubscribe lowers the QoS", Subscribe{8, {{"a/#", QoS::AtLeastOnce}}}, true, {Suback{8, {1}}}},
      {"ping", Pingreq{}, true, {Pingresp{}}},
      {"unsubscribe, known and unknown", Unsubscribe{9, {"b", "zz"}}, true, {Unsuback{9}}},
      {"PUBREL without PUBLISH", Pubrel{3}, true, {Pubcomp{3}}},
      {"PUBACK of nothing in flight", Puback{4}, true, {}},
      {"second CONNECT", Connect{.client_id = "sub"}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Packet in = c.in;
    EXPECT_EQ(m.handle(sub, std::move(in)), c.keep);
    EXPECT_EQ(sub->take(), c.out);
  }
}

// The delivered QoS is the lower of the granted and the published one: granted 1 and published 2
// gives 1. The publisher's handshake follows its own QoS, hence a PUBREC in that same row, and
// delivery does not wait for the PUBREL.
TEST_F(Machine, PublishFlowsDeliverAtTheLowerQosAndOnce) {
  struct Case {
    QoS granted, published, delivered;
    Packets publisher_sees;
  };
  const Case cases[] = {
      {QoS::ExactlyOnce, QoS::AtMostOnce, QoS::AtMostOnce, {}},
      {QoS::ExactlyOnce, QoS::AtLeastOnce, QoS::AtLeastOnce, {Puback{5}}},
      {QoS::AtLeastOnce, QoS::ExactlyOnce, QoS::AtLeastOnce, {Pubrec{5}}},
      {QoS::AtMostOnce, QoS::ExactlyOnce, QoS::AtMostOnce, {Pubrec{5}}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    // Each row gets its own topic and client ids because the machine is shared. "+" filters of
    // earlier rows still match later topics, but only the current row's links are read.
    const std::string topic = "t" + std::to_string(n++);
    auto sub = client("sub" + topic), pub = client("pub" + topic);
    subscribe(sub, topic, c.granted);
    subscribe(sub, "+", c.granted);  // a second matching filter: still one delivery
    // A QoS 0 PUBLISH carries no packet id in MQTT; the other levels use 5, which the expected
    // acknowledgements repeat.
    const std::uint16_t id = c.published == QoS::AtMostOnce ? 0 : 5;
    EXPECT_TRUE(m.handle(pub, Publish{.qos = c.published, .topic = topic, .packet_id = id, .payload = "x"}));
    EXPECT_EQ(pub->take(), c.publisher_sees);
    auto got = sub->take();
    ASSERT_EQ(got.size(), 1u);
    auto& p = std::get<Publish>(got[0]);
    EXPECT_EQ(p.qos, c.delivered);
    EXPECT_EQ(p.payload, "x");
  }
}

TEST_F(Machine, InboundQos2ResentBeforePubrelIsDeliveredOnce) {
  auto sub = client("sub"), pub = client("pub");
  subscribe(sub, "q", QoS::AtMostOnce);
  const Publish p{.qos = QoS::ExactlyOnce, .topic = "q", .packet_id = 9, .payload = "once"};
  EXPECT_TRUE(m.handle(pub, Publish(p)));
  // Id 9 is still open, so the repeat is acknowledged again, in case the first PUBREC was lost,
  // but not delivered again.
  EXPECT_TRUE(m.handle(pub, Publish(p)));
  EXPECT_EQ(pub->take(), (Packets{Pubrec{9}, Pubrec{9}}));
  EXPECT_EQ(sub->take().size(), 1u);
  EXPECT_TRUE(m.handle(pub, Pubrel{9}));
  EXPECT_EQ(pub->take(), (Packets{Pubcomp{9}}));
  EXPECT_TRUE(m.handle(pub, Publish(p)));  // after PUBREL the id is new again
  EXPECT_EQ(sub->take().size(), 1u);
}

TEST_F(Machine, OutboundQos2FlowAndTheInflightLimit) {
  cfg.max_inflight = 1;
  auto sub = client("sub"), pub = client("pub");
  subscribe(sub, "q", QoS::ExactlyOnce);
  for (std::uint16_t n : {1, 2})
    EXPECT_TRUE(m.handle(pub, Publish{.qos = QoS::ExactlyOnce, .topic = "q", .packet_id = n, .payload = std::to_string(n)}));
  auto first = sub->take();  // the second waits for the in-flight slot
  ASSERT_EQ(first.size(), 1u);
  // The broker picks this id for the subscriber's side; it need not equal the publisher's 1 or 2.
  const auto id = std::get<Publish>(first[0]).packet_id;
  EXPECT_TRUE(m.handle(sub, Pubrec{id}));
  // PUBREC only moves the exchange on to its release step. The slot stays taken, so the PUBREL
  // comes alone, without the second message.
  EXPECT_EQ(sub->take(), (Packets{Pubrel{id}}));
  EXPECT_TRUE(m.handle(sub, Puback{id}));  // the wrong acknowledgement frees nothing
  EXPECT_TRUE(sub->take().empty());
  // PUBCOMP ends the exchange, and the same call sends the waiting message.
  EXPECT_TRUE(m.handle(sub, Pubcomp{id}));
  auto second = sub->take();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(std::get<Publish>(second[0]).payload, "2");
}

TEST_F(Machine, StoredSessionResendsInFlightThenQueuedOnReturn) {
  auto sub = client("s", /*clean=*/false), pub = client("p");
  subscribe(sub, "q", QoS::AtLeastOnce);
  EXPECT_TRUE(m.handle(pub, Publish{.qos = QoS::AtLeastOnce, .topic = "q", .packet_id = 1, .payload = "a"}));
  // Kept because the resend must carry the same id as the first delivery.
  const auto a_id = std::get<Publish>(sub->take().at(0)).packet_id;
  close(sub);  // "a" unacknowledged
  EXPECT_TRUE(m.handle(pub, Publish{.qos = QoS::AtLeastOnce, .topic = "q", .packet_id = 2, .payload = "b"}));
  EXPECT_TRUE(m.handle(pub, Publish{.topic = "q", .payload = "qos0 is not kept"}));
  // "s" still counts while its link is gone, next to the connected "p".
  EXPECT_EQ(m.session_count(), 2u);

  auto back = link();
  EXPECT_TRUE(m.handle(back, Connect{.clean_session = false, .client_id = "s"}));
  auto got = back->take();
  // CONNACK with session present, then "a" with DUP set and its old id, then "b" without DUP since
  // it was never sent before. A fourth packet would be the QoS 0 message.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], Packet(Connack{true, ConnectReturnCode::Accepted}));
  EXPECT_EQ(got[1], Packet(Publish{.dup = true, .qos = QoS::AtLeastOnce, .topic = "q", .packet_id = a_id, .payload = "a"}));
  EXPECT_EQ(std::get<Publish>(got[2]).payload, "b");
  EXPECT_FALSE(std::get<Publish>(got[2]).dup);

  // A clean return drops what was stored.
  close(back);
  auto clean = link();
  // Neither "a" nor "b" was acknowledged on `back`, so both would be sent again if the clean flag
  // did not discard the session.
  EXPECT_TRUE(m.handle(clean, Connect{.clean_session = true, .client_id = "s"}));
  EXPECT_EQ(clean->take(), (Packets{Connack{false, ConnectReturnCode::Accepted}}));
}

TEST_F(Machine, TakeoverShutsTheOlderLinkAndPublishesItsWillButDisconnectDoesNot) {
  auto watcher = client("w");
  subscribe(watcher, "will/#", QoS::AtMostOnce);
  auto old = client("dup", true, Will{.topic = "will/dup", .payload = "gone"});
  // The same client id connecting again is what shuts `old` and publishes its will, before the
  // shell reports anything.
  auto fresh = client("dup");
  EXPECT_TRUE(old->closed);
  m.closed(*old);  // the shell's end of the older connection changes nothing more
  EXPECT_EQ(watcher->take(), (Packets{Publish{.topic = "will/dup", .payload = "gone"}}));

  auto polite = client("polite", true, Will{.topic = "will/polite", .payload = "x"});
  // False here means an orderly end, not an error. DISCONNECT discards the will, so the close that
  // follows publishes nothing, and the last check finds only "will/lost".
  EXPECT_FALSE(m.handle(polite, Disconnect{}));
  close(polite);
  auto lost = client("lost", true, Will{.topic = "will/lost", .payload = "y"});
  close(lost);
  EXPECT_EQ(watcher->take(), (Packets{Publish{.topic = "will/lost", .payload = "y"}}));
}

TEST_F(Machine, PublishOnATopicNoFilterMatchesClosesThePublisher) {
  auto pub = client("p");
  // With dynamic_filters off, a topic is publishable only while some subscription matches it.
  EXPECT_FALSE(m.handle(pub, Publish{.topic = "nobody/listens", .payload = "x"}));
  cfg.dynamic_filters = true;
  EXPECT_TRUE(m.handle(pub, Publish{.topic = "nobody/listens", .payload = "x"}));
}

TEST_F(Machine, RetainedMessagesFollowTheSuback) {
  auto sub0 = client("s0");
  subscribe(sub0, "r/#", QoS::AtMostOnce);  // makes the topics publishable
  auto pub = client("p");
  EXPECT_TRUE(m.handle(pub, Publish{.qos = QoS::AtLeastOnce, .retain = true, .topic = "r/a", .packet_id = 1, .payload = "A"}));
  EXPECT_TRUE(m.handle(pub, Publish{.retain = true, .topic = "r/b", .payload = "B"}));
  EXPECT_TRUE(m.handle(pub, Publish{.retain = true, .topic = "r/b", .payload = ""}));  // clears r/b
  auto late = client("late");
  EXPECT_TRUE(m.handle(late, Subscribe{2, {{"r/+", QoS::ExactlyOnce}}}));
  auto got = late->take();
  // The SUBACK and "r/a" only, as the empty payload removed "r/b". The retained message comes at
  // QoS 1, the lower of the stored 1 and the granted 2.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], Packet(Suback{2, {2}}));
  const auto& p = std::get<Publish>(got[1]);
  EXPECT_TRUE(p.retain);
  EXPECT_EQ(p.qos, QoS::AtLeastOnce);
  EXPECT_EQ(p.payload, "A");
}

// The rows share one store of at most 2 messages and 10 payload bytes, so each builds on the one
// before. With "a" at 5 bytes and "b" at 3, a 7-byte "a" gives 8 - 5 + 7 = 10 and just fits; 8
// bytes would give 11, so it is refused and the old "a" goes too, leaving 3. An empty payload
// removes the entry and counts as success.
TEST(RetainedStore, LimitsInCountAndBytes) {
  RetainedStore store(2, 10);
  auto msg = [](std::string topic, std::string payload) {
    return std::make_shared<const Message>(Message{std::move(topic), std::move(payload), QoS::AtMostOnce, true});
  };
  struct Case {
    const char* topic;
    const char* payload;
    bool kept;
    std::size_t size, bytes;
  };
  const Case cases[] = {
      {"a", "12345", true, 1, 5},       {"b", "123456", false, 1, 5},  // over the bytes
      {"b", "123", true, 2, 8},         {"c", "1", false, 2, 8},       // over the count
      {"a", "1234567", true, 2, 10},    {"a", "12345678", false, 1, 3},  // a replacement counts its growth;
      {"a", "12", true, 2, 5},          {"c", "1", false, 2, 5},         // the replaced one goes with it
      {"a", "", true, 1, 3},            {"c", "1", true, 2, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.topic) + "=" + c.payload);
    EXPECT_EQ(store.put(msg(c.topic, c.payload)), c.kept);
    EXPECT_EQ(store.size(), c.size);
    EXPECT_EQ(store.bytes(), c.bytes);
  }
}

}  // namespace
}  // namespace vel::service::mqttd::test
