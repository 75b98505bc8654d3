#include "envelope/registration.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <nlohmann/json.hpp>

namespace vel::mqtt {

Result<std::string> ServiceRegistration::to_json() const {
  try {
    auto s = [](const std::string& v) { return nlohmann::json(v).dump(); };
    std::string out = "{\"module\":" + s(module);
    out += ",\"version\":" + s(version);
    out += ",\"commit_hash\":" + s(commit_hash);
    out += ",\"pid\":" + std::to_string(pid);
    out += ",\"startup_ts\":" + std::to_string(startup_ts);
    out += ",\"status\":" + s(status);
    out += ",\"transport\":" + s(transport);
    out += '}';
    return out;
  } catch (const nlohmann::json::exception& ex) {
    return Error(ex.what());
  }
}

Result<ServiceRegistration> ServiceRegistration::from_json(std::string_view text) {
  try {
    auto j = nlohmann::json::parse(text);
    if (!j.is_object()) return Error("registration: expected a JSON object");
    ServiceRegistration r;
    for (auto [key, dst] : {std::pair{"module", &r.module}, {"version", &r.version},
                            {"commit_hash", &r.commit_hash}, {"status", &r.status},
                            {"transport", &r.transport}}) {
      auto it = j.find(key);
      if (it == j.end() || !it->is_string())
        return Error(std::string("registration: field `") + key + "` must be a string");
      *dst = it->get<std::string>();
    }
    auto pid = j.find("pid");
    if (pid == j.end() || !pid->is_number_unsigned() || pid->get<std::uint64_t>() > UINT32_MAX)
      return Error("registration: field `pid` must be an unsigned 32-bit integer");
    r.pid = pid->get<std::uint32_t>();
    auto ts = j.find("startup_ts");
    if (ts == j.end() || !ts->is_number_integer() ||
        (ts->is_number_unsigned() && ts->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)))
      return Error("registration: field `startup_ts` must be a signed 64-bit integer");
    r.startup_ts = ts->get<std::int64_t>();
    return r;
  } catch (const nlohmann::json::exception& ex) {
    return Error(ex.what());
  }
}

rt::Task<void> RegistryReadHandler::on_message(std::string /*topic*/, std::string payload) {
  // Waits while the channel is full; a closed channel (receiver gone) drops the payload.
  co_await tx_->async_send(boost::system::error_code{}, std::move(payload),
                           boost::asio::as_tuple(boost::asio::use_awaitable));
}

}  // namespace vel::mqtt
