// The service's own settings, read-only after the container has built them.
// Thread safety: every operation only reads; any thread may call them at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace vel::service {

class IConfigService {
 public:
  virtual ~IConfigService() = default;
  // Success, or the text of the first failed check (name, sampling ratio, queue size, batch size).
  virtual Status validate() const = 0;
  // The request time-out in whole seconds.
  virtual std::chrono::seconds request_timeout() const = 0;
  // The address, or nullopt when it is empty.
  virtual std::optional<std::string> url() const = 0;
  virtual std::uint16_t port() const = 0;
  virtual std::string service_name() const = 0;
  virtual std::string deployment_environment() const = 0;
  virtual double sample_rate() const = 0;
};

}  // namespace vel::service
