// The retained messages: the last retained message of each topic, bounded in count and in payload
// bytes.
//
// Thread safety: none; the broker's single thread owns it.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "services/mqttd/message.hpp"

namespace vel::service::mqttd {

class RetainedStore {
 public:
  RetainedStore(std::size_t max_messages, std::size_t max_bytes) : max_messages_(max_messages), max_bytes_(max_bytes) {}

  // Keeps `msg` as its topic's retained message; an empty payload removes the topic's message.
  // Returns false when a new topic or a longer payload would pass a limit: the message is not kept,
  // and a message it would have replaced is removed, so the topic keeps no stale value.
  bool put(const MessagePtr& msg);

  // Calls `f` with every retained message whose topic `filter` matches, in ascending topic order.
  void for_each_match(std::string_view filter, const std::function<void(const MessagePtr&)>& f) const;

  std::size_t size() const { return messages_.size(); }
  std::size_t bytes() const { return bytes_; }

 private:
  std::size_t max_messages_;
  std::size_t max_bytes_;
  std::map<std::string, MessagePtr, std::less<>> messages_;
  std::size_t bytes_ = 0;
};

}  // namespace vel::service::mqttd
