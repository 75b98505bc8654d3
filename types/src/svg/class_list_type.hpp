// The class attribute: a marker record, present or absent, holding nothing of the value.
#pragma once

#include "svg/family.hpp"

namespace vel::types::svg {

VEL_JSON_MARKER(ClassListType);
VEL_JSON_EXTERN_RECORD(ClassListType);

}  // namespace vel::types::svg
