#include "ge/gefont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <mutex>

namespace dv::font {
namespace {

// Segments a quadratic or cubic piece of an outline is flattened into.
constexpr int kCurveSteps = 8;

// The library and the face, opened once; FreeType objects are not shared
// between threads, so every use holds the lock.
struct Font {
  std::mutex mutex;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FT_Face rendererFace = nullptr;  // handed to a renderer, never used here
  double capHeight = 0.0;  // font units
  Font() {
    if (FT_Init_FreeType(&library) != 0) return;
    if (FT_New_Face(library, kFontFile, 0, &face) != 0) {
      face = nullptr;
      return;
    }
    // The cap height is the height of the capital H's outline.
    if (FT_Load_Char(face, 'H', FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
      FT_BBox box;
      FT_Outline_Get_CBox(&face->glyph->outline, &box);
      capHeight = static_cast<double>(box.yMax);
    }
    if (capHeight <= 0.0) capHeight = 0.7 * face->units_per_EM;
  }
  ~Font() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

Font& font() {
  static Font f;
  return f;
}

struct Collector {
  std::vector<std::vector<AcGePoint2d>> loops;
  AcGePoint2d last;
  double scale = 1.0;
  double dx = 0.0;
  AcGePoint2d at(const FT_Vector* v) const { return {dx + v->x * scale, v->y * scale}; }
};

int moveTo(const FT_Vector* to, void* user) {
  auto* c = static_cast<Collector*>(user);
  c->last = c->at(to);
  c->loops.push_back({c->last});
  return 0;
}
int lineTo(const FT_Vector* to, void* user) {
  auto* c = static_cast<Collector*>(user);
  c->last = c->at(to);
  c->loops.back().push_back(c->last);
  return 0;
}
int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* c = static_cast<Collector*>(user);
  const AcGePoint2d p0 = c->last, p1 = c->at(control), p2 = c->at(to);
  for (int i = 1; i <= kCurveSteps; ++i) {
    const double t = static_cast<double>(i) / kCurveSteps, u = 1.0 - t;
    c->loops.back().emplace_back(u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                                 u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y);
  }
  c->last = p2;
  return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* c = static_cast<Collector*>(user);
  const AcGePoint2d p0 = c->last, p1 = c->at(c1), p2 = c->at(c2), p3 = c->at(to);
  for (int i = 1; i <= kCurveSteps; ++i) {
    const double t = static_cast<double>(i) / kCurveSteps, u = 1.0 - t;
    const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    c->loops.back().emplace_back(a * p0.x + b * p1.x + d * p2.x + e * p3.x, a * p0.y + b * p1.y + d * p2.y + e * p3.y);
  }
  c->last = p3;
  return 0;
}

// Walks the glyphs of text: each glyph loaded unscaled (font units), with
// the pen position in font units before it.
template <class Fn>
double walk(Font& f, std::wstring_view text, Fn&& each) {
  double pen = 0.0;
  for (wchar_t ch : text) {
    const FT_UInt index = FT_Get_Char_Index(f.face, static_cast<FT_ULong>(ch));
    if (FT_Load_Glyph(f.face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
    each(pen);
    pen += static_cast<double>(f.face->glyph->advance.x);
  }
  return pen;
}

}  // namespace

bool available() { return font().face != nullptr; }

double advance(std::wstring_view text, double height) {
  Font& f = font();
  std::lock_guard<std::mutex> lock(f.mutex);
  if (!f.face || f.capHeight <= 0.0) return 0.0;
  return walk(f, text, [](double) {}) * height / f.capHeight;
}

std::vector<std::vector<AcGePoint2d>> outlines(std::wstring_view text, double height) {
  Font& f = font();
  std::lock_guard<std::mutex> lock(f.mutex);
  Collector c;
  if (!f.face || f.capHeight <= 0.0) return c.loops;
  c.scale = height / f.capHeight;
  FT_Outline_Funcs funcs{};
  funcs.move_to = moveTo;
  funcs.line_to = lineTo;
  funcs.conic_to = conicTo;
  funcs.cubic_to = cubicTo;
  walk(f, text, [&](double pen) {
    c.dx = pen * c.scale;
    if (f.face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Decompose(&f.face->glyph->outline, &funcs, &c);
  });
  return c.loops;
}

FT_FaceRec_* rendererFace() {
  Font& f = font();
  std::lock_guard<std::mutex> lock(f.mutex);
  if (!f.face) return nullptr;
  if (!f.rendererFace && FT_New_Face(f.library, kFontFile, 0, &f.rendererFace) != 0) f.rendererFace = nullptr;
  return f.rendererFace;
}

double emSize(double height) {
  Font& f = font();
  std::lock_guard<std::mutex> lock(f.mutex);
  if (!f.face || f.capHeight <= 0.0) return 0.0;
  return height * f.face->units_per_EM / f.capHeight;
}

std::vector<PlacedGlyph> glyphRun(std::wstring_view text, double height) {
  Font& f = font();
  std::lock_guard<std::mutex> lock(f.mutex);
  std::vector<PlacedGlyph> run;
  if (!f.face || f.capHeight <= 0.0) return run;
  const double scale = height / f.capHeight;
  double pen = 0.0;
  for (wchar_t ch : text) {
    const FT_UInt index = FT_Get_Char_Index(f.face, static_cast<FT_ULong>(ch));
    run.push_back({index, pen * scale});
    if (FT_Load_Glyph(f.face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
      pen += static_cast<double>(f.face->glyph->advance.x);
  }
  return run;
}

}  // namespace dv::font
