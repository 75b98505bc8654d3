// Wire-form fixtures of the MQTT codec: hex in, packet or "malformed" out, and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hex.hpp"
#include "mqtt/codec.hpp"

namespace vel::mqtt {
namespace {

using test::unhex;

// Decodes a whole stream that must hold exactly one packet.
Result<Packet> decode_one(const std::string& wire) {
  Decoder d;
  d.feed(wire);
  auto r = d.next();
  if (!r) return std::move(r).error();
  if (!*r) return Error("incomplete");
  if (d.buffered() != 0) return Error("bytes left over");
  return std::move(**r);
}

struct Fixture {
  const char* name;
  const char* hex;
  Packet packet;
};

const std::vector<Fixture>& fixtures() {
  static const std::vector<Fixture> f = {
      {"connect_minimal", "10 0c 0004 4d515454 04 02 003c 0000",
       Connect{.clean_session = true, .keep_alive = 60}},
      {"connect_full",
       "10 1e 0004 4d515454 04 ee 0005 0002 6331 0003 612f62 0002 6869 0001 75 0002 7077",
       Connect{.clean_session = true,
               .keep_alive = 5,
               .client_id = "c1",
               .will = Will{.topic = "a/b", .payload = "hi", .qos = QoS::AtLeastOnce, .retain = true},
               .username = "u",
               .password = "pw"}},
      {"connect_persistent_no_will", "10 0e 0004 4d515454 04 00 0000 0002 6964",
       Connect{.clean_session = false, .client_id = "id"}},
      {"connack", "20 02 01 00", Connack{.session_present = true}},
      {"connack_refused", "20 02 00 05", Connack{.return_code = ConnectReturnCode::NotAuthorized}},
      {"publish_qos0", "30 07 0003 612f62 6869", Publish{.topic = "a/b", .payload = "hi"}},
      {"publish_qos1_retain", "33 09 0003 612f62 0007 6869",
       Publish{.qos = QoS::AtLeastOnce, .retain = true, .topic = "a/b", .packet_id = 7, .payload = "hi"}},
      {"publish_qos2_dup_empty", "3c 07 0003 612f62 ffff",
       Publish{.dup = true, .qos = QoS::ExactlyOnce, .topic = "a/b", .packet_id = 0xffff}},
      {"puback", "40 02 0102", Puback{0x0102}},
      {"pubrec", "50 02 0001", Pubrec{1}},
      {"pubrel", "62 02 0001", Pubrel{1}},
      {"pubcomp", "70 02 0001", Pubcomp{1}},
      {"subscribe", "82 0f 000a 0003 612f23 01 0004 2b2f2b2f 02",
       Subscribe{10, {{"a/#", QoS::AtLeastOnce}, {"+/+/", QoS::ExactlyOnce}}}},
      {"suback", "90 05 000a 00 02 80", Suback{10, {0, 2, 0x80}}},
      {"unsubscribe", "a2 0a 0002 0001 61 0003 242f23", Unsubscribe{2, {"a", "$/#"}}},
      {"unsuback", "b0 02 0002", Unsuback{2}},
      {"pingreq", "c0 00", Pingreq{}},
      {"pingresp", "d0 00", Pingresp{}},
      {"disconnect", "e0 00", Disconnect{}},
  };
  return f;
}

TEST(MqttCodec, FixturesDecodeAndEncodeByteExact) {
  for (const auto& f : fixtures()) {
    SCOPED_TRACE(f.name);
    const std::string wire = unhex(f.hex);
    auto r = decode_one(wire);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(*r, f.packet);
    EXPECT_EQ(encode(f.packet), wire) << to_string(f.packet);
  }
  // All fourteen packet types are covered.
  std::vector<bool> seen(15, false);
  for (const auto& f : fixtures()) seen[static_cast<int>(packet_type(f.packet))] = true;
  for (int t = 1; t <= 14; ++t) EXPECT_TRUE(seen[t]) << packet_type_name(static_cast<PacketType>(t));
}

// A CONNECT of another protocol level is read up to its level, whatever follows: an MQTT 5 one
// with properties, an MQTT 3.1 one, a level with nothing after it, bytes that MQTT 3.1.1 would
// refuse.  Its sender gets return code 1 from the broker, not a closed socket.
TEST(MqttCodec, ConnectOfAnotherLevelIsReadUpToItsLevel) {
  const Fixture cases[] = {
      {"mqtt5_with_properties", "10 14 0004 4d515454 05 02 003c 05 11 0000012c 0002 6335",
       Connect{.protocol_level = 5}},
      {"mqtt5_empty_properties", "10 0d 0004 4d515454 05 02 003c 00 0000", Connect{.protocol_level = 5}},
      {"mqtt31", "10 0e 0006 4d5149736470 03 02 003c 0000",
       Connect{.protocol_name = "MQIsdp", .protocol_level = 3}},
      {"level_6_alone", "10 07 0004 4d515454 06", Connect{.protocol_level = 6}},
      {"level_5_bytes_311_refuses", "10 09 0004 4d515454 05 ff ff", Connect{.protocol_level = 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = decode_one(unhex(c.hex));
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(*r, c.packet);
  }
}

TEST(MqttCodec, MalformedPacketsAreRejected) {
  struct Case {
    const char* name;
    const char* hex;
  };
  const Case cases[] = {
      {"remaining_length_five_bytes", "30 ff ff ff ff 01"},
      {"reserved_type_0", "00 00"},
      {"reserved_type_15", "f0 00"},
      {"connect_reserved_flag", "10 0c 0004 4d515454 04 03 003c 0000"},
      {"connect_header_flags", "11 0c 0004 4d515454 04 02 003c 0000"},
      {"connect_will_qos3", "10 11 0004 4d515454 04 1e 0000 0000 0001 61 0000"},
      {"connect_will_flags_without_will", "10 0c 0004 4d515454 04 22 0000 0000"},
      {"connect_password_without_user", "10 10 0004 4d515454 04 42 0000 0000 0002 7077"},
      {"connect_truncated_client_id", "10 0c 0004 4d515454 04 02 0000 0005"},
      {"connect_trailing_bytes", "10 0d 0004 4d515454 04 02 0000 0000 00"},
      {"connect_client_id_nul", "10 0d 0004 4d515454 04 02 0000 0001 00"},
      {"connect_without_level", "10 06 0004 4d515454"},
      {"connect_bad_protocol_name", "10 05 0002 c0af 05"},
      {"connect_level_4_with_properties", "10 0d 0004 4d515454 04 02 003c 00 0000"},
      {"publish_qos3", "36 07 0003 612f62 0001"},
      {"publish_dup_qos0", "38 05 0003 612f62"},
      {"publish_wildcard_topic", "30 05 0003 612f2b"},
      {"publish_empty_topic", "30 02 0000"},
      {"publish_topic_overlong_utf8", "30 04 0002 c0af"},
      {"publish_topic_surrogate", "30 05 0003 eda080"},
      {"publish_topic_truncated_utf8", "30 03 0001 e2"},
      {"publish_packet_id_0", "32 07 0003 612f62 0000"},
      {"publish_topic_length_past_end", "30 03 0005 61"},
      {"puback_long", "40 03 0001 00"},
      {"puback_short", "40 01 00"},
      {"puback_flags", "41 02 0001"},
      {"pubrel_flags_0", "60 02 0001"},
      {"subscribe_flags_0", "80 08 0001 0003 612f62 00"},
      {"subscribe_empty", "82 02 0001"},
      {"subscribe_bad_qos", "82 08 0001 0003 612f62 03"},
      {"subscribe_qos_reserved_bits", "82 08 0001 0003 612f62 41"},
      {"subscribe_hash_not_last", "82 08 0001 0003 232f61 00"},
      {"subscribe_plus_in_level", "82 07 0001 0002 612b 00"},
      {"subscribe_missing_qos", "82 07 0001 0003 612f62"},
      {"suback_bad_code", "90 03 0001 03"},
      {"unsubscribe_empty", "a2 02 0001"},
      {"unsubscribe_flags_0", "a0 05 0001 0001 61"},
      {"pingreq_with_body", "c0 01 00"},
      {"disconnect_flags", "e1 00"},
      {"connack_reserved", "20 02 02 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = decode_one(unhex(c.hex));
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().text(), "incomplete");
  }
}

TEST(MqttCodec, RemainingLengthBoundaries) {
  const std::pair<std::size_t, const char*> cases[] = {
      {0, "00"},           {127, "7f"},           {128, "8001"},         {16383, "ff7f"},
      {16384, "808001"},   {2097151, "ffff7f"},   {2097152, "80808001"}, {268435455, "ffffff7f"},
  };
  for (const auto& [n, hex] : cases) {
    std::string out;
    ASSERT_TRUE(encode_remaining_length(n, out));
    EXPECT_EQ(out, unhex(hex)) << n;
  }
  std::string out;
  EXPECT_FALSE(encode_remaining_length(268435456, out));
  EXPECT_TRUE(out.empty());

  // A large PUBLISH round-trips through a multi-byte length.
  Publish big{.qos = QoS::AtLeastOnce, .topic = "t", .packet_id = 1, .payload = std::string(200000, 'x')};
  auto r = decode_one(encode(big));
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(*r, Packet(big));
}

TEST(MqttCodec, DecoderTakesBytesInAnySplit) {
  // Three packets in one stream, fed one byte at a time and in uneven chunks.
  std::string stream;
  std::vector<Packet> want = {Publish{.qos = QoS::ExactlyOnce, .topic = "x/y", .packet_id = 3,
                                      .payload = std::string(300, 'p')},
                              Pingreq{}, Subscribe{9, {{"#", QoS::AtMostOnce}}}};
  for (const auto& p : want) encode(p, stream);
  for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{129}, stream.size()}) {
    SCOPED_TRACE(chunk);
    Decoder d;
    std::vector<Packet> got;
    for (std::size_t i = 0; i < stream.size(); i += chunk) {
      d.feed(std::string_view(stream).substr(i, chunk));
      for (;;) {
        auto r = d.next();
        ASSERT_TRUE(r.ok()) << r.error().text();
        if (!*r) break;
        got.push_back(std::move(**r));
      }
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(d.buffered(), 0u);
  }
}

TEST(MqttCodec, DecoderTruncatedWaitsAndOversizedFailsEarly) {
  // Truncated: a header announcing 10 bytes with 3 present is "need more", never a packet.
  {
    Decoder d;
    d.feed(unhex("30 0a 0003 61"));
    auto r = d.next();
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->has_value());
    EXPECT_FALSE(d.failed());
  }
  // Oversized: rejected as soon as the length is known, before any body byte arrives.
  {
    Decoder d(1000);
    d.feed(unhex("30 e9 07"));  // remaining length 1001
    auto r = d.next();
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().text().find("too large"), std::string::npos);
    // The decoder stays failed: further bytes never yield packets.
    d.feed(unhex("c0 00"));
    EXPECT_FALSE(d.next().ok());
  }
  // Exactly at the limit is accepted.
  {
    Decoder d(7);
    d.feed(unhex("30 07 0003 612f62 6869"));
    auto r = d.next();
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r->has_value());
  }
  // A bad length with the fifth byte not yet received already fails.
  {
    Decoder d;
    d.feed(unhex("30 80 80 80 80"));
    EXPECT_FALSE(d.next().ok());
  }
}

TEST(MqttCodec, PrintedFormsHidePasswordsAndShortenPayloads) {
  Connect c{.client_id = "c", .username = "user", .password = "secret"};
  const std::string s = to_string(Packet(c));
  EXPECT_EQ(s.find("secret"), std::string::npos);
  EXPECT_NE(s.find("password=***"), std::string::npos);
  Publish p{.topic = "a", .payload = std::string(100, 'z') + "\x01"};
  const std::string ps = to_string(p);
  EXPECT_NE(ps.find("101 bytes"), std::string::npos);
  EXPECT_LT(ps.size(), 160u);
  EXPECT_EQ(to_string(Suback{5, {1, 0x80}}), "SUBACK(packet_id=5, [0x01, 0x80])");
}

}  // namespace
}  // namespace vel::mqtt
