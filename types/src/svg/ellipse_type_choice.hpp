// The one animation child of an ellipse.
#pragma once

#include "svg/animation_choices.hpp"

namespace vel::types::svg {

VEL_JSON_UNION(EllipseTypeChoice, VEL_SVG_ANIMATION_CHILD);
VEL_JSON_EXTERN_RECORD(EllipseTypeChoice);

}  // namespace vel::types::svg
