// The fields of the ERP server's records that the conversions read.  Every field is optional in
// the ERP record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vel::erp {

struct SoftwareRelease {
  std::optional<std::string> name, version, description;
};

struct Library {
  std::optional<std::string> name, version, description;
};

struct SoftwareVersion {
  std::optional<std::string> name, version, description;
  std::optional<std::int32_t> release_id;
};

struct Pou {
  std::optional<std::string> name, pou_type, return_type, category_name, description;
  std::optional<std::int32_t> library_id;
};

}  // namespace vel::erp
