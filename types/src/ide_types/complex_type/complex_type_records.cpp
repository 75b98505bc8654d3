// The readers and printers of the PLCopen element records, compiled once.
#include "ide_types/complex_type/add_data.hpp"
#include "ide_types/complex_type/pb_value.hpp"

namespace vel::types::iec {
VEL_JSON_INSTANTIATE(TmAddData);
VEL_JSON_INSTANTIATE(PbValue);
}  // namespace vel::types::iec
