// Lines of the traffic log: the local time stamp, the topic with the printed form's escapes, the
// message's printed form, and the form of a payload that is not a message.
#include "mqtt_log/log_line.hpp"

#include <gtest/gtest.h>

#include <ctime>

#include "log_test_support.hpp"

namespace vel::service::mqtt_log {
namespace {

using testing::local_time;

TEST(LogLine, TimeStampIsLocalWithTruncatedMilliseconds) {
  EXPECT_EQ(time_stamp(local_time(2024, 5, 1, 8, 30, 15) + std::chrono::milliseconds(42)), "2024-05-01 08:30:15.042");
  EXPECT_EQ(time_stamp(local_time(1999, 12, 31, 23, 59, 59) + std::chrono::microseconds(999999)),
            "1999-12-31 23:59:59.999");
  EXPECT_EQ(time_stamp(local_time(2030, 1, 2, 0, 0, 0)), "2030-01-02 00:00:00.000");
}

TEST(LogLine, MessagesAndUnreadablePayloads) {
  const auto t = local_time(2024, 5, 1, 8, 30, 15) + std::chrono::milliseconds(42);
  struct Case {
    const char* topic;
    std::string payload;
    std::string line;
  };
  const Case cases[] = {
      {"a/b", R"({"text": "x\ny", "from": "velmaris", "to": "file", "msg": {"Hosts": []}})",
       "2024-05-01 08:30:15.042: a/b Msg { text: \"x\\ny\", from: velmaris, to: file, msg: Hosts([]) }\n"},
      {"a/b", "not json", "2024-05-01 08:30:15.042: a/b Unreadable(\"expected ident at line 1 column 2\")\n"},
      {"tamro/system/event",
       R"({"id":"1","type":"t","version":"1","correlationId":null,"source":"tamro-velmaris","ts":1,"payload":{}})",
       "2024-05-01 08:30:15.042: tamro/system/event Unreadable(\"missing field `text` at line 1 column 102\")\n"},
      {"a", R"(["t", "file", "file", {"Object": {}}])",
       "2024-05-01 08:30:15.042: a Unreadable(\"missing field `version` at line 1 column 35\")\n"},
      {"a", "", "2024-05-01 08:30:15.042: a Unreadable(\"EOF while parsing a value at line 1 column 0\")\n"},
      {"a", std::string("\"\n\x01", 3),
       "2024-05-01 08:30:15.042: a Unreadable(\"control character (\\\\u0000-\\\\u001F) found while parsing a string at line 2 column 0\")\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(log_line(t, c.topic, c.payload), c.line) << c.payload;
}

// A topic cannot forge a line: what the printed form escapes in a text is escaped in it too.
TEST(LogLine, TopicsAreEscapedWithoutQuotes) {
  const std::string payload = R"(["", "file", "file", {"Hosts": []}])";
  const std::string msg = R"( Msg { text: "", from: file, to: file, msg: Hosts([]) })";
  const auto t = local_time(2024, 5, 1, 8, 30, 15);
  struct Case {
    std::string topic;
    std::string written;
  };
  const Case cases[] = {
      {"plain/topic with space", "plain/topic with space"},
      {"a\n2024-01-01 00:00:00.000: forged", "a\\n2024-01-01 00:00:00.000: forged"},
      {"q\"b\\s\r\t", "q\\\"b\\\\s\\r\\t"},
      {std::string("nul\0x", 5), "nul\\0x"},
      {"ls\u2028ps\u2029", "ls\\u{2028}ps\\u{2029}"},
      {"é/中/'", "é/中/'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(log_line(t, c.topic, payload), "2024-05-01 08:30:15.000: " + c.written + msg + "\n") << c.topic;
  }
}

}  // namespace
}  // namespace vel::service::mqtt_log
