// The doubled-name slot of a clipping path: a marker record, present or absent, holding nothing of the value.
#pragma once

#include "svg/family.hpp"

namespace vel::types::svg {

VEL_JSON_MARKER(ClipPathTypeclipPathType);
VEL_JSON_EXTERN_RECORD(ClipPathTypeclipPathType);

}  // namespace vel::types::svg
