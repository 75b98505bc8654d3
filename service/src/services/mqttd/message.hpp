// A message as the broker holds it: published once, shared by every queue and store it waits in.
#pragma once

#include <memory>
#include <string>

#include "mqtt/packets.hpp"

namespace vel::service::mqttd {

struct Message {
  std::string topic;
  std::string payload;
  mqtt::QoS qos = mqtt::QoS::AtMostOnce;
  bool retain = false;
};
using MessagePtr = std::shared_ptr<const Message>;

}  // namespace vel::service::mqttd
