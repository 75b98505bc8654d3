// velmaris-read entries of the SVG records and value types, one line per type.
#include "svg/atype.hpp"
#include "svg/clip_fill_rule_type.hpp"
#include "svg/clip_path_typeclip_path_type.hpp"
#include "svg/color_profile_type.hpp"
#include "svg/cursor_type.hpp"
#include "svg/desc_type.hpp"
#include "svg/ellipse_typeellipse_type.hpp"
#include "svg/line_typeline_type.hpp"
#include "svg/linear_gradient_typelinear_gradient_type.hpp"
#include "svg/marker_type.hpp"
#include "svg/metadata_type.hpp"
#include "svg/namedview.hpp"
#include "svg/opacity_value_type.hpp"
#include "svg/paint_type.hpp"
#include "svg/path_type.hpp"
#include "svg/pattern_type.hpp"
#include "svg/points_type.hpp"
#include "svg/polygon_typepolygon_type.hpp"
#include "svg/polyline_typepolyline_type.hpp"
#include "svg/radial_gradient_typeradial_gradient_type.hpp"
#include "svg/script_type.hpp"
#include "svg/style_type.hpp"
#include "svg/svg.hpp"
#include "svg/title_type.hpp"
#include "svg/use_typeuse_type.hpp"
#include "svg/view_type.hpp"
#include "types/read_entry.hpp"

namespace vel::types {

std::span<const ReadEntry> svg_read_entries() {
  using namespace svg;
  static constexpr ReadEntry entries[] = {
      read_entry<Atype>("Atype"),
      read_entry<ClassListType>("ClassListType"),
      read_entry<ClipFillRuleType>("ClipFillRuleType"),
      read_entry<ClipPathTypeclipPathType>("ClipPathTypeclipPathType"),
      read_entry<ColorProfileType>("ColorProfileType"),
      read_entry<ColorProfileTypecolorProfileType>("ColorProfileTypecolorProfileType"),
      read_entry<CursorType>("CursorType"),
      read_entry<DescType>("DescType"),
      read_entry<EllipseTypeellipseType>("EllipseTypeellipseType"),
      read_entry<FontStretchType>("FontStretchType"),
      read_entry<LineTypelineType>("LineTypelineType"),
      read_entry<LinearGradientTypelinearGradientType>("LinearGradientTypelinearGradientType"),
      read_entry<MarkerType>("MarkerType"),
      read_entry<MediaDescType>("MediaDescType"),
      read_entry<MetadataType>("MetadataType"),
      read_entry<Namedview>("Namedview"),
      read_entry<OpacityValueType>("OpacityValueType"),
      read_entry<PaintType>("PaintType"),
      read_entry<PathType>("PathType"),
      read_entry<PatternType>("PatternType"),
      read_entry<PointsType>("PointsType"),
      read_entry<PolygonTypepolygonType>("PolygonTypepolygonType"),
      read_entry<PolylineTypepolylineType>("PolylineTypepolylineType"),
      read_entry<PreserveAspectRatioSpecType>("PreserveAspectRatioSpecType"),
      read_entry<RadialGradientTyperadialGradientType>("RadialGradientTyperadialGradientType"),
      read_entry<ScriptType>("ScriptType"),
      read_entry<SpacingValueType>("SpacingValueType"),
      read_entry<StrokeDashArrayValueType>("StrokeDashArrayValueType"),
      read_entry<StrokeDashOffsetValueType>("StrokeDashOffsetValueType"),
      read_entry<StrokeMiterLimitValueType>("StrokeMiterLimitValueType"),
      read_entry<StrokeWidthValueType>("StrokeWidthValueType"),
      read_entry<StyleSheetType>("StyleSheetType"),
      read_entry<StyleType>("StyleType"),
      read_entry<TextDecorationValueType>("TextDecorationValueType"),
      read_entry<TitleType>("TitleType"),
      read_entry<UseTypeuseType>("UseTypeuseType"),
      read_entry<ViewType>("ViewType"),
      read_entry<XlinkActuate>("XlinkActuate"),
      read_entry<XlinkArcrole>("XlinkArcrole"),
      read_entry<XlinkRole>("XlinkRole"),
      read_entry<XlinkShow>("XlinkShow"),
      read_entry<XlinkTitle>("XlinkTitle"),
      read_entry<XlinkType>("XlinkType"),
      read_entry<XmlBase>("XmlBase"),
      read_entry<XmlLang>("XmlLang"),
      read_entry<XmlSpace>("XmlSpace"),
  };
  return entries;
}

}  // namespace vel::types
