// Text and topic rules, and topic-filter matching.
#include "mqtt/topic.hpp"

#include <cstdint>

#include "base/text.hpp"
#include "mqtt/byte_reader.hpp"
#include "mqtt/codec.hpp"

namespace vel::mqtt {

bool valid_utf8(std::string_view s) {
  return s.find('\0') == std::string_view::npos && text::is_valid_utf8(s);
}

bool valid_topic_name(std::string_view topic) {
  if (topic.empty() || topic.size() > kMaxStringLength) return false;
  if (topic.find_first_of("+#") != std::string_view::npos) return false;
  return valid_utf8(topic);
}

bool valid_topic_filter(std::string_view filter) {
  if (filter.empty() || filter.size() > kMaxStringLength) return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = filter.find('/', start);
    std::string_view level = filter.substr(start, end == std::string_view::npos ? end : end - start);
    if (level.find_first_of("+#") != std::string_view::npos) {
      if (level.size() != 1) return false;
      if (level == "#" && end != std::string_view::npos) return false;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return valid_utf8(filter);
}

bool subscription_matches(std::string_view filter, std::string_view topic) {
  if (!topic.empty() && topic.front() == '$' && !filter.empty() &&
      (filter.front() == '+' || filter.front() == '#'))
    return false;
  std::size_t f = 0, t = 0;
  for (;;) {
    std::size_t fe = filter.find('/', f);
    std::string_view flevel = filter.substr(f, fe == std::string_view::npos ? fe : fe - f);
    if (flevel == "#") return true;  // matches the parent level and everything below it
    if (t == std::string_view::npos) {
      return false;  // topic ended before the filter
    }
    std::size_t te = topic.find('/', t);
    std::string_view tlevel = topic.substr(t, te == std::string_view::npos ? te : te - t);
    if (flevel != "+" && flevel != tlevel) return false;
    if (fe == std::string_view::npos) return te == std::string_view::npos;
    f = fe + 1;
    t = te == std::string_view::npos ? std::string_view::npos : te + 1;
    if (t == std::string_view::npos) {
      // Topic exhausted; only a trailing "/#" can still match ("a/#" matches "a").
      return filter.substr(f) == "#";
    }
  }
}

bool ByteReader::read_utf8(std::string& out) {
  std::string tmp;
  if (!read_binary(tmp)) return false;
  if (!valid_utf8(tmp)) return false;
  out = std::move(tmp);
  return true;
}

}  // namespace vel::mqtt
