#include "services/mqttd/retained_store.hpp"

#include "mqtt/topic.hpp"

namespace vel::service::mqttd {

bool RetainedStore::put(const MessagePtr& msg) {
  auto it = messages_.find(msg->topic);
  if (msg->payload.empty()) {
    if (it != messages_.end()) {
      bytes_ -= it->second->payload.size();
      messages_.erase(it);
    }
    return true;
  }
  if (it != messages_.end()) {
    const std::size_t after = bytes_ - it->second->payload.size() + msg->payload.size();
    if (after > max_bytes_) {
      // The topic's value is now the message that does not fit: the replaced one is no longer
      // its retained message, and a later subscriber must not be given it.
      bytes_ -= it->second->payload.size();
      messages_.erase(it);
      return false;
    }
    bytes_ = after;
    it->second = msg;
    return true;
  }
  if (messages_.size() >= max_messages_ || bytes_ + msg->payload.size() > max_bytes_) return false;
  bytes_ += msg->payload.size();
  messages_.emplace(msg->topic, msg);
  return true;
}

void RetainedStore::for_each_match(std::string_view filter, const std::function<void(const MessagePtr&)>& f) const {
  for (const auto& [topic, msg] : messages_)
    if (mqtt::subscription_matches(filter, topic)) f(msg);
}

}  // namespace vel::service::mqttd
