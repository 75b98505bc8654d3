// The textPath element: text laid along a path, with one required child (never a textPath).
#pragma once

#include <optional>
#include <string>

#include "svg/alt_glyph_type.hpp"
#include "svg/animate_color_type.hpp"
#include "svg/animate_type.hpp"
#include "svg/atype.hpp"
#include "svg/class_list_type.hpp"
#include "svg/descriptive_variants.hpp"
#include "svg/set_type.hpp"
#include "svg/style_sheet_type.hpp"
#include "svg/tref_type.hpp"
#include "svg/tspan_type.hpp"

namespace vel::types::svg {

VEL_JSON_UNION(TextPathTypeChoice,
    VEL_SVG_DESCRIPTIVE
    (Tspan, vel::json::Box<TspanType>)
    (Tref, vel::json::Box<TrefType>)
    (AltGlyph, vel::json::Box<AltGlyphType>)
    (A, vel::json::Box<Atype>)
    (Animate, vel::json::Box<AnimateType>)
    (Set, vel::json::Box<SetType>)
    (AnimateColor, vel::json::Box<AnimateColorType>)
    (__Unknown__, std::string));
VEL_SVG_EXTERN(TextPathTypeChoice);

VEL_JSON_RECORD(TextPathType,
    (href, std::optional<std::string>)           // xlink:href, the path
    (external_resources_required, std::optional<bool>)
    (class_, std::optional<ClassListType>)
    (style, std::optional<StyleSheetType>)
    (start_offset, std::optional<std::string>)
    (text_length, std::optional<std::string>)
    (length_adjust, std::optional<std::string>)
    (method, std::optional<std::string>)
    (spacing, std::optional<std::string>)
    (text_path_type_choice, TextPathTypeChoice));
VEL_SVG_EXTERN(TextPathType);

}  // namespace vel::types::svg
