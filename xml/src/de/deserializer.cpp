#include "xml/de/deserializer.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <type_traits>
#include <variant>

#include "base/log.hpp"
#include "diagnostic/unicode.hpp"

namespace vel::xml::de {

namespace {

constexpr std::string_view kTarget = "velkor::de";

template <class T, std::size_t I = 0>
constexpr std::size_t index_of() {
  if constexpr (std::is_same_v<std::variant_alternative_t<I, XmlEvent>, T>) return I;
  else return index_of<T, I + 1>();
}

// The events no reader wants, one bit for each by its index in XmlEvent.
constexpr std::uint32_t kDropped = (1u << index_of<StartDocument>()) | (1u << index_of<ProcessingInstruction>()) |
                                   (1u << index_of<Comment>());

bool dropped(const XmlEvent& e) { return (kDropped >> e.index()) & 1u; }

}  // namespace

Deserializer::Deserializer(EventReader reader)
    : reader_(std::move(reader)), debug_log_(vel::log::enabled(vel::log::Level::Debug, kTarget)) {}

Deserializer Deserializer::new_from_reader(std::string_view bytes, ReaderLimits limits) {
  return Deserializer(EventReader(bytes, ReaderSettings::for_deserializer(), limits));
}

std::string Deserializer::current_path() const {
  if (open_ == 0) return "/";
  std::string path;
  for (std::size_t i = 0; i < open_; ++i) {
    path += '/';
    path += open_names_[i];
  }
  return path;
}

std::vector<std::string> Deserializer::element_path() const {
  return std::vector<std::string>(open_names_.begin(), open_names_.begin() + static_cast<std::ptrdiff_t>(open_));
}

std::string Deserializer::fmt_err(std::string_view message) const {
  const TextPosition p = reader_.position();
  return fmt::format("{} at {} (line {}, column {})", message, current_path(), p.row, p.column);
}

std::string Deserializer::enrich_error(std::string_view message) const {
  const std::string_view t = diagnostic::trim_white_space(message);
  if (t.empty()) return fmt_err("Error deserializing XML");
  if (t.find("line") != std::string_view::npos && t.find("column") != std::string_view::npos &&
      t.find('/') != std::string_view::npos)
    return std::string(t);
  return with_path(std::string(t));
}

// The failure text of a reader failure (depth, path and collector stay as they were).
std::string Deserializer::reader_failure() {
  const ReaderError& e = reader_.error();
  // A limit is the deserializer's own refusal: worded like the other refusals.
  if (e.kind == ReaderError::Kind::Limit) return fmt_err(e.message);
  std::string text = fmt::format("{} (line {}, column {})", e.message, e.position.row, e.position.column);
  if (!tracker_) return with_path(std::move(text));

  // The input offset is estimated as if every line were 50 bytes long; the arithmetic wraps, and
  // the tracker ignores an offset beyond the input.
  diagnostic::PositionTracker& tracker = *tracker_;
  tracker.update_to_offset(e.position.row * 50 + e.position.column - 51);
  const diagnostic::XmlPosition at = tracker.position();
  if (collector_) {
    const std::string path = collector_->get_element_path_string();
    if (!path.empty()) text += "\nElement path: " + path;
  }
  const auto lines = tracker.get_context_around(at, 2);
  if (!lines.empty()) {
    text += "\n\nContext:";
    const std::uint64_t first = at.line > 2 ? at.line - 2 : 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::uint64_t n = first + i;
      text += fmt::format("\n{:>4}: {}", n, lines[i]);
      if (n == at.line) text += "\n      " + std::string(at.column > 0 ? at.column - 1 : 0, ' ') + "^";
    }
  }
  return text;
}

inline XmlEvent* Deserializer::pull_event() {
  for (;;) {
    XmlEvent* e = reader_.next();
    if (!e || !dropped(*e)) return e;
  }
}

Result<XmlEvent*> Deserializer::pull() {
  if (XmlEvent* e = pull_event()) return e;
  return Error(reader_failure());
}

inline XmlEvent* Deserializer::take_event() {
  if (peek_held_) {
    peek_held_ = false;
    return &*held_;
  }
  if (peeked_) return std::exchange(peeked_, nullptr);
  return pull_event();
}

Result<XmlEvent> Deserializer::inner_next() {
  // The reader is asked past a peeked event, whose storage it may then reuse.
  if (peeked_) {
    held_.emplace(std::move(*std::exchange(peeked_, nullptr)));
    peek_held_ = true;
  }
  auto e = pull();
  if (!e) return std::move(e).error();
  return std::move(**e);
}

Result<const XmlEvent*> Deserializer::peek() {
  if (peek_held_) return &*held_;
  if (!peeked_) {
    peeked_ = pull_event();
    if (!peeked_) return Error(reader_failure());
  }
  return peeked_;
}

void Deserializer::update_diagnostics(const XmlEvent& event) {
  diagnostic::XmlPosition pos;
  if (tracker_) {
    tracker_->update_to_offset(tracker_->position().byte_offset + estimated_length(event));
    pos = tracker_->position();
  }
  if (!collector_) return;
  if (std::holds_alternative<EndElement>(event)) {
    collector_->pop_element();
  } else if (const auto* s = std::get_if<StartElement>(&event)) {
    std::vector<std::pair<std::string, std::string>> attrs;
    attrs.reserve(s->attributes.size());
    for (const Attribute& a : s->attributes) attrs.emplace_back(a.name.local_name, a.value);
    collector_->push_element(s->name.local_name, std::move(attrs), pos);
  }
}

inline void Deserializer::keep_books(const XmlEvent& e) {
  if (const auto* s = std::get_if<StartElement>(&e)) {
    ++depth_;
    if (open_ == open_names_.size()) open_names_.push_back(s->name.local_name);
    else open_names_[open_].assign(s->name.local_name);
    ++open_;
  } else if (std::holds_alternative<EndElement>(e)) {
    --depth_;  // wraps like the counter it mirrors; the reader never ends more than it started
    if (open_ > 0) --open_;
  }
}

void Deserializer::account_with_records(const XmlEvent& e) {
  if (tracker_ || collector_) update_diagnostics(e);
  keep_books(e);
  if (debug_log_) vel::log::debug(kTarget, fmt::format("Fetched {}, new depth {}", debug_string(e), depth_));
}

inline void Deserializer::account(const XmlEvent& e) {
  if (tracker_ || collector_ || debug_log_) [[unlikely]]
    account_with_records(e);
  else
    keep_books(e);
}

Result<XmlEvent> Deserializer::next_event() {
  XmlEvent* e = take_event();
  if (!e) return Error(reader_failure());
  Result<XmlEvent> r(std::move(*e));
  account(*r);
  return r;
}

Result<XmlEvent*> Deserializer::next_in_place() {
  XmlEvent* e = take_event();
  if (!e) return Error(reader_failure());
  account(*e);
  return e;
}

Status Deserializer::expect_end_element(const QName& start_name) {
  auto r = next_in_place();
  if (!r) return std::move(r).error();
  if (const auto* end = std::get_if<EndElement>(*r)) {
    if (end->name == start_name) return {};
    return Error(fmt_err(fmt::format("End tag </{}> didn't match the start tag <{}>", end->name.local_name,
                                     start_name.local_name)));
  }
  return Error(fmt_err(fmt::format("Unexpected token </{}>", start_name.local_name)));
}

Status Deserializer::expect_end_document() {
  while (open_ > 0) {
    if (auto skipped = skip_element(); !skipped) return skipped;
  }
  // The reader drops whitespace, comments and processing instructions after the root and fails on
  // anything else there, so only the end of the document or its failure can come next.
  auto r = next_event();
  if (!r) return std::move(r).error();
  if (std::holds_alternative<EndDocument>(*r)) return {};
  return Error(fmt_err("junk after document element"));
}

// The events are consumed where the reader holds them: what is skipped is never copied out.
Status Deserializer::read_rest_of_element(std::string* text) {
  const std::uint64_t depth = depth_;
  // What is skipped needs no attributes: unless they are looked at (a tracker's estimate, a
  // collector's path, the debug log) or an event stands peeked beyond the element's start.
  if (!text && !peeked_ && !peek_held_ && !tracker_ && !collector_ && !debug_log_)
    reader_.skip_open_element();
  for (;;) {
    XmlEvent* taken = take_event();
    if (!taken) return Error(reader_failure());
    XmlEvent& event = *taken;
    account(event);
    if (std::holds_alternative<EndElement>(event)) {
      if (depth_ < depth) return {};
    } else if (const auto* c = std::get_if<Characters>(&event)) {
      if (text && depth_ == depth) *text += c->text;
    } else if (std::holds_alternative<EndDocument>(event)) {
      return Error(fmt_err("Unexpected EOF"));
    } else {
      recycle(std::move(event));
    }
  }
}

Status Deserializer::skip_element() { return read_rest_of_element(nullptr); }

Result<std::string> Deserializer::read_text() {
  std::string text;
  if (auto r = read_rest_of_element(&text); !r) return std::move(r).error();
  return text;
}

}  // namespace vel::xml::de
