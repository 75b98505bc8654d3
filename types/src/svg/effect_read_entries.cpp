// velmaris-read entries of the SVG animation, filter, font and glyph elements and their choices,
// one line per type (a unit of its own: with the drawing's other types in one unit it would take
// longer to compile than any other).
#include "svg/alt_glyph_def_type.hpp"
#include "svg/alt_glyph_def_type_choice.hpp"
#include "svg/alt_glyph_item_type.hpp"
#include "svg/alt_glyph_type.hpp"
#include "svg/animate_color_type.hpp"
#include "svg/animate_motion_type.hpp"
#include "svg/animate_motion_typeanimate_motion_type.hpp"
#include "svg/animate_transform_type.hpp"
#include "svg/animate_type.hpp"
#include "svg/fe_blur_image.hpp"
#include "svg/fe_child_choices.hpp"
#include "svg/fe_component_transfer.hpp"
#include "svg/fe_compositing.hpp"
#include "svg/fe_convolution_lighting.hpp"
#include "svg/filter_type.hpp"
#include "svg/filter_type_choice.hpp"
#include "svg/filter_typefilter_type.hpp"
#include "svg/font_face_sources.hpp"
#include "svg/font_face_type.hpp"
#include "svg/font_face_typefont_face_type.hpp"
#include "svg/font_type.hpp"
#include "svg/glyph_ref_type.hpp"
#include "svg/mpath_type.hpp"
#include "svg/set_type.hpp"
#include "types/read_entry.hpp"

namespace vel::types {

std::span<const ReadEntry> svg_effect_read_entries() {
  using namespace svg;
  static constexpr ReadEntry entries[] = {
      read_entry<AltGlyphDefType>("AltGlyphDefType"),
      read_entry<AltGlyphDefTypeChoice>("AltGlyphDefTypeChoice"),
      read_entry<AltGlyphItemType>("AltGlyphItemType"),
      read_entry<AltGlyphType>("AltGlyphType"),
      read_entry<AnimateColorType>("AnimateColorType"),
      read_entry<AnimateMotionType>("AnimateMotionType"),
      read_entry<AnimateMotionTypeanimateMotionType>("AnimateMotionTypeanimateMotionType"),
      read_entry<AnimateTransformType>("AnimateTransformType"),
      read_entry<AnimateType>("AnimateType"),
      read_entry<DefinitionSrcType>("DefinitionSrcType"),
      read_entry<FeBlendType>("FeBlendType"),
      read_entry<FeBlendTypeChoice>("FeBlendTypeChoice"),
      read_entry<FeColorMatrixType>("FeColorMatrixType"),
      read_entry<FeColorMatrixTypeChoice>("FeColorMatrixTypeChoice"),
      read_entry<FeComponentTransferType>("FeComponentTransferType"),
      read_entry<FeCompositeType>("FeCompositeType"),
      read_entry<FeCompositeTypeChoice>("FeCompositeTypeChoice"),
      read_entry<FeConvolveMatrixType>("FeConvolveMatrixType"),
      read_entry<FeConvolveMatrixTypeChoice>("FeConvolveMatrixTypeChoice"),
      read_entry<FeDiffuseLightingType>("FeDiffuseLightingType"),
      read_entry<FeDiffuseLightingTypeChoice>("FeDiffuseLightingTypeChoice"),
      read_entry<FeDisplacementMapType>("FeDisplacementMapType"),
      read_entry<FeDisplacementMapTypeChoice>("FeDisplacementMapTypeChoice"),
      read_entry<FeFloodType>("FeFloodType"),
      read_entry<FeFloodTypeChoice>("FeFloodTypeChoice"),
      read_entry<FeFuncAType>("FeFuncAType"),
      read_entry<FeFuncATypeChoice>("FeFuncATypeChoice"),
      read_entry<FeFuncBType>("FeFuncBType"),
      read_entry<FeFuncBTypeChoice>("FeFuncBTypeChoice"),
      read_entry<FeFuncGType>("FeFuncGType"),
      read_entry<FeFuncGTypeChoice>("FeFuncGTypeChoice"),
      read_entry<FeFuncRType>("FeFuncRType"),
      read_entry<FeFuncRTypeChoice>("FeFuncRTypeChoice"),
      read_entry<FeGaussianBlurType>("FeGaussianBlurType"),
      read_entry<FeGaussianBlurTypeChoice>("FeGaussianBlurTypeChoice"),
      read_entry<FeImageType>("FeImageType"),
      read_entry<FeImageTypeChoice>("FeImageTypeChoice"),
      read_entry<FeMergeNodeType>("FeMergeNodeType"),
      read_entry<FeMergeNodeTypeChoice>("FeMergeNodeTypeChoice"),
      read_entry<FeMergeType>("FeMergeType"),
      read_entry<FeMorphologyType>("FeMorphologyType"),
      read_entry<FeMorphologyTypeChoice>("FeMorphologyTypeChoice"),
      read_entry<FeOffsetType>("FeOffsetType"),
      read_entry<FeOffsetTypeChoice>("FeOffsetTypeChoice"),
      read_entry<FeSpecularLightingType>("FeSpecularLightingType"),
      read_entry<FeSpecularLightingTypeChoice>("FeSpecularLightingTypeChoice"),
      read_entry<FeTileType>("FeTileType"),
      read_entry<FeTileTypeChoice>("FeTileTypeChoice"),
      read_entry<FeTurbulenceType>("FeTurbulenceType"),
      read_entry<FeTurbulenceTypeChoice>("FeTurbulenceTypeChoice"),
      read_entry<FilterType>("FilterType"),
      read_entry<FilterTypeChoice>("FilterTypeChoice"),
      read_entry<FilterTypefilterType>("FilterTypefilterType"),
      read_entry<FontFaceFormatType>("FontFaceFormatType"),
      read_entry<FontFaceNameType>("FontFaceNameType"),
      read_entry<FontFaceSrcType>("FontFaceSrcType"),
      read_entry<FontFaceSrcTypeChoice>("FontFaceSrcTypeChoice"),
      read_entry<FontFaceType>("FontFaceType"),
      read_entry<FontFaceTypefontFaceType>("FontFaceTypefontFaceType"),
      read_entry<FontFaceUriType>("FontFaceUriType"),
      read_entry<FontType>("FontType"),
      read_entry<GlyphRefType>("GlyphRefType"),
      read_entry<MpathType>("MpathType"),
      read_entry<SetType>("SetType"),
  };
  return entries;
}

}  // namespace vel::types
