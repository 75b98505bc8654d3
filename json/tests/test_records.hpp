// Small records for the shapes the library's own records lack.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "json/record.hpp"

namespace vel::json::testing {

enum class Color : std::uint16_t { red = 1, green = 2, blue = 300 };
constexpr auto json_meta(tag<Color>) {
  return enumeration<Color>("Color", value(Color::red, "red").printed_as("Red"), value(Color::green, "green"),
                            value(Color::blue, "blue").alias("navy"));
}

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};
constexpr auto json_meta(tag<Point>) {
  return record<Point>("Point", field("x", &Point::x), field("y", &Point::y));
}

// Keys the reader's key table must tell apart: two of one length with the same first, middle and
// last bytes, one longer than sixteen bytes, one of a single byte.
struct Keys {
  std::int32_t axcya = 0;
  std::int32_t aycxa = 0;
  std::int32_t longer = 0;
  std::int32_t b = 0;
  friend bool operator==(const Keys&, const Keys&) = default;
};
constexpr auto json_meta(tag<Keys>) {
  return record<Keys>("Keys", field("axcya", &Keys::axcya), field("aycxa", &Keys::aycxa),
                      field("a_key_longer_than_sixteen", &Keys::longer), field("b", &Keys::b));
}

// Trailing defaulted fields may be left off the positional form.
struct Settings {
  std::string name;
  std::optional<std::string> note;
  std::uint16_t port = 8080;
  std::optional<bool> flag = true;
  friend bool operator==(const Settings&, const Settings&) = default;
};
constexpr auto json_meta(tag<Settings>) {
  return record<Settings>("Settings", field("name", &Settings::name), field("note", &Settings::note, optional),
                          field("port", &Settings::port, defaulted),
                          field("flag", &Settings::flag, optional_defaulted));
}

// A text wrapped in a type of its own, with a private member.
class Tag {
 public:
  Tag() = default;
  explicit Tag(std::string t) : text_(std::move(t)) {}
  const std::string& text() const { return text_; }
  friend bool operator==(const Tag&, const Tag&) = default;
  friend constexpr auto json_meta(tag<Tag>) { return newtype<Tag>("Tag", &Tag::text_); }

 private:
  std::string text_;
};

struct Tagged {
  Tag tag;
  std::optional<Tag> other;
  friend bool operator==(const Tagged&, const Tagged&) = default;
};
constexpr auto json_meta(tag<Tagged>) {
  return record<Tagged>("Tagged", field("tag", &Tagged::tag), field("other", &Tagged::other, optional));
}

struct Empty {
  friend bool operator==(const Empty&, const Empty&) = default;
};
constexpr auto json_meta(tag<Empty>) { return record<Empty>("Empty"); }

// Unit, newtype and struct variants; two variants share a payload type.
struct Shape : Union<Unit, Point, Point, Point, std::string> {
  using Union::Union;
};
constexpr auto json_meta(tag<Shape>) {
  return union_of<Shape>("Shape", alt("Nothing"), alt("Dot"), alt("Origin"), alt("Corner").fields(), alt("Label"));
}

struct Scalars {
  std::uint8_t u8 = 0;
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::uint64_t u64 = 0;
  std::int8_t i8 = 0;
  std::int16_t i16 = 0;
  std::int32_t i32 = 0;
  std::int64_t i64 = 0;
  float f32 = 0;
  double f64 = 0;
  bool flag = false;
  std::string text;
  friend bool operator==(const Scalars&, const Scalars&) = default;
};
constexpr auto json_meta(tag<Scalars>) {
  return record<Scalars>("Scalars", field("u8", &Scalars::u8, defaulted), field("u16", &Scalars::u16, defaulted),
                         field("u32", &Scalars::u32, defaulted), field("u64", &Scalars::u64, defaulted),
                         field("i8", &Scalars::i8, defaulted), field("i16", &Scalars::i16, defaulted),
                         field("i32", &Scalars::i32, defaulted), field("i64", &Scalars::i64, defaulted),
                         field("f32", &Scalars::f32, defaulted), field("f64", &Scalars::f64, defaulted),
                         field("flag", &Scalars::flag, defaulted), field("text", &Scalars::text, defaulted));
}

struct Bag {
  std::vector<Point> points;
  std::map<std::string, std::int64_t> counts;
  std::optional<Color> color;
  std::vector<Shape> shapes;
  nlohmann::json extra;
  std::optional<std::string> password;
  friend bool operator==(const Bag&, const Bag&) = default;
};
constexpr auto json_meta(tag<Bag>) {
  return record<Bag>("Bag", field("points", &Bag::points, defaulted), field("counts", &Bag::counts, defaulted),
                     field("color", &Bag::color, optional), field("shapes", &Bag::shapes, defaulted),
                     field("extra", &Bag::extra, defaulted), field("password", &Bag::password, optional).masked());
}

// A tuple variant beside a unit variant.
struct Move : Union<Unit, std::tuple<std::int32_t, std::string>> {
  using Union::Union;
};
constexpr auto json_meta(tag<Move>) { return union_of<Move>("Move", alt("Stay"), alt("Go")); }

// A union whose object key is read as a variant identifier, with a struct variant whose JSON
// name differs from its declared name.
struct Keyed : Union<Unit, Point> {
  using Union::Union;
};
constexpr auto json_meta(tag<Keyed>) {
  return union_of<Keyed>("Keyed", alt("None"), alt("at").printed_as("At").fields()).identifier_keyed();
}

// Recursion through a box and through a list.
struct Tree {
  std::string name;
  std::optional<Box<Tree>> left;
  std::vector<Tree> children;
  friend bool operator==(const Tree&, const Tree&) = default;
};
constexpr auto json_meta(tag<Tree>) {
  return record<Tree>("Tree", field("name", &Tree::name), field("left", &Tree::left, optional),
                      field("children", &Tree::children, defaulted));
}

}  // namespace vel::json::testing
