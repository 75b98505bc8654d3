#include "entities/timestamp.hpp"

#include <chrono>
#include <cmath>
#include <cstring>

namespace vel::entity {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t y;
  unsigned m, d;
};
Civil civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {y + (m <= 2), m, d};
}

bool leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
unsigned days_in_month(std::int64_t y, unsigned m) {
  static constexpr unsigned k[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : k[m - 1];
}

// Reads exactly `n` digits at `pos`.
bool digits(std::string_view s, std::size_t& pos, int n, unsigned& out) {
  if (pos + static_cast<std::size_t>(n) > s.size()) return false;
  unsigned v = 0;
  for (int i = 0; i < n; ++i) {
    char c = s[pos + static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  pos += static_cast<std::size_t>(n);
  out = v;
  return true;
}

bool expect(std::string_view s, std::size_t& pos, char c) {
  if (pos < s.size() && s[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

// The date and time at the start of stored text: "YYYY-MM-DD", "T", "t" or a blank, "HH:MM", then
// optionally ":SS" and a fraction of any length (digits past the ninth ignored); checked for range.
struct Fields {
  unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  std::uint32_t nanos = 0;
  bool seconds = false;
  std::size_t end = 0;  // where the zone starts
};
std::optional<Fields> read_fields(std::string_view s) {
  Fields f;
  std::size_t& p = f.end;
  if (!digits(s, p, 4, f.y) || !expect(s, p, '-') || !digits(s, p, 2, f.mo) || !expect(s, p, '-') ||
      !digits(s, p, 2, f.d))
    return std::nullopt;
  if (p >= s.size() || (s[p] != 'T' && s[p] != 't' && s[p] != ' ')) return std::nullopt;
  ++p;
  if (!digits(s, p, 2, f.h) || !expect(s, p, ':') || !digits(s, p, 2, f.mi)) return std::nullopt;
  if (expect(s, p, ':')) {
    if (!digits(s, p, 2, f.sec)) return std::nullopt;
    f.seconds = true;
    if (expect(s, p, '.')) {
      int n = 0;
      while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
        if (n < 9) {
          f.nanos = f.nanos * 10 + static_cast<std::uint32_t>(s[p] - '0');
          ++n;
        }
        ++p;
      }
      if (n == 0) return std::nullopt;
      for (int i = n; i < 9; ++i) f.nanos *= 10;
    }
  }
  if (f.mo < 1 || f.mo > 12 || f.d < 1 || f.d > days_in_month(f.y, f.mo) || f.h > 23 || f.mi > 59 || f.sec > 59)
    return std::nullopt;
  return f;
}

}  // namespace

std::optional<TimePoint> parse_time_text(std::string_view s, bool utc) {
  auto f = read_fields(s);
  if (!f) return std::nullopt;
  std::size_t p = f->end;
  std::int64_t offset = 0;
  if (p < s.size()) {
    char c = s[p];
    if (c == 'Z' || c == 'z') {
      ++p;
    } else if (c == '+' || c == '-') {
      ++p;
      unsigned oh = 0, om = 0;
      if (!digits(s, p, 2, oh) || !expect(s, p, ':') || !digits(s, p, 2, om) || oh > 23 || om > 59)
        return std::nullopt;
      offset = (c == '+' ? 1 : -1) * static_cast<std::int64_t>(oh * 3600 + om * 60);
    } else {
      return std::nullopt;
    }
  }
  if (p != s.size()) return std::nullopt;
  std::int64_t secs = days_from_civil(f->y, f->mo, f->d) * 86400 + f->h * 3600 + f->mi * 60 + f->sec;
  if (utc) secs -= offset;
  if (secs < kMinSecs || secs > kMaxSecs) return std::nullopt;
  return TimePoint{secs, f->nanos};
}

std::optional<TimePoint> from_julian_day(double jd) {
  if (!std::isfinite(jd)) return std::nullopt;
  // As SQLite computes it: whole milliseconds since the Julian epoch.
  double ms_d = jd * 86400000.0 + 0.5;
  if (ms_d < 0 || ms_d > 464269060799999.0) return std::nullopt;
  std::int64_t ms = static_cast<std::int64_t>(ms_d) - 210866760000000LL;  // 1970-01-01 in Julian ms
  std::int64_t secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  auto rem = static_cast<std::uint32_t>(ms - secs * 1000);
  if (secs < kMinSecs || secs > kMaxSecs) return std::nullopt;
  return TimePoint{secs, rem * 1000000u};
}

std::optional<TimePoint> from_unix_seconds(std::int64_t secs) {
  if (secs < kMinSecs || secs > kMaxSecs) return std::nullopt;
  return TimePoint{secs, 0};
}

// Writes `v` as exactly `n` decimal digits ending just before `end`.
static void put_digits(char* end, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  }
}

// Writes ".fff", ".ffffff" or ".fffffffff" (the fewest digits that hold `nanos` exactly) at `buf`,
// nothing when it is zero; returns the length.
static std::size_t put_fraction(char* buf, std::uint32_t nanos) {
  if (nanos == 0) return 0;
  buf[0] = '.';
  int digits = nanos % 1000000 == 0 ? 3 : nanos % 1000 == 0 ? 6 : 9;
  std::uint64_t v = digits == 3 ? nanos / 1000000 : digits == 6 ? nanos / 1000 : nanos;
  put_digits(buf + 1 + digits, v, digits);
  return 1 + static_cast<std::size_t>(digits);
}

std::size_t format_time_to(char* buf, TimePoint t, std::string_view suffix) {
  // Hand-written rather than snprintf: rows carry two timestamps each and this is on every row.
  std::int64_t days = t.secs >= 0 ? t.secs / 86400 : -((-t.secs + 86399) / 86400);
  auto sod = static_cast<unsigned>(t.secs - days * 86400);
  Civil c = civil_from_days(days);
  std::memcpy(buf, "0000-00-00T00:00:00", 19);
  put_digits(buf + 4, static_cast<std::uint64_t>(c.y < 0 ? 0 : c.y), 4);
  put_digits(buf + 7, c.m, 2);
  put_digits(buf + 10, c.d, 2);
  put_digits(buf + 13, sod / 3600, 2);
  put_digits(buf + 16, sod / 60 % 60, 2);
  put_digits(buf + 19, sod % 60, 2);
  std::size_t n = 19 + put_fraction(buf + 19, t.nanos);
  std::memcpy(buf + n, suffix.data(), suffix.size());
  return n + suffix.size();
}

std::string format_time(TimePoint t, std::string_view suffix) {
  std::string out(kTimeTextMax + suffix.size(), '\0');
  out.resize(format_time_to(out.data(), t, suffix));
  return out;
}

std::size_t format_stored_time(std::string_view s, std::string_view suffix, char* buf) {
  auto f = read_fields(s);
  if (!f || !f->seconds) return 0;
  const std::size_t p = f->end;
  const std::string_view zone = s.substr(p);
  if (!zone.empty() && zone != "Z" && zone != "z" && zone != "+00:00" && zone != "-00:00") return 0;
  // With a zero offset (or none) the instant and the wall-clock time are the text's date and time,
  // and years 0000 to 9999 are all representable: they go as written.
  std::memcpy(buf, s.data(), 19);
  buf[10] = 'T';
  std::size_t n = 19 + put_fraction(buf + 19, f->nanos);
  std::memcpy(buf + n, suffix.data(), suffix.size());
  return n + suffix.size();
}

TimePoint now_utc() {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  std::int64_t secs = ns >= 0 ? ns / 1000000000 : -((-ns + 999999999) / 1000000000);
  return TimePoint{secs, static_cast<std::uint32_t>(ns - secs * 1000000000)};
}

}  // namespace vel::entity
