#include "xml/diagnostic/position_tracker.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace vel::xml::diagnostic {

PositionTracker::PositionTracker(std::string source) : source_(std::move(source)) {
  line_starts_.push_back(0);
  for (std::size_t i = 0; i < source_.size(); ++i)
    if (source_[i] == '\n') line_starts_.push_back(i + 1);
}

void PositionTracker::update_to_offset(std::uint64_t offset) {
  if (offset > source_.size()) return;
  // The line starts after the first that are at or before the offset, found by bisection.
  const auto after = std::upper_bound(line_starts_.begin() + 1, line_starts_.end(), offset);
  const auto line = static_cast<std::uint64_t>(after - line_starts_.begin());
  position_.line = line;
  position_.column = offset - line_starts_[line - 1] + 1;
  position_.byte_offset = offset;
}

std::string_view PositionTracker::raw_line(std::size_t index) const {
  const std::size_t start = line_starts_[index];
  const std::size_t end = index + 1 < line_starts_.size() ? line_starts_[index + 1] - 1 : source_.size();
  return std::string_view(source_).substr(start, end - start);
}

std::optional<std::string_view> PositionTracker::line_content_view(std::uint64_t line) const {
  if (line == 0 || line > line_starts_.size() || line_starts_[line - 1] >= source_.size())
    return std::nullopt;
  std::string_view text = raw_line(line - 1);
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}

std::optional<std::string> PositionTracker::get_line_content(std::uint64_t line) const {
  const auto text = line_content_view(line);
  if (!text) return std::nullopt;
  return std::string(*text);
}

std::vector<std::string> PositionTracker::get_context_around(const XmlPosition& position,
                                                             std::uint64_t radius) const {
  const std::uint64_t l = position.line;
  const std::uint64_t first = l > radius ? std::max<std::uint64_t>(l - radius, 1) : 1;
  const std::uint64_t last =
      std::min<std::uint64_t>(radius > UINT64_MAX - l ? UINT64_MAX : l + radius, line_starts_.size());
  std::vector<std::string> lines;
  for (std::uint64_t n = first; n <= last; ++n) {
    if (line_starts_[n - 1] >= source_.size()) continue;
    lines.emplace_back(raw_line(n - 1));
  }
  return lines;
}

std::vector<std::string> PositionTracker::get_centred_context(const XmlPosition& position,
                                                              std::uint64_t radius) const {
  const std::vector<std::string_view> views = centred_context_views(position, radius);
  return std::vector<std::string>(views.begin(), views.end());
}

std::vector<std::string_view> PositionTracker::centred_context_views(const XmlPosition& position,
                                                                     std::uint64_t radius) const {
  const std::uint64_t l = position.line;
  const std::uint64_t count = line_starts_.size();
  if (l == 0 || l > count) return {};
  // Only the last line can start at the end of the source (after a final line feed, or when the
  // source is empty): it is not a line after L.
  const std::uint64_t lines = line_starts_.back() >= source_.size() ? count - 1 : count;
  std::uint64_t before = std::min(radius, l - 1);
  std::uint64_t after = std::min(radius, lines > l ? lines - l : 0);
  before = std::min(before, after + 1);
  after = std::min(after, before);
  std::vector<std::string_view> out;
  out.reserve(before + after + 1);
  for (std::uint64_t n = l - before; n <= l + after; ++n)
    out.push_back(line_starts_[n - 1] < source_.size() ? raw_line(n - 1) : std::string_view());
  return out;
}

std::string PositionTracker::get_snippet(const XmlPosition& start, const XmlPosition& end) const {
  const std::uint64_t e = std::min<std::uint64_t>(end.byte_offset, source_.size());
  if (start.byte_offset >= e) return {};
  return source_.substr(start.byte_offset, e - start.byte_offset);
}

void ContextCollector::push_element(std::string name,
                                    std::vector<std::pair<std::string, std::string>> attributes,
                                    XmlPosition position) {
  elements_.push_back(ElementInfo{std::move(name), std::move(attributes), position});
  if (elements_.size() > max_depth_) elements_.erase(elements_.begin());
}

void ContextCollector::pop_element() {
  if (!elements_.empty()) elements_.pop_back();
}

std::vector<std::string> ContextCollector::get_element_path() const {
  std::vector<std::string> path;
  path.reserve(elements_.size());
  for (const auto& e : elements_) path.push_back(e.name);
  return path;
}

std::string ContextCollector::get_element_path_string() const {
  return fmt::format("{}", fmt::join(get_element_path(), " > "));
}

XmlContext ContextCollector::get_current_context() const {
  XmlContext c;
  c.element_path = get_element_path();
  return c;
}

}  // namespace vel::xml::diagnostic
