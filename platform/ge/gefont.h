#pragma once
// The one font of the platform: DejaVu Sans (fonts-dejavu-core), read with
// FreeType, for glyph advances and outlines. Sizes follow the drawing's
// rule for text height: the height is the height of a capital letter (the
// font's cap height), so a text of height h has capitals h tall.
//
// Outlines come as closed loops of points (curves flattened into short
// lines), in the text's own frame: x along the baseline from the first
// glyph's origin, y up from the baseline. Loops follow the font's winding
// (fill them with the non-zero rule). A character the font lacks takes the
// font's missing-glyph box. Without the font file every call answers
// nothing (available() false, advances 0, no loops).

#include <string>
#include <string_view>
#include <vector>

#include "ge/gevec.h"

struct FT_FaceRec_;

namespace dv::font {

// The font file read (Debian's path of DejaVu Sans).
inline constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool available();
// The advance width of the text, for capitals `height` tall.
double advance(std::wstring_view text, double height);
// The outlines of the text set from the origin, for capitals `height` tall.
std::vector<std::vector<AcGePoint2d>> outlines(std::wstring_view text, double height);

// For a renderer that sets glyphs itself (cairo's FreeType fonts):
// - rendererFace(): a face of the font of its own, opened on first use and
//   kept for the process, for one renderer at a time (the caller's lock);
//   null without the font file;
// - emSize(height): the font size (em) whose capitals are `height` tall;
// - glyphRun(text, height): one glyph per character (the missing-glyph box
//   for one the font lacks) with its pen position along the baseline, the
//   positions advance() adds up.
FT_FaceRec_* rendererFace();
double emSize(double height);
struct PlacedGlyph {
  unsigned long index = 0;
  double x = 0.0;
};
std::vector<PlacedGlyph> glyphRun(std::wstring_view text, double height);

}  // namespace dv::font
