// A pull reader of XML events over libexpat.
//
// Expat pushes; this reader gives it the whole input in one call, run on a stack of its own
// (`ParseStack`, xml/src/de/parse_stack.hpp), which switches back to the caller once a batch of
// events is queued, so that at most a batch is parsed ahead of the caller: a few dozen events for
// an input larger than a few hundred kilobytes, a few thousand for a smaller one.  Adjacent character data is joined into one event (across entity references and,
// when comments are dropped, across comments).  Each event keeps the byte offset where it starts;
// its row and column (counting from 0, as expat counts them) are worked out when asked for.
//
// XML input is untrusted:
// - no external entity or external DTD subset is ever loaded: a reference to an external entity
//   fails, parameter entities are never parsed;
// - internal entities expand only under expat's amplification limits (factor 100 once 8 MiB have
//   been expanded), so a "billion laughs" document fails within milliseconds;
// - a reference to an undeclared entity fails, also in documents with an external DTD subset;
// - nesting, attribute values, attribute count and text events are capped (`ReaderLimits`);
// - an end of input before the document is complete fails with "Unexpected EOF";
// - after the root element only whitespace, comments and processing instructions may stand: the
//   input is always parsed as final, so expat fails on any other tail ("junk after document
//   element", "not well-formed (invalid token)", "Unexpected EOF" for an unclosed comment).
//
// Thread safety: a value owned by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "xml/de/event.hpp"

namespace vel::xml::de {

// Switches of the reader.  The defaults are the plain reader's; `for_deserializer()` turns all on.
// Whitespace outside the root element is always ignored.
struct ReaderSettings {
  bool trim_whitespace = false;           // trim text events; whitespace-only text then disappears
  bool whitespace_to_characters = false;  // whitespace-only text as Characters, not Whitespace
  bool cdata_to_characters = false;       // CDATA joined into Characters, not CData events
  bool ignore_comments = true;            // no Comment events

  static ReaderSettings for_deserializer() { return {true, true, true, true}; }
};

struct ReaderLimits {
  // 2048 open elements: the view builder's limit, far beyond any real drawing.
  std::uint64_t max_depth = 2048;
  std::size_t max_attribute_value = std::size_t{16} << 20;  // bytes of one attribute value
  std::size_t max_text = std::size_t{16} << 20;             // bytes of one text, CDATA, comment or PI
  // Attributes of one element: real SVG elements carry a few dozen.
  std::size_t max_attributes = 1024;
};

struct TextPosition {
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

struct ReaderError {
  enum class Kind {
    Syntax,  // malformed input, unexpected end, encoding: `message` is the reader's description
    Limit,   // one of `ReaderLimits` exceeded
  };
  Kind kind = Kind::Syntax;
  std::string message;
  TextPosition position;  // where the reader detected it
};

class EventReader {
 public:
  // A reader over borrowed bytes, which must outlive it.
  EventReader(std::string_view bytes, ReaderSettings settings, ReaderLimits limits = {});
  // A reader over its own copy of a text.
  static EventReader over_text(std::string text, ReaderSettings settings = {}, ReaderLimits limits = {});
  EventReader(EventReader&&) noexcept;
  EventReader& operator=(EventReader&&) noexcept;
  ~EventReader();

  // The next event, held by the reader until the following call (the caller may move from it);
  // null on failure (see `error()`), and on every call after one.  After the end of the document
  // every call yields EndDocument again.
  XmlEvent* next();
  // Takes back the attribute list of a start element that the caller is done with; a later start
  // element reuses its storage.  The list of a start element still held here is taken back at the
  // next call; one moved out may be given back, or is simply freed by its owner.
  void recycle(std::vector<Attribute>&& attributes);
  // Tells the reader that the caller skips the element open at the last event handed out: the
  // start elements inside it that the reader has yet to queue then carry their names only (no
  // attributes, no namespace bindings).  Every refusal and position stays as it would be.
  void skip_open_element();
  const ReaderError& error() const;
  // The position of the last event handed out (0, 0 before the first).
  TextPosition position() const;

 private:
  struct Impl;
  explicit EventReader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace vel::xml::de
