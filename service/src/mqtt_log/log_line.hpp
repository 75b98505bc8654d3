// One line of the traffic log:
//   2024-05-01 08:30:15.042: a/b Msg { text: "hi", from: velmaris, to: quessaril, msg: ... }
// or, for a payload that does not read as a message,
//   2024-05-01 08:30:15.042: a/b Unreadable("expected value at line 1 column 1")
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace vel::service::mqtt_log {

// The local time of `t` as "%Y-%m-%d %H:%M:%S" and three digits of milliseconds (truncated).
std::string time_stamp(std::chrono::system_clock::time_point t);

// The line for a message on `topic` with `payload`, ending in a line feed.  The topic is written
// with the escapes of the printed form (without quotes), so a topic cannot break the line.
std::string log_line(std::chrono::system_clock::time_point t, std::string_view topic, std::string_view payload);

}  // namespace vel::service::mqtt_log
