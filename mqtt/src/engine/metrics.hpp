// The client engine's seven instruments.
#pragma once

#include <memory>
#include <string_view>

#include "telemetry/api.hpp"

namespace vel::mqtt {

// Name of the engine's meter (and of its instrumentation scope).
inline constexpr std::string_view kMeterName = "tamro_mqtt";

// One handle per instrument.  Recordings carry no attributes.
// Thread safety: the handles may be used from any thread.
struct MqttMetrics {
  std::shared_ptr<otel::Counter> messages_incoming;
  std::shared_ptr<otel::Counter> messages_published;
  std::shared_ptr<otel::Counter> connections_success;
  std::shared_ptr<otel::Counter> connections_errors;
  std::shared_ptr<otel::Counter> subscriptions;
  std::shared_ptr<otel::Histogram> publish_duration_seconds;  // nothing records into it
  std::shared_ptr<otel::Histogram> event_loop_poll_duration_seconds;

  // Creates the instruments on `meter`, in the order above.
  static MqttMetrics create(otel::Meter& meter);
};

}  // namespace vel::mqtt
