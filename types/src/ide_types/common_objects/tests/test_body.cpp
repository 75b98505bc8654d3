// The test body's records, compiled once.
#include "ide_types/common_objects/tests/test_body.hpp"

namespace vel::types::iec::test_body {
VEL_JSON_INSTANTIATE(BasicPbAction<SampleBody>);
VEL_JSON_INSTANTIATE(BasicPbActionBlock<SampleBody>);
VEL_JSON_INSTANTIATE(BasicPbMacroStep<SampleBody>);
VEL_JSON_INSTANTIATE(BasicPbTransition<SampleBody>);
VEL_JSON_INSTANTIATE(BasicPbCondition<SampleBody>);
VEL_JSON_INSTANTIATE(BasicConditionEnum<SampleBody>);
VEL_JSON_INSTANTIATE(SampleElement);
VEL_JSON_INSTANTIATE(SampleBody);
}  // namespace vel::types::iec::test_body
