// The style element: the style sheet's language and attributes; the sheet itself is not kept.
#pragma once

#include <optional>
#include <string>

#include "svg/media_desc_type.hpp"
#include "svg/xml_base.hpp"
#include "svg/xml_space.hpp"

namespace vel::types::svg {

VEL_JSON_RECORD(StyleType,
    (space, std::optional<XmlSpace>)
    (_type, std::string)                        // the style sheet language's content type
    (media, std::optional<MediaDescType>)
    (title, std::optional<std::string>)
    (id, std::optional<std::string>)
    (base, std::optional<XmlBase>));
VEL_SVG_EXTERN(StyleType);

}  // namespace vel::types::svg
