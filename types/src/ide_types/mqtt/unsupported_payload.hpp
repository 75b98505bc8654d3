// A stand-in for a message payload whose record the type library does not hold yet.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "json/record.hpp"

namespace vel::types {

template <std::size_t N>
struct PayloadName {
  char text[N];
  constexpr PayloadName(const char (&s)[N]) { std::copy_n(s, N, text); }  // NOLINT(google-explicit-constructor)
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// Reading one fails with "unsupported payload `<Variant>`", so a message that carries such a
// payload does not read; nothing of it is guessed.  It is never printed, having never been read.
template <PayloadName Variant>
struct UnsupportedPayload {
  friend bool operator==(const UnsupportedPayload&, const UnsupportedPayload&) = default;
  friend constexpr auto json_meta(vel::json::tag<UnsupportedPayload>) {
    return vel::json::record<UnsupportedPayload>(Variant.view());
  }
  template <class Source>
  friend bool vel_json_read(Source& s, UnsupportedPayload&, vel::json::tag<UnsupportedPayload>) {
    std::string m = "unsupported payload `";
    m += Variant.view();
    m += '`';
    return s.fail(std::move(m));
  }
};

}  // namespace vel::types
