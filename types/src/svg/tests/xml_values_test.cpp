// The XML form's attribute values and names: numbers with units, booleans, integers, lists, and
// the names the mapping gives keys, variants and keywords.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "svg/xml/names.hpp"
#include "svg/xml/values.hpp"

namespace vel::types::svg::xml {
namespace {

using Kind = NumberValue::Kind;

// Absolute units are folded into pixels at 96 per inch: 12pt is 12 * 96 / 72 = 16, and 101.6Q, a
// quarter millimetre each, is 25.4mm or 96. Relative units keep their own kind and the unscaled
// amount, since their size depends on context. Suffixes match in either case.
TEST(SvgXmlValues, NumbersWithUnitsRelativeLengthsAndKeywords) {
  struct Case {
    const char* text;
    // Passed as the second argument of parse_number: when true, text after the first item is
    // accepted and ignored, so "10 20" gives 10; when false the same text is invalid.
    bool first_of_list;
    Kind kind;
    // Pixels for Kind::number, the amount as written for relative kinds. The 0 in keyword, invalid
    // and out_of_range rows is filler that the loop does not compare.
    double value;
  };
  // Blank text and words count as keywords, while text that starts like a number but doesn't
  // finish as one, such as "1e" or "5foo", is invalid. Overflow is judged after unit scaling too:
  // 1e308 fits a double, but 1e308in times 96 does not. Underflow is no error and gives zero, with
  // or without an exponent in the text.
  const Case cases[] = {
      {"10", false, Kind::number, 10},
      {" 10px ", false, Kind::number, 10},
      {"10PX", false, Kind::number, 10},
      {"+5", false, Kind::number, 5},
      {"-.5", false, Kind::number, -0.5},
      {"5.", false, Kind::number, 5},
      {"1E3", false, Kind::number, 1000},
      {"12pt", false, Kind::number, 16},
      {"1pc", false, Kind::number, 16},
      {"1in", false, Kind::number, 96},
      {"2.54cm", false, Kind::number, 96},
      {"25.4mm", false, Kind::number, 96},
      {"1e-400", false, Kind::number, 0},
      {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
       false, Kind::number, 0},
      {"50%", false, Kind::percent, 50},
      {"1.5em", false, Kind::em, 1.5},
      {"2ex", false, Kind::ex, 2},
      {"2rem", false, Kind::rem, 2},
      {"3ch", false, Kind::ch, 3},
      {"5vw", false, Kind::vw, 5},
      {"5VH", false, Kind::vh, 5},
      {"1vmin", false, Kind::vmin, 1},
      {"1vmax", false, Kind::vmax, 1},
      {"101.6Q", false, Kind::number, 96},
      {"4q", false, Kind::number, 96.0 / 25.4},
      {"5foo", false, Kind::invalid, 0},
      {"auto", false, Kind::keyword, 0},
      {"inherit", false, Kind::keyword, 0},
      {"x-large", false, Kind::keyword, 0},
      {"", false, Kind::keyword, 0},
      {"  ", false, Kind::keyword, 0},
      {"1e400", false, Kind::out_of_range, 0},
      {"1e308in", false, Kind::out_of_range, 0},
      {"1..2", false, Kind::invalid, 0},
      {"10px;", false, Kind::invalid, 0},
      {"1e", false, Kind::invalid, 0},
      {"0x10", false, Kind::invalid, 0},
      {"-", false, Kind::invalid, 0},
      {".", false, Kind::invalid, 0},
      {"10 20", false, Kind::invalid, 0},
      {"10 20", true, Kind::number, 10},
      {"10,20", true, Kind::number, 10},
      {" 3mm 4", true, Kind::number, 96.0 / 25.4 * 3},
  };
  for (const Case& c : cases) {
    const NumberValue n = parse_number(c.text, c.first_of_list);
    EXPECT_EQ(n.kind, c.kind) << '"' << c.text << '"';
    // Values are compared only once the kind matches, so a wrong kind is reported once, and only
    // for kinds that carry a number.
    if (n.kind == c.kind && c.kind != Kind::keyword && c.kind != Kind::invalid && c.kind != Kind::out_of_range) {
      // The few units in the last place this macro tolerates matter for scaled values such as 96.0
      // / 25.4 * 3, where the order of operations changes the rounding.
      EXPECT_DOUBLE_EQ(n.value, c.value) << '"' << c.text << '"';
    }
  }
  // Checked apart from the table because -0.0 compares equal to 0.0 there; an underflowing
  // negative must keep its sign.
  EXPECT_TRUE(std::signbit(parse_number("-1e-400").value));
}

// The second case lies just above 1 + 2^-24, halfway between 1 and the next float. Rounded to
// double it lands exactly on that midpoint, and the tie would then go to the even neighbour, 1. So
// to_float cannot simply narrow the parsed double.
TEST(SvgXmlValues, SingleFloatsAreTheNearestToTheTextAndOverflowToInfinity) {
  // 16777217 is not a float: the nearest is 16777216 whichever way the text is read.
  EXPECT_EQ(to_float(parse_number("16777217")), 16777216.0f);
  // A decimal near the midpoint of two floats that a read through double would round wrongly.
  EXPECT_EQ(to_float(parse_number("1.00000005960464477539062500001")), 1.00000011920928955078125f);
  // 1e39 fits a double easily, so this overflow arises only at float precision and yields a signed
  // infinity.
  EXPECT_EQ(to_float(parse_number("1e39")), std::numeric_limits<float>::infinity());
  EXPECT_EQ(to_float(parse_number("-1e39")), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(to_float(parse_number("3.4028235e38")), std::numeric_limits<float>::max());
  // Far below the smallest subnormal float, about 1.4e-45, so it rounds to zero.
  EXPECT_EQ(to_float(parse_number("1e-50")), 0.0f);
  EXPECT_EQ(to_float(parse_number("1in")), 96.0f);
}

TEST(SvgXmlValues, WrittenNumbersReadBackToTheSameValue) {
  // Covers both zeros, the largest finite float, the smallest normal, the smallest subnormal, and
  // the infinities, which need a written form that to_float turns back into infinity.
  const float floats[] = {0.0f, -0.0f, 1.5f, 0.1f, 1e-5f, 3.4028235e38f, 1.17549435e-38f, 1.4e-45f,
                          16777216.0f, std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  for (float f : floats) {
    std::string s;
    append_number(s, f, true);
    const float back = to_float(parse_number(s));
    // Equality alone would accept 0.0 for -0.0, hence the sign comparison.
    EXPECT_TRUE(back == f && std::signbit(back) == std::signbit(f)) << f << " written " << s;
  }
  const double doubles[] = {0.1, 1e-300, 1.7976931348623157e308, -123456.789};
  for (double d : doubles) {
    std::string s;
    append_number(s, d, false);
    // Exact equality on purpose: the written digits must identify the double, even at the largest
    // finite value, where rounding up would overflow.
    EXPECT_EQ(parse_number(s).value, d) << s;
  }
}

TEST(SvgXmlValues, BooleansIntegersAndLists) {
  EXPECT_EQ(parse_bool("true"), true);
  // The result must hold false, which differs from the empty optional returned for unrecognised
  // text. Surrounding blanks are ignored, but case is not.
  EXPECT_EQ(parse_bool(" false "), false);
  EXPECT_EQ(parse_bool("True"), std::nullopt);
  EXPECT_EQ(parse_bool("maybe"), std::nullopt);
  EXPECT_EQ(parse_bool("1"), std::nullopt);

  // The 64-bit bounds leave room for 2147483648, one past hi, to be refused by range.
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(parse_integer("3", lo, hi), 3);
  EXPECT_EQ(parse_integer(" +3 ", lo, hi), 3);
  EXPECT_EQ(parse_integer("-2147483648", lo, hi), lo);
  EXPECT_EQ(parse_integer("2147483648", lo, hi), std::nullopt);
  // The spelling decides, not the value: a fraction is refused even when it is zero.
  EXPECT_EQ(parse_integer("2.0", lo, hi), std::nullopt);
  EXPECT_EQ(parse_integer("++2", lo, hi), std::nullopt);
  EXPECT_EQ(parse_integer("", lo, hi), std::nullopt);

  // A run of commas and whitespace acts as one separator, so ",," produces no empty item.
  EXPECT_EQ(split_list("1, 2  3,,4\n5"), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(split_list(" , "), std::vector<std::string>{});
}

// Underscores have no single translation: fill_opacity takes a hyphen, view_box becomes camel
// case, x_1 closes up yet panose_1 keeps a hyphen. Likewise in_2 keeps its digit while type_2
// loses it.
TEST(SvgXmlNames, KeysVariantsAndKeywordsMapToTheirSvgNames) {
  struct Attribute {
    const char* key;
    // Separates keys that are otherwise identical: "_type" is plain type without the marker and
    // xlink:type with it. "href" goes to xlink even without it.
    bool xlink_marker;
    const char* written;
    Ns ns;
  };
  const Attribute attributes[] = {
      {"fill_opacity", false, "fill-opacity", Ns::none},
      {"stroke_dasharray", false, "stroke-dasharray", Ns::none},
      {"view_box", false, "viewBox", Ns::none},
      {"key_splines", false, "keySplines", Ns::none},
      {"external_resources_required", false, "externalResourcesRequired", Ns::none},
      {"x_1", false, "x1", Ns::none},
      {"in_2", false, "in2", Ns::none},
      {"panose_1", false, "panose-1", Ns::none},
      {"horiz_adv_x", false, "horiz-adv-x", Ns::none},
      {"units_per_em", false, "units-per-em", Ns::none},
      {"type_2", false, "type", Ns::none},
      {"type_3", false, "type", Ns::none},
      {"_type", false, "type", Ns::none},
      {"_in", false, "in", Ns::none},
      {"href", false, "xlink:href", Ns::xlink},
      {"_type", true, "xlink:type", Ns::xlink},
      {"xlink_type", false, "xlink:type", Ns::xlink},
      {"title", true, "xlink:title", Ns::xlink},
      {"space", false, "xml:space", Ns::xml},
      {"base", false, "xml:base", Ns::xml},
      {"lang", false, "xml:lang", Ns::xml},
      {"tag", false, "tb:tag", Ns::tb},
      {"inkscape_label", false, "inkscape:label", Ns::inkscape},
      {"inkscape_connector_curvature", false, "inkscape:connector-curvature", Ns::inkscape},
      {"inkscape_window_width", false, "inkscape:window-width", Ns::inkscape},
      {"sodipodi_docname", false, "sodipodi:docname", Ns::sodipodi},
      {"pagecolor", false, "pagecolor", Ns::none},
  };
  for (const Attribute& a : attributes) {
    const XmlName n = attribute_of(a.key, a.xlink_marker);
    EXPECT_EQ(n.written(), a.written) << a.key;
    EXPECT_EQ(n.ns, a.ns) << a.key;
  }

  // Lowering the first letter is the usual result; the exceptions here are hyphenated names such
  // as color-profile and the prefixed sodipodi:namedview.
  const std::pair<const char*, const char*> variants[] = {
      {"LinearGradient", "linearGradient"}, {"FeFuncR", "feFuncR"},       {"AltGlyphDef", "altGlyphDef"},
      {"TextPath", "textPath"},             {"A", "a"},                   {"G", "g"},
      {"ColorProfile", "color-profile"},    {"FontFace", "font-face"},    {"FontFaceUri", "font-face-uri"},
      {"Namedview", "sodipodi:namedview"},  {"AnimateMotion", "animateMotion"},
  };
  for (const auto& [variant, element] : variants) EXPECT_EQ(element_of_variant(variant).written(), element);
  EXPECT_EQ(element_of("font_face_src").written(), "font-face-src");
  EXPECT_EQ(element_of("definition_src").written(), "definition-src");
  EXPECT_EQ(element_of("fe_merge_node").written(), "feMergeNode");
  // The type suffix is dropped in either case, "Gtype" as well as "CircleType", before the rest is
  // mapped to an element.
  EXPECT_EQ(element_of_type("Gtype").written(), "g");
  EXPECT_EQ(element_of_type("CircleType").written(), "circle");
  EXPECT_EQ(element_of_type("FontFaceFormatType").written(), "font-face-format");

  EXPECT_EQ(keyword_spelling("UltraCondensed"), "ultra-condensed");
  EXPECT_EQ(keyword_spelling("LineThrough"), "line-through");
  EXPECT_EQ(keyword_spelling("Evenodd"), "evenodd");

  // Evaluated at compile time, so a mismatch stops the build. The match is case-sensitive: the
  // repeated part must start with a lowercase letter.
  static_assert(is_doubled_slot("LineType", "LineTypelineType"));
  static_assert(!is_doubled_slot("LineType", "LineTypeLineType"));
}

}  // namespace
}  // namespace vel::types::svg::xml
