// The pull deserializer that XML element readers read from.
//
// It drops the events no reader wants (start of document, processing instructions, comments),
// keeps the depth and the names of the open elements, looks one event ahead, checks end tags, and
// words every failure with the open-element path and a position:
//
//   "{message} at /svg/g (line 3, column 4)"          (rows and columns from 0)
//
// A record becomes readable by giving it a static `deserialize(Deserializer&)`:
//
//   struct Rect {
//     double width = 0;
//     static vel::Result<Rect> deserialize(vel::xml::de::Deserializer& de);
//   };
//   auto r = vel::xml::de::from_reader<Rect>(bytes);   // Result<Rect>, failure text positioned
//
// `from_reader` reads the whole document: after the root element only whitespace, comments and
// processing instructions may stand (`expect_end_document`).
//
// With a position tracker attached (`attach_position_tracker`), reader failures carry a numbered
// excerpt of the input with a caret; with a context collector, an element path.  Without them the
// deserializer pays nothing for diagnostics.
//
// Thread safety: a value owned by one thread at a time.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "xml/de/event.hpp"
#include "xml/de/event_reader.hpp"
#include "xml/diagnostic/position_tracker.hpp"

namespace vel::xml::de {

class Deserializer {
 public:
  // Over a ready reader (the generated readers' re-parse of a buffered fragment).
  // Whether the debug record of every event is wanted is asked here, once for the whole read.
  explicit Deserializer(EventReader reader);
  // Over borrowed bytes with the deserializer's reader settings (trimmed, joined text; CDATA and
  // whitespace as characters; comments dropped).
  static Deserializer new_from_reader(std::string_view bytes, ReaderLimits limits = {});

  // The next significant event without handing it out; the pointer stays valid until the next
  // call that moves the deserializer on.
  Result<const XmlEvent*> peek();
  // Hands out the next significant event with the depth, path, tracker and collector updated.
  Result<XmlEvent> next_event();
  // Hands out the next significant event as next_event does, but where it is held: the pointer
  // stays valid until the next call that moves the deserializer on, and the caller may move from
  // the event.  A start element read this way saves moving the whole event out.
  Result<XmlEvent*> next_in_place();
  // The next significant event straight from the reader; no bookkeeping.
  Result<XmlEvent> inner_next();
  // Gives an event that the caller is done with back to the reader, which reuses a start element's
  // attribute storage for a later one (a read of many elements then allocates far less).
  void recycle(XmlEvent&& event) {
    if (auto* s = std::get_if<StartElement>(&event)) reader_.recycle(std::move(s->attributes));
  }
  // Consumes one event: succeeds when it ends the element `start_name`.
  Status expect_end_element(const QName& start_name);
  // Consumes the rest of the document once its root has been read: what a record reader left of
  // the root unread is skipped, then only whitespace, comments and processing instructions may
  // follow.  Fails on anything else after the root (text, an element, a reference, an end tag,
  // bytes that are no XML), worded as the reader's other failures, with the offending position.
  Status expect_end_document();
  // Consumes the rest of the element whose start was just handed out: all it holds, then its end.
  Status skip_element();
  // Consumes the rest of the element whose start was just handed out, as skip_element does, and
  // returns its own text: the character data directly inside it, joined (the text of its child
  // elements is skipped with them).
  Result<std::string> read_text();

  // "/" or "/svg/g/rect" (local names, outermost first).
  std::string current_path() const;
  // "{message} at {path} (line {row}, column {column})" with the reader's current position.
  std::string fmt_err(std::string_view message) const;
  std::string with_path(std::string message) const { return fmt_err(message); }
  // The final shaping of a record reader's failure text: trimmed; "Error deserializing XML" with
  // the suffix when empty; unchanged when it already names a line, a column and a path; else
  // with the suffix.
  std::string enrich_error(std::string_view message) const;

  std::uint64_t depth() const { return depth_; }
  // The local names of the open elements, outermost first.
  std::vector<std::string> element_path() const;
  TextPosition position() const { return reader_.position(); }
  // The reader's failure, once one of the calls above has failed because of it (an empty message
  // before that): where malformed input was met, for a report of its own.
  const ReaderError& reader_error() const { return reader_.error(); }

  // Diagnostics aids; none is attached after construction.
  void attach_position_tracker(diagnostic::PositionTracker tracker) { tracker_ = std::move(tracker); }
  void attach_context_collector(diagnostic::ContextCollector collector) { collector_ = std::move(collector); }
  const std::optional<diagnostic::PositionTracker>& position_tracker() const { return tracker_; }
  const std::optional<diagnostic::ContextCollector>& context_collector() const { return collector_; }

 private:
  // The failure text of the reader's failure; moves an attached tracker to the failure.
  std::string reader_failure();
  // The next significant event where the reader holds it (until it is next asked), or the
  // reader's failure text (pull_event: null for the failure).
  Result<XmlEvent*> pull();
  XmlEvent* pull_event();
  // The peeked event, or the next one pulled: the event to hand out next (null: the reader failed).
  XmlEvent* take_event();
  // The books kept for an event handed out (depth, path, tracker, collector, debug record).
  void account(const XmlEvent& event);
  // Depth and path alone.
  void keep_books(const XmlEvent& event);
  // The books with an attached tracker or collector, or the debug log.
  void account_with_records(const XmlEvent& event);
  // The rest of the open element; its own text appended to `text` when given.
  Status read_rest_of_element(std::string* text);
  void update_diagnostics(const XmlEvent& event);

  EventReader reader_;
  // The local names of the open elements, outermost first: the first `open_` of `open_names_`,
  // whose later texts are kept for their storage.
  std::vector<std::string> open_names_;
  std::size_t open_ = 0;
  std::optional<diagnostic::PositionTracker> tracker_;
  std::optional<diagnostic::ContextCollector> collector_;
  // The peeked event where the reader holds it, or in `held_` (then `peek_held_`) once a direct
  // read of the reader (inner_next) has moved it out of the reader's storage.
  XmlEvent* peeked_ = nullptr;
  std::optional<XmlEvent> held_;
  bool peek_held_ = false;
  // The debug log wants a record of every event handed out.
  bool debug_log_ = false;
  std::uint64_t depth_ = 0;
};

// A record readable from XML.
template <class T>
concept VkDeserialize = requires(Deserializer& de) {
  { T::deserialize(de) } -> std::same_as<Result<T>>;
};

// Reads one `T` from the bytes, which must hold nothing after T's element but whitespace,
// comments and processing instructions; a failure text goes through `enrich_error`.
template <VkDeserialize T>
Result<T> from_reader(std::string_view bytes) {
  Deserializer de = Deserializer::new_from_reader(bytes);
  Result<T> r = T::deserialize(de);
  if (!r) return Error(de.enrich_error(r.error().text()));
  if (auto end = de.expect_end_document(); !end) return Error(de.enrich_error(end.error().text()));
  return r;
}

}  // namespace vel::xml::de
