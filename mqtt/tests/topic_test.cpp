// Topic names, filters and matching.
#include <gtest/gtest.h>

#include "mqtt/topic.hpp"

namespace vel::mqtt {
namespace {

TEST(MqttTopic, FilterMatching) {
  struct Case {
    const char* filter;
    const char* topic;
    bool match;
  };
  const Case cases[] = {
      {"a/b", "a/b", true},        {"a/b", "a/c", false},       {"a/b", "a/b/c", false},
      {"a/b/c", "a/b", false},     {"a/+", "a/b", true},        {"a/+", "a/b/c", false},
      {"a/+", "a/", true},         {"+/+", "/x", true},         {"+", "/x", false},
      {"a/#", "a", true},          {"a/#", "a/b/c", true},      {"a/#", "ab", false},
      {"#", "a/b/c", true},        {"#", "/", true},            {"+/b/#", "x/b", true},
      {"+/b/#", "x/c/d", false},   {"a/+/c", "a//c", true},     {"a/b/", "a/b", false},
      {"#", "$SYS/x", false},      {"+/x", "$SYS/x", false},    {"$SYS/#", "$SYS/x", true},
      {"$SYS/+", "$SYS/x", true},  {"a/#", "a/$x", true},       {"A", "a", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(subscription_matches(c.filter, c.topic), c.match) << c.filter << " vs " << c.topic;
}

TEST(MqttTopic, NameAndFilterRules) {
  struct Case {
    std::string text;
    bool name_ok;
    bool filter_ok;
  };
  const Case cases[] = {
      {"a/b", true, true},
      {"", false, false},
      {"/", true, true},
      {"a/+", false, true},
      {"a/#", false, true},
      {"#", false, true},
      {"a#", false, false},
      {"a/#/b", false, false},
      {"a+/b", false, false},
      {"+/+/#", false, true},
      {"caf\xc3\xa9", true, true},
      {std::string("a\0b", 3), false, false},
      {"\xff", false, false},
      {"\xed\xa0\x80", false, false},  // surrogate
      {"\xf4\x90\x80\x80", false, false},  // above U+10FFFF
      {std::string(65535, 'a'), true, true},
      {std::string(65536, 'a'), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(valid_topic_name(c.text), c.name_ok) << c.text.substr(0, 20);
    EXPECT_EQ(valid_topic_filter(c.text), c.filter_ok) << c.text.substr(0, 20);
  }
}

}  // namespace
}  // namespace vel::mqtt
