// The message record's reader and printer, compiled once here.
#include "ide_types/mqtt/msg.hpp"

namespace vel::types {
VEL_JSON_INSTANTIATE(MsgEnum);
VEL_JSON_INSTANTIATE(Msg);
}  // namespace vel::types
