// The readers and printers of the style, script and cursor elements, compiled once.
#include "svg/style_type.hpp"
#include "svg/script_type.hpp"
#include "svg/cursor_type.hpp"

namespace vel::types::svg {

VEL_JSON_INSTANTIATE(StyleType);
VEL_JSON_INSTANTIATE(ScriptType);
VEL_JSON_INSTANTIATE(CursorType);

}  // namespace vel::types::svg
