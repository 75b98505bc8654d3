// The error family's readers and printers, compiled here once.
#include "error/code.hpp"
#include "error/definition.hpp"
#include "error/error_core.hpp"
#include "error/meta.hpp"
#include "error/severity.hpp"

namespace vel::types::error {
VEL_JSON_INSTANTIATE(ErrorCode);
VEL_JSON_INSTANTIATE(ErrorSeverity);
VEL_JSON_INSTANTIATE(ErrorDefinition);
VEL_JSON_INSTANTIATE(TamroError);
VEL_JSON_INSTANTIATE(ErrorMeta);
}  // namespace vel::types::error
