// Rows and columns of byte offsets in an XML document, counted as expat counts them, for the pull
// reader, which keeps only the byte offset of each event and asks for its row and column when a
// caller wants a position (a failure's text, a diagnostic).
//
// Rows and columns count from 0.  A line feed, a carriage return, or a carriage return followed by
// a line feed ends a row.  A column is a character of the document's encoding: one to four bytes
// of UTF-8 (a lead byte from 0xF5 up counts as one byte), one byte of ISO-8859-1 or US-ASCII, one
// UTF-16 unit or surrogate pair.  A UTF-8 byte order mark is one column, whatever encoding the
// declaration then names (expat counts it before it reads the declaration).
//
// The encoding is expat's: UTF-16 (little or big endian) when the document starts with its byte
// order mark or with a character whose other byte is 0; otherwise UTF-8, or one byte a character
// once the XML declaration names ISO-8859-1 or US-ASCII.  Expat refuses any other pairing before
// an event follows it, so nothing after such a refusal is counted.
//
// Thread safety: a value owned by one thread at a time.
#pragma once

#include <cstdint>
#include <string_view>

#include "xml/de/event_reader.hpp"

namespace vel::xml::de {

class PositionCounter {
 public:
  explicit PositionCounter(std::string_view bytes);

  // The encoding named by the XML declaration (its name as written).
  void declared_encoding(std::string_view name);

  // The row and column of byte `offset` (at most the input's size).  Counting goes on from the
  // offset asked before when this one is not earlier, and from the start otherwise, so that a
  // reader asking in document order counts each byte once.
  TextPosition at(std::uint64_t offset);

  // Byte `offset` rounded down to the start of its code unit: to an even offset in UTF-16.
  std::uint64_t unit_start(std::uint64_t offset) const;

 private:
  enum class Width : std::uint8_t { utf8, one_byte, utf16le, utf16be };

  std::uint64_t count_utf8(std::uint64_t i, std::uint64_t end);
  std::uint64_t count_one_byte(std::uint64_t i, std::uint64_t end);
  std::uint64_t count_utf16(std::uint64_t i, std::uint64_t end);
  void rewind();

  std::string_view bytes_;
  Width width_ = Width::utf8;
  std::uint64_t offset_ = 0;  // where counting stands
  TextPosition position_;     // of offset_
};

}  // namespace vel::xml::de
