// `ConfigService`: the address and port from the command line, the service's identity, a sampling
// ratio, export batch limits and time-outs.  Built once by the container from the
// `ConfigServiceParameters` that start-up fills; never changed afterwards.
//
// Thread safety: immutable after construction; share it freely.
#pragma once

#include <cstdint>
#include <string>

#include "base/log.hpp"
#include "services/config/parameters.hpp"

namespace vel::service {

inline constexpr const char* kConfigTarget = "sendraco::services::config";

class ConfigService final : public IConfigService {
 public:
  // Moves every parameter into the field of the same name; runs no validation and opens no span
  // (the container's build).
  explicit ConfigService(ConfigServiceParameters p);
  // The same move inside the span "from".
  static ConfigService from(ConfigServiceParameters p);
  // The built-in defaults ("127.0.0.1", 3456, "sendraco", ...).  Nothing in the service uses them.
  static ConfigService default_value();

  Status validate() const override;
  std::chrono::seconds request_timeout() const override;
  std::optional<std::string> url() const override;
  std::uint16_t port() const override;
  std::string service_name() const override;
  std::string deployment_environment() const override;
  double sample_rate() const override;

  // "ConfigService { url: \"...\", port: 3456, ..., timeout_config: TimeoutConfig { ... } }".
  std::string debug() const;

 private:
  log::ScopedSpan op_span(const char* name) const;

  std::string url_;
  std::uint16_t port_;
  std::string service_name_;
  std::string service_version_;
  std::string service_namespace_;
  std::string deployment_environment_;
  double sample_rate_;
  BatchConfig batch_config_;
  TimeoutConfig timeout_config_;
};

}  // namespace vel::service
