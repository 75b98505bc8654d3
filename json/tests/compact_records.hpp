// Records of the compact declaration forms.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace vel::json::testing::compact {

VEL_JSON_MARKER(Mark);
VEL_JSON_KEYWORDS(Stretch, Normal, UltraCondensed, None);

VEL_JSON_RECORD(Item,
    (tag, std::optional<std::string>)
    (class_, std::optional<Mark>)
    (size, Mark)
    (counts, (std::map<std::string, std::int32_t>), defaulted)
    (port, std::uint16_t, defaulted, init(8080))
    (ratio, float, defaulted, init(0.5f))
    (token, std::string, key("tokenValue"), printed_as("secret"), masked)
    (stretch, std::optional<Stretch>));

// Generic over the body it holds; the name in texts is the same for every body.
template <class Body>
struct BasicAction {
  VEL_JSON_BODY(BasicAction, "Action", (name, std::string)(inline_, std::optional<vel::json::Box<Body>>))
  bool has_body() const { return inline_.has_value(); }
};
VEL_JSON_RECORD(Steps, (steps, std::vector<BasicAction<Steps>>, defaulted));

VEL_JSON_ENUM(Level, std::uint16_t, (low, code(10))(mid)(high, key("HIGH"), printed_as("High"), alias("top")));
// JSON spellings in lower case, printed by the enumerators' names.
VEL_JSON_ENUM(Width, std::uint8_t, (Narrow, key("narrow"))(Wide, key("wide")));
// An object key that is not a string is no variant identifier.
VEL_JSON_ENUM(Side, std::uint8_t, (left)(right), identifier_keyed);

// Fields left out of the written JSON when empty, first, amid and last among written ones.
VEL_JSON_RECORD(Sparse,
    (tags, std::vector<std::string>, defaulted, omit_empty)
    (name, std::string)
    (counts, (std::map<std::string, std::int32_t>), defaulted, omit_empty)
    (level, std::optional<Level>)
    (note, std::string, defaulted, omit_empty, init("-")));

// A defaulted field between required ones; a short array names the position of the first missing
// required field, or (the layer's default) the number of values given.
#define VEL_TEST_GAP_FIELDS (first, std::string)(middle, std::optional<std::int32_t>, defaulted)(last, std::string)
VEL_JSON_RECORD(GapByPosition, VEL_TEST_GAP_FIELDS);
constexpr bool json_length_counts_position(vel::json::tag<GapByPosition>) { return true; }
VEL_JSON_RECORD(GapByCount, VEL_TEST_GAP_FIELDS);

VEL_JSON_UNION(Choice,
    (Desc, Item)
    (Inline, Item, fields)
    (Empty, vel::json::Unit)
    (Pair, (std::vector<std::int32_t>))
    (__Unknown__, std::string));

// Two records with one field list.
#define VEL_TEST_TEXT_FIELDS (content, std::optional<std::string>)(id, std::optional<std::string>)
VEL_JSON_RECORD(TitleLike, VEL_TEST_TEXT_FIELDS);
VEL_JSON_RECORD(DescLike, VEL_TEST_TEXT_FIELDS);

}  // namespace vel::json::testing::compact
