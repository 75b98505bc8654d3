// The readers and printers of the link and view elements, compiled once.
#include "svg/atype.hpp"
#include "svg/view_type.hpp"

namespace vel::types::svg {

VEL_JSON_INSTANTIATE(Atype);
VEL_JSON_INSTANTIATE(ViewType);

}  // namespace vel::types::svg
