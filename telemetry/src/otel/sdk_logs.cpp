/*
 * Queues log records and exports them in batches. The batch processor hands each batch to a
 * callback, which encodes it with the resource and posts it. A locked flag marks shutdown: later
 * records are dropped and a second shutdown is an error.
 */
#include "otel/sdk.hpp"

namespace vel::otel::sdk {

SdkLoggerProvider::SdkLoggerProvider(Resource resource, std::shared_ptr<HttpExporter> exporter,
                                     BatchSettings settings)
    : resource_(std::move(resource)) {
  // The callback owns a resource copy and a share of the exporter, so it needs nothing from the
  // provider.
  processor_ = std::make_unique<BatchProcessor<LogRecordData>>(
      settings, [res = resource_, exporter](std::vector<LogRecordData>& batch,
                                            std::chrono::milliseconds timeout) -> Status {
        return exporter->post(encode_logs(res, batch), timeout);
      });
}

void SdkLoggerProvider::emit(LogRecordData record) {
  {
    std::lock_guard lk(mu_);
    if (shut_) return;
  }
  processor_->emit(std::move(record));
}

Status SdkLoggerProvider::force_flush(std::chrono::milliseconds timeout) {
  if (!processor_->force_flush(timeout)) return Error("log export flush did not complete");
  return ok();
}

Status SdkLoggerProvider::shutdown(std::chrono::milliseconds timeout) {
  {
    std::lock_guard lk(mu_);
    if (shut_) return Error("logger provider already shut down");
    shut_ = true;
  }
  if (!processor_->shutdown(timeout)) return Error("log export shutdown did not complete");
  return ok();
}

}  // namespace vel::otel::sdk
