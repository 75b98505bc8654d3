// A bounds-checked reader over the bytes of one packet.
//
// Every read returns false (and leaves the output untouched) when the bytes run out or break a
// rule, so a decoder reports "malformed" instead of throwing or reading past the end.
//
// Thread safety: a value; one user at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vel::mqtt {

class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : data_(bytes) {}

  std::size_t remaining() const { return data_.size() - pos_; }
  bool empty() const { return remaining() == 0; }

  bool read_u8(std::uint8_t& out) {
    if (remaining() < 1) return false;
    out = static_cast<std::uint8_t>(data_[pos_++]);
    return true;
  }
  bool read_u16(std::uint16_t& out) {
    if (remaining() < 2) return false;
    out = static_cast<std::uint16_t>((static_cast<std::uint8_t>(data_[pos_]) << 8) |
                                     static_cast<std::uint8_t>(data_[pos_ + 1]));
    pos_ += 2;
    return true;
  }
  // Two-byte length followed by that many bytes (binary data: password, will payload).
  bool read_binary(std::string& out) {
    std::uint16_t n = 0;
    if (remaining() < 2) return false;
    std::size_t save = pos_;
    read_u16(n);
    if (remaining() < n) {
      pos_ = save;
      return false;
    }
    out.assign(data_.substr(pos_, n));
    pos_ += n;
    return true;
  }
  // Like read_binary, and the bytes must be a valid MQTT UTF-8 string.
  bool read_utf8(std::string& out);
  // Everything left (a PUBLISH payload).
  std::string_view read_rest() {
    std::string_view r = data_.substr(pos_);
    pos_ = data_.size();
    return r;
  }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

}  // namespace vel::mqtt
