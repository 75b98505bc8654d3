#include "lifecycle/lifecycle_client.hpp"

namespace vel::mqtt {
namespace {
constexpr const char* kNotConnected = "StubMqttLifecycleClient: not connected";
}

rt::Task<Status> StubMqttLifecycleClient::connect() {
  connected_.exchange(true);
  co_return ok();
}

rt::Task<void> StubMqttLifecycleClient::shutdown() {
  connected_.exchange(false);
  co_return;
}

rt::Task<Status> StubMqttLifecycleClient::publish(std::string topic, const std::string& payload) {
  if (!connected_.load()) co_return Error(kNotConnected);
  std::lock_guard lk(published_mu_);
  published_.emplace_back(std::move(topic), payload);
  co_return ok();
}

rt::Task<Status> StubMqttLifecycleClient::subscribe(std::string topic, std::unique_ptr<MqttMessageHandler> handler) {
  handler.reset();  // never called
  if (!connected_.load()) co_return Error(kNotConnected);
  std::lock_guard lk(subscribed_mu_);
  subscribed_.push_back(std::move(topic));
  co_return ok();
}

std::vector<std::pair<std::string, std::string>> StubMqttLifecycleClient::published() const {
  std::lock_guard lk(published_mu_);
  return published_;
}

std::vector<std::string> StubMqttLifecycleClient::subscribed() const {
  std::lock_guard lk(subscribed_mu_);
  return subscribed_;
}

}  // namespace vel::mqtt
