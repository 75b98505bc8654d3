// The test families' readers and printers, compiled here once.
#include "family_records.hpp"

namespace vel::json::testing::drawing {
VEL_JSON_INSTANTIATE(Mark);
VEL_JSON_INSTANTIATE(Note);
VEL_JSON_INSTANTIATE(Drawing);
}  // namespace vel::json::testing::drawing

namespace vel::json::testing::message {
VEL_JSON_INSTANTIATE(Header);
VEL_JSON_INSTANTIATE(Envelope);
}  // namespace vel::json::testing::message
