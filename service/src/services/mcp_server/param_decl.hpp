// Declaration tables of the tool parameter records: a record is its name and its fields in
// declaration order, each a JSON key, a member and whether it may be absent.  The reader, the
// debug text and the JSON Schema of param_reader.hpp are driven by these tables alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace vel::service::mcp_params {

template <class T>
struct tag {};

enum class Presence : std::uint8_t { required, optional };
inline constexpr Presence required = Presence::required;
inline constexpr Presence optional = Presence::optional;

template <class C, class M>
struct Field {
  using record_type = C;
  using member_type = M;
  std::string_view key;
  M C::*member;
  Presence presence = Presence::required;
  std::string_view description{};
  constexpr Field describe(std::string_view text) const {
    Field f = *this;
    f.description = text;
    return f;
  }
};

template <class C, class M>
constexpr Field<C, M> field(std::string_view key, M C::*member, Presence presence = Presence::required) {
  return Field<C, M>{key, member, presence};
}

template <class T, class... Fs>
struct RecordMeta {
  using type = T;
  static constexpr std::size_t size = sizeof...(Fs);
  std::string_view name;
  std::tuple<Fs...> fields;
};

template <class T, class... Fs>
constexpr RecordMeta<T, Fs...> record(std::string_view name, Fs... fs) {
  return RecordMeta<T, Fs...>{name, std::tuple<Fs...>{fs...}};
}

}  // namespace vel::service::mcp_params
