#include "de/position_counter.hpp"

#include <algorithm>

namespace vel::xml::de {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Expat's names of the encodings of one byte a character, compared as it compares them (ASCII
// letters in either case).
bool is_one_byte_encoding(std::string_view name) {
  const auto same = [&](std::string_view known) {
    return std::equal(name.begin(), name.end(), known.begin(), known.end(), [](char a, char b) {
      return (a >= 'a' && a <= 'z' ? a - 'a' + 'A' : a) == b;
    });
  };
  return same("ISO-8859-1") || same("US-ASCII");
}

}  // namespace

PositionCounter::PositionCounter(std::string_view bytes) : bytes_(bytes) {
  if (bytes.size() >= 2) {
    const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
    if ((b0 == 0xFE && b1 == 0xFF) || b0 == 0) width_ = Width::utf16be;
    else if ((b0 == 0xFF && b1 == 0xFE) || b1 == 0) width_ = Width::utf16le;
  }
}

void PositionCounter::declared_encoding(std::string_view name) {
  if (width_ == Width::utf8 && is_one_byte_encoding(name)) width_ = Width::one_byte;
}

void PositionCounter::rewind() {
  offset_ = 0;
  position_ = {};
}

TextPosition PositionCounter::at(std::uint64_t offset) {
  offset = std::min<std::uint64_t>(offset, bytes_.size());
  if (offset < offset_) rewind();
  if (offset_ == 0 && offset >= kUtf8Bom.size() && bytes_.starts_with(kUtf8Bom)) {
    offset_ = kUtf8Bom.size();
    position_.column = 1;
  }
  switch (width_) {
    case Width::utf8: offset_ = count_utf8(offset_, offset); break;
    case Width::one_byte: offset_ = count_one_byte(offset_, offset); break;
    case Width::utf16le:
    case Width::utf16be: offset_ = count_utf16(offset_, offset); break;
  }
  // A character that the range cuts (only in bytes expat refused) ends the count at the offset.
  offset_ = std::min(offset_, offset);
  return position_;
}

std::uint64_t PositionCounter::unit_start(std::uint64_t offset) const {
  return width_ == Width::utf16le || width_ == Width::utf16be ? offset & ~std::uint64_t{1} : offset;
}

// Each counter returns where it stopped: `end`, or past it when a character straddles it.

std::uint64_t PositionCounter::count_utf8(std::uint64_t i, std::uint64_t end) {
  while (i < end) {
    const auto b = static_cast<unsigned char>(bytes_[i]);
    if (b == '\n' || b == '\r') {
      ++i;
      if (b == '\r' && i < end && bytes_[i] == '\n') ++i;
      ++position_.row;
      position_.column = 0;
      continue;
    }
    i += b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xC0 && b < 0xE0 ? 2 : 1;
    ++position_.column;
  }
  return i;
}

std::uint64_t PositionCounter::count_one_byte(std::uint64_t i, std::uint64_t end) {
  while (i < end) {
    const char b = bytes_[i++];
    if (b == '\n' || b == '\r') {
      if (b == '\r' && i < end && bytes_[i] == '\n') ++i;
      ++position_.row;
      position_.column = 0;
    } else {
      ++position_.column;
    }
  }
  return i;
}

std::uint64_t PositionCounter::count_utf16(std::uint64_t i, std::uint64_t end) {
  const bool le = width_ == Width::utf16le;
  const auto unit = [&](std::uint64_t at) {
    const auto a = static_cast<unsigned char>(bytes_[at]), b = static_cast<unsigned char>(bytes_[at + 1]);
    return le ? static_cast<unsigned>(a | b << 8) : static_cast<unsigned>(a << 8 | b);
  };
  while (i + 1 < end) {
    const unsigned u = unit(i);
    i += 2;
    if (u == '\n' || u == '\r') {
      if (u == '\r' && i + 1 < end && unit(i) == '\n') i += 2;
      ++position_.row;
      position_.column = 0;
      continue;
    }
    if (u >= 0xD800 && u < 0xDC00) i += 2;  // a surrogate pair: one character
    ++position_.column;
  }
  return i;
}

}  // namespace vel::xml::de
