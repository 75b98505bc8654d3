// Points in time as the catalogue stores and returns them.
//
// Stored form written: RFC 3339 in UTC with the offset "+00:00" and a fraction of 3, 6 or 9 digits
// (the fewest that hold it exactly, none when zero).  Stored forms read: RFC 3339 text; a date and
// a time joined by a blank or "T", with or without seconds, fraction, "Z" or an offset (no zone
// means UTC); an integer of seconds since 1970; a real Julian day number.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vel::entity {

// Seconds since 1970-01-01T00:00:00 plus nanoseconds.  A UTC instant for the timestamp columns; the
// wall-clock time as written (its offset dropped) for the date-time column.
struct TimePoint {
  std::int64_t secs = 0;
  std::uint32_t nanos = 0;
  friend auto operator<=>(const TimePoint&, const TimePoint&) = default;
};

// Years 0000 to 9999 are representable; values outside fail to read.
inline constexpr std::int64_t kMinSecs = -62167219200;  // 0000-01-01T00:00:00
inline constexpr std::int64_t kMaxSecs = 253402300799;  // 9999-12-31T23:59:59

// Parses stored text.  With `utc` the result is the UTC instant (the offset applied); without it,
// the wall-clock time as written.  Returns nullopt when the text matches no accepted form.
std::optional<TimePoint> parse_time_text(std::string_view s, bool utc);
// A Julian day number (SQLite's julianday()) to a time, with millisecond precision.
std::optional<TimePoint> from_julian_day(double jd);
// Seconds since 1970 to a time; nullopt outside the representable years.
std::optional<TimePoint> from_unix_seconds(std::int64_t secs);

// "YYYY-MM-DDTHH:MM:SS[.fff|.ffffff|.fffffffff]" followed by `suffix` ("+00:00", "Z" or "").
std::string format_time(TimePoint t, std::string_view suffix);

// The longest text format_time writes before its suffix.
inline constexpr std::size_t kTimeTextMax = 29;
// format_time's text written into `buf` (at least kTimeTextMax + suffix.size() bytes); returns its length.
std::size_t format_time_to(char* buf, TimePoint t, std::string_view suffix);
// For stored text in the usual forms (a valid date and time with seconds, any fraction, then no
// zone, "Z" or an offset of zero), the text format_time(*parse_time_text(s, utc), suffix) gives
// with either `utc`, written into `buf` (as for format_time_to) straight from the text; returns its
// length.  Returns 0 for any other text, which the general path reads as before.
std::size_t format_stored_time(std::string_view s, std::string_view suffix, char* buf);

// The current UTC time.
TimePoint now_utc();

}  // namespace vel::entity
