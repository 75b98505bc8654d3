// Topic names of the system channel.
#pragma once

#include <string>
#include <string_view>

namespace vel::mqtt {

inline constexpr std::string_view kServiceRegisterTopicPrefix = "tamro/system/service/register";
inline constexpr std::string_view kEventTopic = "tamro/system/event";
inline constexpr std::string_view kStatusTopic = "tamro/system/status";

// "tamro/system/service/register/<module>" (an empty module leaves the trailing slash).
inline std::string service_register_topic(std::string_view module) {
  std::string t(kServiceRegisterTopicPrefix);
  t += '/';
  t += module;
  return t;
}

}  // namespace vel::mqtt
