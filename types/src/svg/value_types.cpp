// The readers and printers of the SVG value types, compiled once.
#include "svg/class_list_type.hpp"
#include "svg/clip_fill_rule_type.hpp"
#include "svg/clip_path_typeclip_path_type.hpp"
#include "svg/color_profile_typecolor_profile_type.hpp"
#include "svg/ellipse_typeellipse_type.hpp"
#include "svg/line_typeline_type.hpp"
#include "svg/linear_gradient_typelinear_gradient_type.hpp"
#include "svg/media_desc_type.hpp"
#include "svg/metadata_type.hpp"
#include "svg/opacity_value_type.hpp"
#include "svg/paint_type.hpp"
#include "svg/points_type.hpp"
#include "svg/polygon_typepolygon_type.hpp"
#include "svg/polyline_typepolyline_type.hpp"
#include "svg/preserve_ratio_marker.hpp"
#include "svg/radial_gradient_typeradial_gradient_type.hpp"
#include "svg/style_sheet_type.hpp"
#include "svg/svg.hpp"
#include "svg/use_typeuse_type.hpp"
#include "svg/xlink_actuate.hpp"
#include "svg/xlink_arcrole.hpp"
#include "svg/xlink_role.hpp"
#include "svg/xlink_show.hpp"
#include "svg/xlink_title.hpp"
#include "svg/xlink_type.hpp"
#include "svg/xml_base.hpp"
#include "svg/xml_lang.hpp"
#include "svg/xml_space.hpp"

namespace vel::types::svg {

VEL_JSON_INSTANTIATE(ClassListType);
VEL_JSON_INSTANTIATE(ClipPathTypeclipPathType);
VEL_JSON_INSTANTIATE(ColorProfileTypecolorProfileType);
VEL_JSON_INSTANTIATE(EllipseTypeellipseType);
VEL_JSON_INSTANTIATE(LineTypelineType);
VEL_JSON_INSTANTIATE(LinearGradientTypelinearGradientType);
VEL_JSON_INSTANTIATE(MediaDescType);
VEL_JSON_INSTANTIATE(MetadataType);
VEL_JSON_INSTANTIATE(OpacityValueType);
VEL_JSON_INSTANTIATE(PaintType);
VEL_JSON_INSTANTIATE(PointsType);
VEL_JSON_INSTANTIATE(PolygonTypepolygonType);
VEL_JSON_INSTANTIATE(PolylineTypepolylineType);
VEL_JSON_INSTANTIATE(PreserveAspectRatioSpecType);
VEL_JSON_INSTANTIATE(RadialGradientTyperadialGradientType);
VEL_JSON_INSTANTIATE(StyleSheetType);
VEL_JSON_INSTANTIATE(StrokeWidthValueType);
VEL_JSON_INSTANTIATE(StrokeDashArrayValueType);
VEL_JSON_INSTANTIATE(StrokeDashOffsetValueType);
VEL_JSON_INSTANTIATE(StrokeMiterLimitValueType);
VEL_JSON_INSTANTIATE(UseTypeuseType);
VEL_JSON_INSTANTIATE(XlinkActuate);
VEL_JSON_INSTANTIATE(XlinkArcrole);
VEL_JSON_INSTANTIATE(XlinkRole);
VEL_JSON_INSTANTIATE(XlinkShow);
VEL_JSON_INSTANTIATE(XlinkTitle);
VEL_JSON_INSTANTIATE(XlinkType);
VEL_JSON_INSTANTIATE(XmlBase);
VEL_JSON_INSTANTIATE(XmlLang);
VEL_JSON_INSTANTIATE(XmlSpace);
VEL_JSON_INSTANTIATE(FontStretchType);
VEL_JSON_INSTANTIATE(SpacingValueType);
VEL_JSON_INSTANTIATE(TextDecorationValueType);
VEL_JSON_INSTANTIATE(ClipFillRuleType);

}  // namespace vel::types::svg
