// velmaris-read entries of the SVG value types and of the elements that make up a drawing's tree
// (shapes, texts, paint servers, structure), one line per type.  The animation, filter, font and
// glyph elements are listed in effect_read_entries.cpp.
#include "svg/atype.hpp"
#include "svg/circle_type.hpp"
#include "svg/class_list_type.hpp"
#include "svg/clip_fill_rule_type.hpp"
#include "svg/clip_path_type.hpp"
#include "svg/clip_path_typeclip_path_type.hpp"
#include "svg/color_profile_type.hpp"
#include "svg/color_profile_typecolor_profile_type.hpp"
#include "svg/cursor_type.hpp"
#include "svg/defs_type.hpp"
#include "svg/desc_type.hpp"
#include "svg/ellipse_type.hpp"
#include "svg/ellipse_type_choice.hpp"
#include "svg/ellipse_typeellipse_type.hpp"
#include "svg/gtype.hpp"
#include "svg/image_type.hpp"
#include "svg/line_type.hpp"
#include "svg/line_type_choice.hpp"
#include "svg/line_typeline_type.hpp"
#include "svg/linear_gradient_type.hpp"
#include "svg/linear_gradient_typelinear_gradient_type.hpp"
#include "svg/marker_type.hpp"
#include "svg/mask_type.hpp"
#include "svg/media_desc_type.hpp"
#include "svg/metadata_type.hpp"
#include "svg/namedview.hpp"
#include "svg/opacity_value_type.hpp"
#include "svg/paint_type.hpp"
#include "svg/path_type.hpp"
#include "svg/pattern_type.hpp"
#include "svg/points_type.hpp"
#include "svg/polygon_type.hpp"
#include "svg/polygon_typepolygon_type.hpp"
#include "svg/polyline_type.hpp"
#include "svg/polyline_typepolyline_type.hpp"
#include "svg/preserve_ratio_marker.hpp"
#include "svg/radial_gradient_type.hpp"
#include "svg/radial_gradient_typeradial_gradient_type.hpp"
#include "svg/rect_type.hpp"
#include "svg/script_type.hpp"
#include "svg/stop_type.hpp"
#include "svg/style_sheet_type.hpp"
#include "svg/style_type.hpp"
#include "svg/svg.hpp"
#include "svg/svg_type.hpp"
#include "svg/switch_type.hpp"
#include "svg/symbol_type.hpp"
#include "svg/text_path_type.hpp"
#include "svg/text_type.hpp"
#include "svg/text_type_choice.hpp"
#include "svg/title_type.hpp"
#include "svg/tref_type.hpp"
#include "svg/tspan_type.hpp"
#include "svg/use_type.hpp"
#include "svg/use_typeuse_type.hpp"
#include "svg/view_type.hpp"
#include "svg/xlink_actuate.hpp"
#include "svg/xlink_arcrole.hpp"
#include "svg/xlink_role.hpp"
#include "svg/xlink_show.hpp"
#include "svg/xlink_title.hpp"
#include "svg/xlink_type.hpp"
#include "svg/xml_base.hpp"
#include "svg/xml_lang.hpp"
#include "svg/xml_space.hpp"
#include "types/read_entry.hpp"

namespace vel::types {

std::span<const ReadEntry> svg_read_entries() {
  using namespace svg;
  static constexpr ReadEntry entries[] = {
      read_entry<Atype>("Atype"),
      read_entry<CircleType>("CircleType"),
      read_entry<ClassListType>("ClassListType"),
      read_entry<ClipFillRuleType>("ClipFillRuleType"),
      read_entry<ClipPathType>("ClipPathType"),
      read_entry<ClipPathTypeChoice>("ClipPathTypeChoice"),
      read_entry<ClipPathTypeclipPathType>("ClipPathTypeclipPathType"),
      read_entry<ColorProfileType>("ColorProfileType"),
      read_entry<ColorProfileTypecolorProfileType>("ColorProfileTypecolorProfileType"),
      read_entry<CursorType>("CursorType"),
      read_entry<DefsType>("DefsType"),
      read_entry<DefsTypeChoice>("DefsTypeChoice"),
      read_entry<DescType>("DescType"),
      read_entry<EllipseType>("EllipseType"),
      read_entry<EllipseTypeChoice>("EllipseTypeChoice"),
      read_entry<EllipseTypeellipseType>("EllipseTypeellipseType"),
      read_entry<FontStretchType>("FontStretchType"),
      read_entry<Gtype>("Gtype"),
      read_entry<GtypeChoice>("GtypeChoice"),
      read_entry<ImageType>("ImageType"),
      read_entry<ImageTypeChoice>("ImageTypeChoice"),
      read_entry<LineType>("LineType"),
      read_entry<LineTypeChoice>("LineTypeChoice"),
      read_entry<LineTypelineType>("LineTypelineType"),
      read_entry<LinearGradientType>("LinearGradientType"),
      read_entry<LinearGradientTypeChoice>("LinearGradientTypeChoice"),
      read_entry<LinearGradientTypelinearGradientType>("LinearGradientTypelinearGradientType"),
      read_entry<MarkerType>("MarkerType"),
      read_entry<MaskType>("MaskType"),
      read_entry<MediaDescType>("MediaDescType"),
      read_entry<MetadataType>("MetadataType"),
      read_entry<Namedview>("Namedview"),
      read_entry<OpacityValueType>("OpacityValueType"),
      read_entry<PaintType>("PaintType"),
      read_entry<PathType>("PathType"),
      read_entry<PatternType>("PatternType"),
      read_entry<PointsType>("PointsType"),
      read_entry<PolygonType>("PolygonType"),
      read_entry<PolygonTypeChoice>("PolygonTypeChoice"),
      read_entry<PolygonTypepolygonType>("PolygonTypepolygonType"),
      read_entry<PolylineType>("PolylineType"),
      read_entry<PolylineTypeChoice>("PolylineTypeChoice"),
      read_entry<PolylineTypepolylineType>("PolylineTypepolylineType"),
      read_entry<PreserveAspectRatioSpecType>("PreserveAspectRatioSpecType"),
      read_entry<RadialGradientType>("RadialGradientType"),
      read_entry<RadialGradientTypeChoice>("RadialGradientTypeChoice"),
      read_entry<RadialGradientTyperadialGradientType>("RadialGradientTyperadialGradientType"),
      read_entry<RectType>("RectType"),
      read_entry<ScriptType>("ScriptType"),
      read_entry<SpacingValueType>("SpacingValueType"),
      read_entry<StopType>("StopType"),
      read_entry<StopTypeChoice>("StopTypeChoice"),
      read_entry<StrokeDashArrayValueType>("StrokeDashArrayValueType"),
      read_entry<StrokeDashOffsetValueType>("StrokeDashOffsetValueType"),
      read_entry<StrokeMiterLimitValueType>("StrokeMiterLimitValueType"),
      read_entry<StrokeWidthValueType>("StrokeWidthValueType"),
      read_entry<StyleSheetType>("StyleSheetType"),
      read_entry<StyleType>("StyleType"),
      read_entry<SvgType>("SvgType"),
      read_entry<SvgTypeChoice>("SvgTypeChoice"),
      read_entry<SwitchType>("SwitchType"),
      read_entry<SymbolType>("SymbolType"),
      read_entry<TextDecorationValueType>("TextDecorationValueType"),
      read_entry<TextPathType>("TextPathType"),
      read_entry<TextPathTypeChoice>("TextPathTypeChoice"),
      read_entry<TextType>("TextType"),
      read_entry<TextTypeChoice>("TextTypeChoice"),
      read_entry<TitleType>("TitleType"),
      read_entry<TrefType>("TrefType"),
      read_entry<TrefTypeChoice>("TrefTypeChoice"),
      read_entry<TspanType>("TspanType"),
      read_entry<UseType>("UseType"),
      read_entry<UseTypeChoice>("UseTypeChoice"),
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
