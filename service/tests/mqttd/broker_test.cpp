// The embedded broker against a real WebSocket client: routing, QoS flows, sessions, rules and
// limits.  Each test runs its own broker on a free port.
#include <gtest/gtest.h>

#include <boost/asio/write.hpp>
#include <boost/beast/http.hpp>
#include <filesystem>
#include <functional>

#include "broker_fixture.hpp"

namespace vel::service::mqttd::test {
namespace {

// The CONNECT deadline is cut to 300 ms so that a test waiting for it ends soon. A test that
// leaves an upgraded client silent for longer has to raise it again.
BrokerConfig small_config() {
  BrokerConfig c;
  c.connect_timeout = std::chrono::milliseconds(300);
  return c;
}

TEST(MqttBroker, WildcardRoutingAtTheGrantedQos) {
  RunningBroker b(small_config());
  // Delivered QoS is the lower of the publish QoS and the granted QoS.
  struct Case {
    QoS sub;
    QoS pub;
    QoS got;
  };
  const Case cases[] = {
      {QoS::AtMostOnce, QoS::ExactlyOnce, QoS::AtMostOnce},   {QoS::AtLeastOnce, QoS::AtMostOnce, QoS::AtMostOnce},
      {QoS::AtLeastOnce, QoS::ExactlyOnce, QoS::AtLeastOnce}, {QoS::ExactlyOnce, QoS::AtLeastOnce, QoS::AtLeastOnce},
      {QoS::ExactlyOnce, QoS::ExactlyOnce, QoS::ExactlyOnce},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    Client sub(b.port()), pub(b.port());
    ASSERT_TRUE(sub.open() && pub.open()) << sub.error() << pub.error();
    // A root of its own gives each case its own topics and client ids, so no case takes over a
    // connection of another. In case 0 the filter "r0/+/x/#" matches "r0/a/x/y/z": "+" takes "a"
    // and "#" takes "y/z".
    const std::string root = "r" + std::to_string(n++);
    ASSERT_EQ(sub.connect("sub-" + root)->return_code, ConnectReturnCode::Accepted);
    ASSERT_EQ(pub.connect("pub-" + root)->return_code, ConnectReturnCode::Accepted);
    EXPECT_EQ(sub.subscribe({{root + "/+/x/#", c.sub}}), std::vector<std::uint8_t>{static_cast<std::uint8_t>(c.sub)});
    // A QoS 0 publish carries no packet id, so the field stays 0. The other levels need a nonzero
    // one, which their acknowledgements repeat.
    Publish p{.qos = c.pub, .topic = root + "/a/x/y/z", .packet_id = std::uint16_t(c.pub == QoS::AtMostOnce ? 0 : 5), .payload = "m"};
    pub.send(p);
    if (c.pub == QoS::AtLeastOnce) {
      EXPECT_EQ(pub.recv_as<Puback>(), Puback{5});
    }
    // The publisher's half of the QoS 2 exchange is finished here. The subscriber's half below is
    // separate and uses the id the broker chose for the delivery.
    if (c.pub == QoS::ExactlyOnce) {
      EXPECT_EQ(pub.recv_as<Pubrec>(), Pubrec{5});
      pub.send(Pubrel{5});
      EXPECT_EQ(pub.recv_as<Pubcomp>(), Pubcomp{5});
    }
    auto got = sub.recv_as<Publish>();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->topic, root + "/a/x/y/z");
    EXPECT_EQ(got->payload, "m");
    EXPECT_EQ(got->qos, c.got);
    EXPECT_FALSE(got->retain);
    if (c.got == QoS::AtLeastOnce) {
      sub.send(Puback{got->packet_id});
    }
    if (c.got == QoS::ExactlyOnce) {
      sub.send(Pubrec{got->packet_id});
      EXPECT_EQ(sub.recv_as<Pubrel>(), Pubrel{got->packet_id});
      sub.send(Pubcomp{got->packet_id});
    }
    // The connection still works: a ping is answered.
    sub.send(Pingreq{});
    // recv_as takes the very next packet and fails on another type, so this also shows that no
    // second copy or stray acknowledgement was waiting.
    EXPECT_TRUE(sub.recv_as<Pingresp>());
  }
}

TEST(MqttBroker, OverlappingFiltersDeliverOnceAndDollarTopicsNeedExplicitFilters) {
  RunningBroker b(small_config());
  Client sub(b.port()), pub(b.port());
  sub.connect("s");
  pub.connect("p");
  // The SUBACK lists the granted QoS of each filter in the order asked, hence 0, 1, 0. Topic "a/b"
  // matches both "#" and "a/+".
  EXPECT_EQ(sub.subscribe({{"#", QoS::AtMostOnce}, {"a/+", QoS::AtLeastOnce}, {"$SYS/x", QoS::AtMostOnce}}),
            (std::vector<std::uint8_t>{0, 1, 0}));
  pub.send(Publish{.topic = "a/b", .payload = "1"});
  pub.send(Publish{.topic = "$SYS/x", .payload = "2"});
  auto first = sub.recv_as<Publish>();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->payload, "1");
  EXPECT_EQ(first->qos, QoS::AtMostOnce);  // QoS 0 published stays QoS 0
  auto second = sub.recv_as<Publish>();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->payload, "2");  // only once, through "$SYS/x", not through "#"
  // With "2" read right after "1", no second copy of "a/b" came between them; the PINGRESP as next
  // packet rules out a second copy of "$SYS/x".
  sub.send(Pingreq{});
  EXPECT_TRUE(sub.recv_as<Pingresp>());
}

TEST(MqttBroker, PublishOnATopicNoFilterMatchesClosesThePublisherOnly) {
  RunningBroker b(small_config());
  Client sub(b.port()), pub(b.port()), other(b.port());
  sub.connect("s");
  pub.connect("p");
  other.connect("o");
  sub.subscribe({{"known/#", QoS::AtLeastOnce}, {"gone", QoS::AtMostOnce}});
  // A filter once subscribed keeps its topics open after the unsubscribe.
  sub.send(Unsubscribe{2, {"gone"}});
  EXPECT_EQ(sub.recv_as<Unsuback>(), Unsuback{2});
  // Nobody is subscribed to "gone" now, yet the PUBACK shows that the publish is accepted and the
  // connection kept.
  other.send(Publish{.qos = QoS::AtLeastOnce, .topic = "gone", .packet_id = 1});
  EXPECT_EQ(other.recv_as<Puback>(), Puback{1});

  pub.send(Publish{.qos = QoS::AtLeastOnce, .topic = "unknown/topic", .packet_id = 1, .payload = "x"});
  // This returns only once the close is seen, so the refusal is over before `other` publishes. Had
  // the refused message been routed, `sub` would read it ahead of "still here".
  EXPECT_TRUE(pub.closed_by_broker());
  other.send(Publish{.topic = "known/a", .payload = "still here"});
  auto got = sub.recv_as<Publish>();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->payload, "still here");  // the refused message reached nobody
}

TEST(MqttBroker, MalformedOrOversizedPacketsCloseThatConnectionOnly) {
  BrokerConfig cfg = small_config();
  cfg.max_packet_size = 1000;
  RunningBroker b(cfg);
  // The raw cases pass their length because they contain NUL bytes, at which a string built from
  // the pointer alone would end. In "oversized" the payload already fills the limit of 1000, so
  // the topic and header push the packet over it. The last two cases come from encode() and are
  // refused for being sent at this point, or by this side.
  const std::pair<const char*, std::string> cases[] = {
      {"bad_remaining_length", std::string("\x30\xff\xff\xff\xff\x01", 6)},
      {"oversized", encode(Publish{.topic = "t", .payload = std::string(1000, 'x')})},
      {"reserved_type", std::string("\xf0\x00", 2)},
      {"subscribe_bad_flags", std::string("\x80\x06\x00\x01\x00\x01\x74\x00", 8)},
      {"bad_utf8_topic", std::string("\x30\x04\x00\x02\xc0\xaf", 6)},
      {"second_connect", encode(Connect{.client_id = "again"})},
      {"connack_from_client", encode(Connack{})},
  };
  Client sub(b.port()), pub(b.port());
  sub.connect("watcher");
  pub.connect("pub");
  sub.subscribe({{"t", QoS::AtMostOnce}});
  int i = 0;
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    Client bad(b.port());
    // Each bad client completes its CONNECT under an id of its own, so the close that follows is
    // due to the bytes sent and not to the CONNECT deadline or a takeover.
    ASSERT_EQ(bad.connect("bad" + std::to_string(i++))->return_code, ConnectReturnCode::Accepted);
    bad.send_raw(bytes);
    EXPECT_TRUE(bad.closed_by_broker());
    // The case name is the payload, so a message left over from an earlier case would not match.
    // Its arrival shows that both the publisher and the watcher outlived this case.
    pub.send(Publish{.topic = "t", .payload = name});
    auto got = sub.recv_as<Publish>();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->payload, name);
  }
  // A packet split across WebSocket messages is still one packet.
  std::string wire = encode(Publish{.topic = "t", .payload = "split"});
  // Three bytes hold the two-byte fixed header and the first byte of the topic length, so the
  // broker has to keep them until the next WebSocket message brings the rest.
  pub.send_raw(wire.substr(0, 3));
  pub.send_raw(wire.substr(3));
  EXPECT_EQ(sub.recv_as<Publish>()->payload, "split");
}

TEST(MqttBroker, ConnectRules) {
  RunningBroker b(small_config());
  {  // An empty client id with a clean session gets an id assigned; a second one gets another.
    Client c(b.port());
    EXPECT_EQ(c.connect("")->return_code, ConnectReturnCode::Accepted);
    Client d(b.port());
    EXPECT_EQ(d.connect("")->return_code, ConnectReturnCode::Accepted);
    // Had `d` been given the same id, it would have taken over this connection. The answered ping
    // shows that `c` kept its own.
    c.send(Pingreq{});
    EXPECT_TRUE(c.recv_as<Pingresp>());
  }
  {  // An empty client id asking for a stored session is rejected.
    Client c(b.port());
    // The second argument asks for a session that is not clean. The CONNACK with the refusal must
    // arrive before the close, since connect() reads it first.
    EXPECT_EQ(c.connect("", false)->return_code, ConnectReturnCode::IdentifierRejected);
    EXPECT_TRUE(c.closed_by_broker());
  }
  {  // Another protocol level is refused with return code 1.
    Client c(b.port());
    auto ack = c.connect(Connect{.protocol_level = 3, .client_id = "old"});
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->return_code, ConnectReturnCode::UnacceptableProtocolVersion);
    EXPECT_TRUE(c.closed_by_broker());
  }
  {  // So is an MQTT 5 CONNECT, whose properties follow the keep-alive.
    Client c(b.port());
    // The literal is split before "c5" because the escape \x02 would otherwise take in the c and
    // the 5 as further hex digits. The length 22 is given since the bytes contain NULs.
    c.send_raw(std::string("\x10\x14\x00\x04MQTT\x05\x02\x00\x3c\x05\x11\x00\x00\x01\x2c\x00\x02" "c5", 22));
    auto ack = c.recv_as<Connack>();
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->return_code, ConnectReturnCode::UnacceptableProtocolVersion);
    EXPECT_TRUE(c.closed_by_broker());
  }
  {  // Anything before CONNECT closes the connection.
    Client c(b.port());
    c.send(Pingreq{});
    // closed_by_broker() discards whatever packets arrive before the close, so this checks the
    // close alone, not that nothing was sent.
    EXPECT_TRUE(c.closed_by_broker());
  }
  {  // User name and password are accepted without checks.
    Client c(b.port());
    EXPECT_EQ(c.connect(Connect{.client_id = "u", .username = "any", .password = "thing"})->return_code,
              ConnectReturnCode::Accepted);
  }
}

TEST(MqttBroker, ClientIdTakeoverClosesTheOlderConnectionAndPublishesItsWill) {
  RunningBroker b(small_config());
  Client watcher(b.port());
  watcher.connect("watcher");
  // The watcher subscribes before the will can be published: a topic that no filter has matched is
  // refused, and a later subscriber would miss the message.
  watcher.subscribe({{"wills/#", QoS::AtMostOnce}});
  Client first(b.port());
  first.connect(Connect{.client_id = "dup", .will = Will{.topic = "wills/dup", .payload = "gone"}});
  Client second(b.port());
  EXPECT_EQ(second.connect("dup")->return_code, ConnectReturnCode::Accepted);
  // `first` never sent DISCONNECT, so its end counts as abnormal and the will goes out.
  EXPECT_TRUE(first.closed_by_broker());
  auto will = watcher.recv_as<Publish>();
  ASSERT_TRUE(will);
  EXPECT_EQ(will->topic, "wills/dup");
  EXPECT_EQ(will->payload, "gone");
  second.send(Pingreq{});
  EXPECT_TRUE(second.recv_as<Pingresp>());
}

TEST(MqttBroker, StoredSessionKeepsSubscriptionsAndQueuedMessages) {
  RunningBroker b(small_config());
  {
    Client s(b.port());
    EXPECT_FALSE(s.connect("keeper", false)->session_present);
    s.subscribe({{"q/#", QoS::ExactlyOnce}});
    s.send(Disconnect{});
    // Waiting for the close makes sure the broker has ended this connection before anything is
    // published, so the messages go to the stored session and not to a connection still open.
    EXPECT_TRUE(s.closed_by_broker());
  }
  Client pub(b.port());
  pub.connect("p");
  pub.send(Publish{.qos = QoS::AtLeastOnce, .topic = "q/1", .packet_id = 1, .payload = "one"});
  EXPECT_TRUE(pub.recv_as<Puback>());
  pub.send(Publish{.topic = "q/0", .payload = "qos0 is not kept"});
  pub.send(Publish{.qos = QoS::ExactlyOnce, .topic = "q/2", .packet_id = 2, .payload = "two"});
  // The exchange stops at PUBREC and no PUBREL follows. Since "two" is still expected below, the
  // broker has to route a QoS 2 message when the PUBLISH arrives, not when it is released.
  EXPECT_TRUE(pub.recv_as<Pubrec>());
  {
    Client s(b.port());
    EXPECT_TRUE(s.connect("keeper", false)->session_present);
    auto m1 = s.recv_as<Publish>();
    ASSERT_TRUE(m1);
    // "one" went out at QoS 1 under a QoS 2 grant, so it arrives at QoS 1. Reading "two" next
    // shows that the QoS 0 message published between them was not stored.
    EXPECT_EQ(m1->payload, "one");
    EXPECT_EQ(m1->qos, QoS::AtLeastOnce);
    // Not acknowledged: after the next reconnect it comes again with DUP.
    auto m2 = s.recv_as<Publish>();
    ASSERT_TRUE(m2);
    EXPECT_EQ(m2->payload, "two");
    // Drops the socket with neither a DISCONNECT nor an acknowledgement, so both messages stay
    // unacknowledged in the session.
    s.close();
  }
  Client s(b.port());
  EXPECT_TRUE(s.connect("keeper", false)->session_present);
  auto again = s.recv_as<Publish>();
  ASSERT_TRUE(again);
  // DUP marks the repeat of a delivery that was sent before without being acknowledged; the order
  // of the messages is kept, so "one" leads again.
  EXPECT_TRUE(again->dup);
  EXPECT_EQ(again->payload, "one");
  // A clean session discards the stored one.
  s.close();
  Client fresh(b.port());
  // session_present is false although "keeper" had a stored session, because the clean CONNECT
  // drops it and does not resume it.
  EXPECT_FALSE(fresh.connect("keeper", true)->session_present);
}

TEST(MqttBroker, InflightAndQueueLimitsBoundWhatASlowSubscriberHolds) {
  BrokerConfig cfg = small_config();
  // Two in flight and three queued make five messages that the broker holds for a subscriber that
  // acknowledges nothing.
  cfg.max_inflight = 2;
  cfg.max_queued_messages = 3;
  RunningBroker b(cfg);
  Client sub(b.port()), pub(b.port());
  sub.connect("slow");
  pub.connect("fast");
  sub.subscribe({{"f", QoS::AtLeastOnce}});
  for (int i = 0; i < 10; ++i) {
    pub.send(Publish{.qos = QoS::AtLeastOnce, .topic = "f", .packet_id = static_cast<std::uint16_t>(i + 1),
                     .payload = std::to_string(i)});
    // The publisher gets its PUBACK even for messages the full queue drops. Waiting for it each
    // time also fixes the order in which the broker takes them.
    EXPECT_TRUE(pub.recv_as<Puback>());
  }
  // Two in flight, three queued, five dropped; acknowledgements release the queue in order.
  std::vector<std::string> got;
  for (int i = 0; i < 5; ++i) {
    auto m = sub.recv_as<Publish>();
    ASSERT_TRUE(m);
    got.push_back(m->payload);
    // Each PUBACK frees a place in flight and lets one queued message out: acknowledging "0"
    // releases "2". Without it the loop would stall after two messages.
    sub.send(Puback{m->packet_id});
  }
  EXPECT_EQ(got, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  sub.send(Pingreq{});
  EXPECT_TRUE(sub.recv_as<Pingresp>());  // nothing else was waiting before the PINGRESP
}

TEST(MqttBroker, LargeMessagesReachASubscriberThatReadsLateWholeAndInOrder) {
  // More than the loopback socket buffers hold: the broker's writes go out in part and the rest
  // waits in order behind them.
  RunningBroker b(small_config());
  Client sub(b.port()), pub(b.port());
  sub.connect("late");
  pub.connect("pub");
  sub.subscribe({{"big/#", QoS::AtMostOnce}});
  // 24 messages of 512 KiB make 12 MiB, all sent before the subscriber reads its first byte.
  constexpr int kCount = 24;
  const auto payload = [](int i) {
    std::string p(512 * 1024, static_cast<char>('a' + i % 26));
    // The number has eight digits for every i used here, so it replaces eight letters without
    // changing the size. Message 3 starts with "10000003" and goes on with "d".
    p.replace(0, 8, std::to_string(10'000'000 + i));
    return p;
  };
  for (int i = 0; i < kCount; ++i) pub.send(Publish{.topic = "big/" + std::to_string(i), .payload = payload(i)});
  pub.send(Pingreq{});
  EXPECT_TRUE(pub.recv_as<Pingresp>());  // the broker has taken every publish
  for (int i = 0; i < kCount; ++i) {
    auto m = sub.recv_as<Publish>();
    ASSERT_TRUE(m) << "message " << i;
    EXPECT_EQ(m->topic, "big/" + std::to_string(i));
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both half-megabyte strings on a
    // failure.
    EXPECT_TRUE(m->payload == payload(i)) << "message " << i << " arrived changed";
  }
  sub.send(Pingreq{});
  EXPECT_TRUE(sub.recv_as<Pingresp>());
}

TEST(MqttBroker, InboundQos2DuplicateIsDeliveredOnce) {
  RunningBroker b(small_config());
  Client sub(b.port()), pub(b.port());
  sub.connect("s");
  pub.connect("p");
  sub.subscribe({{"d", QoS::AtMostOnce}});
  Publish p{.qos = QoS::ExactlyOnce, .topic = "d", .packet_id = 9, .payload = "once"};
  pub.send(p);
  EXPECT_EQ(pub.recv_as<Pubrec>(), Pubrec{9});
  p.dup = true;
  // The same packet id comes again before its PUBREL, so it is the same message to the broker: it
  // answers with PUBREC once more but must not route it again.
  pub.send(p);
  EXPECT_EQ(pub.recv_as<Pubrec>(), Pubrec{9});
  pub.send(Pubrel{9});
  EXPECT_EQ(pub.recv_as<Pubcomp>(), Pubcomp{9});
  // The marker makes the check free of waiting: a second copy of "once" would be read in its
  // place.
  pub.send(Publish{.topic = "d", .payload = "marker"});
  EXPECT_EQ(sub.recv_as<Publish>()->payload, "once");
  EXPECT_EQ(sub.recv_as<Publish>()->payload, "marker");
}

TEST(MqttBroker, RetainedMessagesReachLaterSubscribers) {
  RunningBroker b(small_config());
  Client opener(b.port()), pub(b.port());
  opener.connect("opener");
  // Opens the state topics. Without a filter that matches them the broker would close the
  // publisher's connection instead of keeping the message.
  opener.subscribe({{"state/#", QoS::AtMostOnce}});
  pub.connect("p");
  pub.send(Publish{.qos = QoS::AtLeastOnce, .retain = true, .topic = "state/a", .packet_id = 1, .payload = "A"});
  EXPECT_TRUE(pub.recv_as<Puback>());
  pub.send(Publish{.retain = true, .topic = "state/b", .payload = "B"});
  pub.send(Publish{.retain = true, .topic = "state/b", .payload = ""});  // clears state/b
  // QoS 0 publishes get no acknowledgement. The ping is answered after them, so "state/b" is
  // already cleared when the late subscriber arrives.
  pub.send(Pingreq{});
  EXPECT_TRUE(pub.recv_as<Pingresp>());
  Client late(b.port());
  late.connect("late");
  // subscribe() takes the next packet as the SUBACK, so the retained message has to follow it and
  // not come first.
  EXPECT_EQ(late.subscribe({{"state/+", QoS::AtLeastOnce}}), std::vector<std::uint8_t>{1});
  auto m = late.recv_as<Publish>();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->topic, "state/a");
  // The flag is set because this is the stored copy sent for a new subscription; a live delivery
  // of an ordinary publish has it clear, as the routing test checks.
  EXPECT_TRUE(m->retain);
  EXPECT_EQ(m->qos, QoS::AtLeastOnce);
  late.send(Puback{m->packet_id});
  late.send(Pingreq{});
  // The PINGRESP as next packet shows that the cleared "state/b" was not sent.
  EXPECT_TRUE(late.recv_as<Pingresp>());
}

TEST(MqttBroker, ConnectionLimitConnectDeadlineAndKeepAlive) {
  BrokerConfig cfg = small_config();
  cfg.max_connections = 3;
  RunningBroker b(cfg);
  Client watcher(b.port());
  // The keep-alive defaults to 0, which turns it off, so the watcher may stay silent for the whole
  // test.
  watcher.connect("watcher");
  watcher.subscribe({{"will", QoS::AtMostOnce}});
  Client a(b.port()), c(b.port());
  // The constructor returns after the upgrade, so with the watcher these two hold all three places
  // before the next client tries.
  ASSERT_TRUE(a.open() && c.open());
  Client refused(b.port());
  EXPECT_FALSE(refused.open());  // the fourth connection is closed before its upgrade
  // A keep-alive of 1 s without traffic ends after 1.5 s, and the will is published.
  auto ack = a.connect(Connect{.keep_alive = 1, .client_id = "sleepy", .will = Will{.topic = "will", .payload = "zz"}});
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->return_code, ConnectReturnCode::Accepted);
  // `c` never sends CONNECT and is closed at the deadline; that frees a place.
  EXPECT_TRUE(c.closed_by_broker());
  // Waiting here only reads, and the client sends no ping by itself, so the keep-alive runs out.
  EXPECT_TRUE(a.closed_by_broker());
  auto will = watcher.recv_as<Publish>();
  ASSERT_TRUE(will);
  EXPECT_EQ(will->payload, "zz");
  Client again(b.port());
  EXPECT_TRUE(again.open());
}

// Whether the broker closes `sock` before `deadline` (a bound, not a measured time); bytes it
// sends before closing are skipped.
bool closed_before(asio::io_context& ctx, tcp::socket& sock, std::chrono::steady_clock::time_point deadline) {
  bool closed = false;
  char buf[256];
  // The handler starts the next read by naming itself, which a lambda held in a std::function can
  // do. It refers to locals of this function, so no read may be pending when the function returns.
  std::function<void(boost::system::error_code, std::size_t)> on_read = [&](boost::system::error_code ec, std::size_t) {
    if (ec) {
      // An orderly end and a reset both count as the broker closing; another error leaves the
      // result false.
      closed = ec == asio::error::eof || ec == asio::error::connection_reset;
      return;
    }
    sock.async_read_some(asio::buffer(buf), on_read);
  };
  sock.async_read_some(asio::buffer(buf), on_read);
  // A context that ran out of work stays stopped until restarted, and the caller passes the same
  // one for socket after socket.
  ctx.restart();
  ctx.run_until(deadline);
  if (!closed) {
    boost::system::error_code ignored;
    // Closing cancels the pending read. The second run lets its handler finish with an error while
    // `buf` and `closed` still exist; being neither eof nor a reset, that error leaves `closed`
    // false.
    sock.close(ignored);
    ctx.restart();
    ctx.run();
  }
  return closed;
}

TEST(MqttBroker, UnfinishedUpgradesAreClosedAtTheUpgradeDeadlineWhileNewClientsGetIn) {
  // Pins the default, since the rest of the test runs with a shorter deadline.
  EXPECT_EQ(BrokerConfig{}.upgrade_timeout, std::chrono::seconds(10));
  BrokerConfig cfg = small_config();
  cfg.upgrade_timeout = std::chrono::seconds(1);
  cfg.connect_timeout = std::chrono::seconds(60);  // out of reach: only the upgrade deadline acts
  RunningBroker b(cfg);
  // Sockets that send nothing, half an upgrade request, or all of it but its last line.
  const std::string sends[] = {"", "GET /mqtt HTTP/1.1\r\nHost: 127.0.0.1\r\n",
                               "GET /mqtt HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                               "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                               "Sec-WebSocket-Version: 13\r\n"};
  asio::io_context raw_ctx;
  std::vector<tcp::socket> stalled;
  for (int round = 0; round < 3; ++round)
    for (const auto& bytes : sends) {
      // The reference is used only within this round: the next emplace_back may move the sockets
      // to new storage.
      tcp::socket& s = stalled.emplace_back(raw_ctx);
      s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), b.port()));
      if (!bytes.empty()) asio::write(s, asio::buffer(bytes));
    }
  // An upgraded client that has not sent its CONNECT yet is under the CONNECT deadline only.
  Client upgraded(b.port());
  ASSERT_TRUE(upgraded.open()) << upgraded.error();
  // Meanwhile a new client gets in and is served.
  Client fresh(b.port());
  ASSERT_EQ(fresh.connect("fresh")->return_code, ConnectReturnCode::Accepted);
  // One bound shared by all nine sockets, so the checks together wait about 10 s at most and not
  // 10 s each. The deadline under test is 1 s.
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (std::size_t i = 0; i < stalled.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(closed_before(raw_ctx, stalled[i], bound));
  }
  fresh.send(Pingreq{});
  EXPECT_TRUE(fresh.recv_as<Pingresp>());
  // The broker's count may drop a little after the peer sees the close, so it is polled for up to
  // 500 times 10 ms.
  for (int i = 0; i < 500 && b.connections() > 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(b.connections(), 2u) << "the upgraded client and the fresh one stay";
  // By now the upgrade deadline has closed the stalled sockets, so a CONNECT still accepted here
  // shows that the upgrade had ended that deadline for this client.
  EXPECT_EQ(upgraded.connect("late")->return_code, ConnectReturnCode::Accepted);
}

TEST(MqttBroker, ForeignOriginIsRefusedAndLoopbackOriginAccepted) {
  RunningBroker b(small_config());
  Client foreign(b.port(), "http://evil.example");
  // The client reports open only after a successful handshake, so false here means that the
  // upgrade itself was refused.
  EXPECT_FALSE(foreign.open());
  Client local(b.port(), "http://localhost:8080");
  EXPECT_TRUE(local.open());
  EXPECT_EQ(local.connect("local")->return_code, ConnectReturnCode::Accepted);
}

// The broker's answer to an upgrade request with one Sec-WebSocket-Protocol line per element of
// `protocol_lines`; nullopt when none came within the bound.
std::optional<beast::http::response<beast::http::string_body>> upgrade_answer(
    std::uint16_t port, const std::vector<std::string>& protocol_lines) {
  // Written by hand because Client sets the protocol field with set(), which replaces an earlier
  // value and so cannot send several lines.
  std::string request =
      "GET /mqtt HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
  for (const auto& line : protocol_lines) request += "Sec-WebSocket-Protocol: " + line + "\r\n";
  request += "\r\n";
  asio::io_context ctx;
  tcp::socket sock(ctx);
  sock.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  asio::write(sock, asio::buffer(request));
  beast::flat_buffer buf;
  beast::http::response<beast::http::string_body> res;
  // Three outcomes are kept apart: empty while the read has not finished, an error, or success.
  // The first two both give nullopt.
  std::optional<boost::system::error_code> read;
  beast::http::async_read(sock, buf, res, [&](boost::system::error_code ec, std::size_t) { read = ec; });
  ctx.run_for(std::chrono::seconds(10));
  if (!read || *read) return std::nullopt;
  return res;
}

TEST(MqttBroker, SubprotocolsOnSeveralHeaderLinesAreOneList) {
  RunningBroker b(small_config());
  struct Case {
    std::vector<std::string> lines;
    beast::http::status status;
    std::string_view protocol;  // the subprotocol the answer selects ("" for none)
  };
  using beast::http::status;
  // The place of mqtt in the list does not matter, nor do blanks and tabs around it, but the whole
  // name must match: "mqttv3.1" does not count. Offering no subprotocol at all is accepted, and
  // the answer then selects none.
  const Case cases[] = {
      {{"foo", "mqtt"}, status::switching_protocols, "mqtt"},
      {{"mqtt", "foo"}, status::switching_protocols, "mqtt"},
      {{"foo, bar", "baz ,\tmqtt"}, status::switching_protocols, "mqtt"},
      {{"mqtt"}, status::switching_protocols, "mqtt"},
      {{}, status::switching_protocols, ""},
      // No line offers mqtt: refused as a single line without it is.
      {{"foo", "bar, mqttv3.1"}, status::bad_request, ""},
      {{"mqttv3.1"}, status::bad_request, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.lines));
    const auto res = upgrade_answer(b.port(), c.lines);
    ASSERT_TRUE(res.has_value()) << "no answer";
    EXPECT_EQ(res->result(), c.status);
    // A field missing from the answer reads as empty, which is how the cases with "" are met.
    EXPECT_EQ((*res)[beast::http::field::sec_websocket_protocol], c.protocol);
    if (c.status == status::bad_request) {
      EXPECT_EQ(res->body(), "subprotocol mqtt not offered\n");
    }
  }
}

// Descriptors open in this process.
std::size_t open_fds() {
  // The iterator's own descriptor is counted too. It is there in every call, so two counts can
  // still be compared.
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(MqttBroker, StopEndsTheAcceptLoopAndEveryConnectionLeavingNoTaskOrSocket) {
  // The inner block destroys the contexts, sockets and clients before the second count, so a
  // difference is a descriptor that outlived them.
  const std::size_t fds_before = open_fds();
  {
    BrokerConfig cfg;  // the default CONNECT deadline of a minute: stop must not wait for it
    cfg.accept_pause = std::chrono::milliseconds(0);
    asio::io_context ctx;
    // Set up by hand because RunningBroker's destructor cuts off a broker that does not drain
    // without reporting it, and its completion handler ignores the status.
    Broker broker(ctx, cfg);
    tcp::acceptor acc(ctx, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    const auto port = acc.local_endpoint().port();
    std::promise<bool> result;
    asio::co_spawn(ctx, broker.run(std::move(acc)),
                   [&](std::exception_ptr e, Status st) { result.set_value(!e && st.ok()); });
    std::promise<void> ran_out;
    std::thread runner([&] {
      ctx.run();  // returns only when nothing of the broker is left to run
      ran_out.set_value();
    });
    // The count is read on the broker's thread. Once the context has run out this would wait
    // forever, so it is called only before the stop.
    auto count = [&] {
      std::promise<std::size_t> p;
      asio::post(ctx, [&] { p.set_value(broker.connection_count()); });
      return p.get_future().get();
    };

    Client sub(port), silent(port);
    ASSERT_EQ(sub.connect("stored", /*clean=*/false)->return_code, ConnectReturnCode::Accepted);
    sub.subscribe({{"x", QoS::AtLeastOnce}});
    asio::io_context raw_ctx;
    tcp::socket raw(raw_ctx);  // connected, its upgrade never sent
    raw.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    // A TCP connect can succeed before the broker has accepted the socket, so the count is polled
    // until the raw one is included.
    for (int i = 0; i < 500 && count() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(count(), 3u);

    asio::post(ctx, [&] { broker.stop(); });
    auto stopped = ran_out.get_future();
    // The bound of 10 s is well under the minute of the CONNECT deadline, so a stop that waited
    // for `silent` to time out would fail here.
    if (stopped.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ctx.stop();
      // FAIL() returns from the test, and destroying a thread that was not joined would end the
      // process, so it is stopped and joined first.
      runner.join();
      FAIL() << "the broker left work behind after stop";
    }
    runner.join();
    EXPECT_TRUE(result.get_future().get());
    EXPECT_TRUE(sub.closed_by_broker());
    EXPECT_TRUE(silent.closed_by_broker());
    char byte;
    boost::system::error_code ec;
    // The broker has finished by now, so this blocking read ends at once with the close it left
    // behind.
    raw.read_some(asio::buffer(&byte, 1), ec);
    EXPECT_TRUE(ec == asio::error::eof || ec == asio::error::connection_reset) << ec.message();
    EXPECT_FALSE(Client(port).open());  // nothing listens any more
  }
  EXPECT_EQ(open_fds(), fds_before);
}

}  // namespace
}  // namespace vel::service::mqttd::test
