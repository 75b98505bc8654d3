// The preserveAspectRatio attribute: a marker record, present or absent, holding nothing of the value.
#pragma once

#include "svg/family.hpp"

namespace vel::types::svg {

VEL_JSON_MARKER(PreserveAspectRatioSpecType);
VEL_JSON_EXTERN_RECORD(PreserveAspectRatioSpecType);

}  // namespace vel::types::svg
