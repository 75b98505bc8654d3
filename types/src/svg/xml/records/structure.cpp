// The XML readers and writers of the structural elements (defs, symbol, switch, use) and the image,
// with their children, compiled once.
#include "svg/defs_type.hpp"
#include "svg/image_type.hpp"
#include "svg/switch_type.hpp"
#include "svg/symbol_type.hpp"
#include "svg/use_type.hpp"
#include "svg/xml/form.hpp"

namespace vel::types::svg {

VEL_SVG_XML_INSTANTIATE(DefsTypeChoice);
VEL_SVG_XML_INSTANTIATE(DefsType);
VEL_SVG_XML_INSTANTIATE(SymbolType);
VEL_SVG_XML_INSTANTIATE(SwitchType);
VEL_SVG_XML_INSTANTIATE(UseTypeChoice);
VEL_SVG_XML_INSTANTIATE(UseType);
VEL_SVG_XML_INSTANTIATE(ImageTypeChoice);
VEL_SVG_XML_INSTANTIATE(ImageType);

}  // namespace vel::types::svg
