// Maps byte offsets of an input text to lines and columns, and cuts lines and snippets out of it.
//
// Only a line feed ends a line.  An input that ends with a line feed has a last, empty line that
// starts at the input's length: the line readers treat it as absent, but `update_to_offset` can
// still place the position on it.
//
// Thread safety: a value owned by one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/diagnostic/error.hpp"

namespace vel::xml::diagnostic {

class PositionTracker {
 public:
  PositionTracker() : PositionTracker(std::string()) {}
  explicit PositionTracker(std::string source);

  // Moves the position to `offset`; an offset beyond the end of the source changes nothing (one
  // equal to the length is accepted).  A line start equal to the offset belongs to its line.
  void update_to_offset(std::uint64_t offset);

  // The text of line `line` (from 1) without its line feed and trailing carriage returns; absent
  // for line 0, a line past the last, or a line starting at or beyond the end of the source.
  std::optional<std::string> get_line_content(std::uint64_t line) const;
  // The same text as a view into the tracker's source, which a long line is not copied for.
  std::optional<std::string_view> line_content_view(std::uint64_t line) const;

  // The lines max(L - radius, 1) to min(L + radius, line count) around the position's line L,
  // each with any carriage return before its line feed; lines starting at or beyond the end of
  // the source are left out.
  std::vector<std::string> get_context_around(const XmlPosition& position, std::uint64_t radius) const;

  // The lines around the position's line L as an error's surrounding lines, which the formatter
  // numbers from L - min(L, count / 2): a lines before L, L itself and b lines after, with
  // a = min(radius, L - 1) and b = min(radius, the lines after L) shortened to the nearer side, so
  // that b <= a <= b + 1 (the one extra line goes before L).  A failure on the first line or in a
  // one-line input shows that line alone, on the last line the line before it too.  L is there even
  // when it is the empty line after a final line feed (as the empty text), so that the mark has its
  // row; nothing for a line 0 or past the last.  Lines keep a carriage return before their line
  // feed.
  std::vector<std::string> get_centred_context(const XmlPosition& position,
                                               std::uint64_t radius) const;
  // The same lines as views into the tracker's source.
  std::vector<std::string_view> centred_context_views(const XmlPosition& position,
                                                      std::uint64_t radius) const;

  // The source between the two byte offsets (the end clamped to the source); empty when the start
  // is not before the end.  Offsets inside a multi-byte character cut it; the bytes are copied.
  std::string get_snippet(const XmlPosition& start, const XmlPosition& end) const;

  const XmlPosition& position() const { return position_; }
  const std::vector<std::uint64_t>& line_starts() const { return line_starts_; }
  const std::string& source() const { return source_; }

 private:
  // The text of a line from its start to the next line's start less one, or to the end.
  std::string_view raw_line(std::size_t index) const;

  std::vector<std::uint64_t> line_starts_;
  std::string source_;
  XmlPosition position_;
};

// One open element as the deserializer saw it.
struct ElementInfo {
  std::string name;  // local name
  std::vector<std::pair<std::string, std::string>> attributes;  // local name and value, in order
  XmlPosition position;
  friend bool operator==(const ElementInfo&, const ElementInfo&) = default;
};

// The most recent `max_depth` open elements, outermost first.
// Thread safety: a value owned by one thread at a time.
class ContextCollector {
 public:
  explicit ContextCollector(std::uint64_t max_depth) : max_depth_(max_depth) {}

  // Appends an element; drops the outermost one when more than `max_depth` are held.
  void push_element(std::string name, std::vector<std::pair<std::string, std::string>> attributes,
                    XmlPosition position);
  // Removes the innermost element, if any (the deserializer's end of an element).
  void pop_element();

  std::vector<std::string> get_element_path() const;
  std::string get_element_path_string() const;  // names joined by " > "
  // The element path with an empty snippet and no lines.
  XmlContext get_current_context() const;
  void clear() { elements_.clear(); }
  // Accepts a tracker and discards it: the collector keeps no tracker.
  void set_position_tracker(PositionTracker) {}

  const std::vector<ElementInfo>& elements() const { return elements_; }
  std::uint64_t max_depth() const { return max_depth_; }

 private:
  std::vector<ElementInfo> elements_;
  std::uint64_t max_depth_;
};

}  // namespace vel::xml::diagnostic
