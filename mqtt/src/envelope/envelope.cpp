#include "envelope/envelope.hpp"

#include <fmt/format.h>

#include <array>
#include <ctime>
#include <random>

namespace vel::mqtt {
namespace {

// Writes `s` as a JSON string; nlohmann refuses invalid UTF-8 with a type_error.
void put_string(std::string& out, const std::string& s) { out += nlohmann::json(s).dump(); }

}  // namespace

std::string new_uuid_v4() {
  thread_local std::mt19937_64 gen{[] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
    return std::mt19937_64(seq);
  }()};
  std::array<std::uint8_t, 16> b{};
  for (int i = 0; i < 2; ++i) {
    std::uint64_t v = gen();
    for (int j = 0; j < 8; ++j) b[i * 8 + j] = static_cast<std::uint8_t>(v >> (8 * j));
  }
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);  // version 4
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static constexpr char hex[] = "0123456789abcdef";
  std::string s;
  s.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += hex[b[i] >> 4];
    s += hex[b[i] & 0x0f];
  }
  return s;
}

std::string format_utc_millis(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const auto ms_total = duration_cast<milliseconds>(t.time_since_epoch()).count();
  auto secs = ms_total / 1000;
  auto ms = ms_total % 1000;
  if (ms < 0) {  // before the epoch: floor, so the fraction stays positive
    ms += 1000;
    secs -= 1;
  }
  const std::time_t tt = static_cast<std::time_t>(secs);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}

TamroEnvelope create_envelope(std::string type, std::string source, nlohmann::json payload,
                              std::optional<std::string> correlation_id) {
  TamroEnvelope e;
  e.id = new_uuid_v4();
  e.type = std::move(type);
  e.version = kEnvelopeVersion;
  e.source = std::move(source);
  e.ts = format_utc_millis(std::chrono::system_clock::now());
  e.payload = std::move(payload);
  e.correlation_id = std::move(correlation_id);
  return e;
}

Result<std::string> TamroEnvelope::to_json() const {
  try {
    std::string out = "{\"id\":";
    put_string(out, id);
    out += ",\"type\":";
    put_string(out, type);
    out += ",\"version\":";
    put_string(out, version);
    if (correlation_id) {
      out += ",\"correlationId\":";
      put_string(out, *correlation_id);
    }
    out += ",\"source\":";
    put_string(out, source);
    out += ",\"ts\":";
    put_string(out, ts);
    out += ",\"payload\":";
    out += payload.dump();
    out += '}';
    return out;
  } catch (const nlohmann::json::exception& ex) {
    return Error(ex.what());
  }
}

Result<TamroEnvelope> TamroEnvelope::from_json(std::string_view text) {
  try {
    auto j = nlohmann::json::parse(text);
    if (!j.is_object()) return Error("envelope: expected a JSON object");
    TamroEnvelope e;
    auto text_of = [&](const char* key, std::string& out) -> std::optional<Error> {
      auto it = j.find(key);
      if (it == j.end()) return Error(std::string("envelope: missing field `") + key + "`");
      if (!it->is_string()) return Error(std::string("envelope: field `") + key + "` is not a string");
      out = it->get<std::string>();
      return std::nullopt;
    };
    for (auto [key, dst] : {std::pair{"id", &e.id}, {"type", &e.type}, {"version", &e.version},
                            {"source", &e.source}, {"ts", &e.ts}}) {
      if (auto err = text_of(key, *dst)) return *err;
    }
    if (auto it = j.find("correlationId"); it != j.end() && !it->is_null()) {
      if (!it->is_string()) return Error("envelope: field `correlationId` is not a string");
      e.correlation_id = it->get<std::string>();
    }
    auto p = j.find("payload");
    if (p == j.end()) return Error("envelope: missing field `payload`");
    e.payload = *p;
    return e;
  } catch (const nlohmann::json::exception& ex) {
    return Error(ex.what());
  }
}

}  // namespace vel::mqtt
