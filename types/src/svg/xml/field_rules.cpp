// The records that field_rules.hpp and absent_values.hpp name by their declarations alone, each
// complete here (svg and g hold the whole family), with every rule looked up in each: renaming a
// record or one of its fields that a rule names fails to compile here, whichever source would
// otherwise meet it first.
#include "svg/xml/absent_values.hpp"
#include "svg/xml/field_rules.hpp"
#include "types/svg/gtype.hpp"
#include "types/svg/svg_type.hpp"

namespace vel::types::svg::xml {
namespace {

template <class T>
constexpr bool rules_compile() {
  static_assert(sizeof(T) > 0, "a record the XML rules name is not a record of the family");
  (void)text_content_field<T>();
  (void)first_of_list_fields<T>();
  (void)viewport_fields<T>();
  (void)style_language_field<T>();
  (void)absent_entries<T>();
  return true;
}

#define VEL_SVG_XML_RULES_COMPILE(T) static_assert(rules_compile<T>());
VEL_SVG_XML_RULE_RECORDS(VEL_SVG_XML_RULES_COMPILE)
#undef VEL_SVG_XML_RULES_COMPILE

}  // namespace
}  // namespace vel::types::svg::xml
