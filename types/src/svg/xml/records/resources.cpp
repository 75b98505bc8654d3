// The XML readers and writers of the style, script and cursor elements, compiled once.
#include "svg/cursor_type.hpp"
#include "svg/script_type.hpp"
#include "svg/style_type.hpp"
#include "svg/xml/form.hpp"

namespace vel::types::svg {

VEL_SVG_XML_INSTANTIATE(StyleType);
VEL_SVG_XML_INSTANTIATE(ScriptType);
VEL_SVG_XML_INSTANTIATE(CursorType);

}  // namespace vel::types::svg
