#pragma once
// The text layout model: a deterministic stand-in for font metrics, so that
// the extents, sizes and boxes of texts are the same on every machine and
// tests can compute them by hand.
//
// Characters. The displayed characters of a string are counted after the
// control codes: "%%d", "%%c", "%%p" and "%%%" are one character each,
// "%%" and three digits one character, "%%u", "%%o" and "%%k" (underline,
// overline, strike-through switches) none.
//
// AcDbText. Its box is height tall and as wide as the glyph advances of
// its displayed characters in the platform's font (DejaVu Sans, capitals
// height tall, kerning included; textAdvance) times widthFactor, lying on
// the baseline in the text's frame
// (X along the rotation in the plane of the normal, Y = normal x X). The
// oblique angle does not change the box. The box is placed by the
// justification:
// - left and baseline (the default): its lower-left corner is position();
// - other modes: the alignment point is the reference; horizontally it is the
//   box's left side (left), middle (center, middle) or right side (right);
//   vertically the baseline (baseline, bottom: the model has no descent), the
//   middle (vertical middle, and the "middle" horizontal mode) or the top;
// - aligned and fit: the baseline runs from position() to the alignment
//   point (the text's X along it); fit keeps the height, aligned takes the
//   height that makes its characters fill that length.
// A text mirrored in X runs backwards (the box flips about the reference
// along X), one mirrored in Y upside down (flips along Y).
//
// AcDbMText. The contents are read without their format codes ("\P" and a
// line feed break lines, "\~" is a space, "\\", "\{", "\}" the characters;
// font, height, width, colour and other switches up to their ";" and the
// groups "{...}" leave no characters; a stack "\Sa^b;" shows "a/b"). With a
// width above 0, lines wrap greedily at spaces so that no line is wider than
// the width (a single word wider than the width keeps its own line). Each
// line is as wide as a text of the MText's height with the same characters
// (textAdvance); lines are textHeight tall and follow each other at
// 5/3 x textHeight x lineSpacingFactor. actualWidth is the widest line,
// actualHeight = textHeight + (lines - 1) x that pitch (0 x 0 for empty
// contents). The box is actualWidth x actualHeight, placed so that the
// attachment point (top/middle/bottom, left/center/right of the box) is
// location(). Lines are aligned inside the box to the left, centre or right
// as the attachment's column says. Only left-to-right flow is modelled.
// explode() makes one left-aligned AcDbText per non-empty line with the
// MText's height, style, rotation, normal and common properties, placed
// where the line lies in the box.
//
// Outlines. The glyph contours of a text (holes included) come from the one
// font (ge/gefont.h) and are fitted into the text's box: the run's advance
// (with any glyph overhang) spans the box's width, the baseline to the cap
// height (with any descent or overshoot) its height, so every loop lies in
// the box and follows its rotation, width factor, justification and
// mirroring. An MText's loops are those of its lines as explode() lays
// them out. A text of blanks only, or with no box, has no loops.

#include <string>
#include <vector>

#include "db/dbtext.h"

namespace dv::geo {

// Width of one character per unit of height when the font is missing.
inline constexpr double kCharWidthFactor = 0.6;
// Distance between MText lines per unit of height (before the spacing factor).
inline constexpr double kMTextLinePitch = 5.0 / 3.0;

int displayedCharCount(const std::wstring& text);
// The characters a text shows (%% codes read out: %%d degree, %%c
// diameter, %%p plus-minus, %%nnn the character nnn, %%u/%%o/%%k dropped).
std::wstring displayedText(const std::wstring& text);
// The advance width of the shown text for capitals `height` tall: the
// glyph advances of the platform's font (ge/gefont.h), kerning included;
// without the font, kCharWidthFactor per character.
double textAdvance(const std::wstring& text, double height);

// The four corners of a text's box in world coordinates: lower-left,
// lower-right, upper-right, upper-left in the text's own frame (before any
// mirroring).
struct TextBox {
  AcGePoint3d corner[4];
};
TextBox textBox(const AcDbText* text);

// The lines of an MText after its format codes, wrapped at its width.
std::vector<std::wstring> mtextLines(const AcDbMText* text);
// The four corners of an MText's box (as TextBox), from its actual size.
TextBox mtextBox(const AcDbMText* text);

// One closed loop of a glyph contour: its points in world coordinates, the
// first point not repeated at the end.
using OutlineLoop = std::vector<AcGePoint3d>;
std::vector<OutlineLoop> textOutlines(const AcDbText* text);
std::vector<OutlineLoop> mtextOutlines(const AcDbMText* text);

}  // namespace dv::geo
