// The readers and printers of the structural elements (defs, symbol, switch, use) and the image,
// with their children, compiled once.
#include "svg/defs_type.hpp"
#include "svg/image_type.hpp"
#include "svg/switch_type.hpp"
#include "svg/symbol_type.hpp"
#include "svg/use_type.hpp"

namespace vel::types::svg {

VEL_JSON_INSTANTIATE(DefsTypeChoice);
VEL_JSON_INSTANTIATE(DefsType);
VEL_JSON_INSTANTIATE(SymbolType);
VEL_JSON_INSTANTIATE(SwitchType);
VEL_JSON_INSTANTIATE(UseTypeChoice);
VEL_JSON_INSTANTIATE(UseType);
VEL_JSON_INSTANTIATE(ImageTypeChoice);
VEL_JSON_INSTANTIATE(ImageType);

}  // namespace vel::types::svg
