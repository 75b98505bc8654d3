// The default values' round trip (svg/tests/xml_defaults.hpp), part 2 of 2 of the types.
#include "svg/tests/xml_defaults.hpp"

TEST(SvgXmlWrite, EveryTypeRoundTripsItsDefaultValuePart2) {
  vel::types::svg::testing::expect_default_values_round_trip<1, 2>();
}
