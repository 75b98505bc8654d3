#include "engine/metrics.hpp"

namespace vel::mqtt {

MqttMetrics MqttMetrics::create(otel::Meter& meter) {
  MqttMetrics m;
  m.messages_incoming = meter.u64_counter("mqtt_messages_incoming", "Total number of incoming MQTT messages");
  m.messages_published = meter.u64_counter("mqtt_messages_published", "Total number of published MQTT messages");
  m.connections_success = meter.u64_counter("mqtt_connections_success", "Total number of successful connections");
  m.connections_errors = meter.u64_counter("mqtt_connections_errors", "Total number of connection errors");
  m.subscriptions = meter.u64_counter("mqtt_subscriptions", "Total number of subscriptions");
  m.publish_duration_seconds =
      meter.f64_histogram("mqtt_publish_duration_seconds", "Duration of publish operations", "s");
  m.event_loop_poll_duration_seconds =
      meter.f64_histogram("mqtt_event_loop_poll_duration_seconds", "Duration of event loop poll cycle", "s");
  return m;
}

}  // namespace vel::mqtt
