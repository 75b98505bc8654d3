// The configuration service's component parameters and the container's factory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "services/config/interface.hpp"

namespace vel::service {

struct BatchConfig {
  std::size_t max_queue_size = 0;          // entries
  std::size_t max_export_batch_size = 0;   // entries
  std::uint64_t scheduled_delay_ms = 0;    // milliseconds
  std::uint64_t max_export_timeout_ms = 0; // milliseconds
  std::string debug() const;
  friend bool operator==(const BatchConfig&, const BatchConfig&) = default;
};

struct TimeoutConfig {
  std::uint64_t connect_timeout_secs = 0;
  std::uint64_t request_timeout_secs = 0;
  std::string debug() const;
  friend bool operator==(const TimeoutConfig&, const TimeoutConfig&) = default;
};

// The component's parameter record: the same nine fields as the service.  It has no usable
// default: start-up always fills and registers it, and the container's build stops without it.
struct ConfigServiceParameters {
  std::string url;
  std::uint16_t port = 0;
  std::string service_name;
  std::string service_version;
  std::string service_namespace;
  std::string deployment_environment;
  double sample_rate = 0.0;
  BatchConfig batch_config;
  TimeoutConfig timeout_config;

  friend bool operator==(const ConfigServiceParameters&, const ConfigServiceParameters&) = default;
};

// The container's factory for this component.
std::shared_ptr<IConfigService> make_config_service(ConfigServiceParameters params);

}  // namespace vel::service
