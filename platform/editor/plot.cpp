/*
 * Renders the active layout's plot of model space to a PDF or PNG file for the PLOT command and
 * records each plot written. plot reads a fixed sequence of answers, finds the layout that
 * findActiveLayout names, and hands its plot settings to render. render works out the page
 * geometry (Page) and a cairo surface, then drawModelSpace walks model space in draw order and
 * lets each entity draw itself through PagePainter, which turns primitives into cairo paths. The
 * bytes go to a file beside the drawing, and a PlotRecord is appended to the process-wide
 * PlotState under its mutex.
 */
#include "editor/plot.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "base/session.h"
#include "base/strutil.h"
#include "db/dbdatabase.h"
#include "db/dblayout.h"
#include "db/dbplpath.h"
#include "db/dbsortents.h"
#include "db/dbsymtb.h"
#include "db/giworlddraw.h"
#include "editor/command.h"
#include "editor/docman.h"
#include "ge/gefont.h"
#include "win/safefile.h"
#include "win/winpath.h"

namespace {

// The only layout name findActiveLayout answers, so plot always looks this name up in the layout
// dictionary.
constexpr const wchar_t* kModel = L"Model";
constexpr double kMmPerInch = 25.4;
// With kMmPerInch this gives the PDF unit: 72 / 25.4, about 2.835 points per millimetre.
constexpr double kPointsPerInch = 72.0;
// Used at start and whenever setPlotDpi gets a value that is not positive; 200 dpi makes 200 /
// 25.4, about 7.87 pixels per millimetre.
constexpr double kDefaultDpi = 200.0;
// Lines without a lineweight of their own (and every line of a plot
// without lineweights), and the thinnest line of a PDF page.
constexpr double kLineWidthMm = 0.25;
// In a PDF 0.05 mm is about 0.14 points; a PNG uses one pixel as its thinnest line instead.
constexpr double kThinnestLineMm = 0.05;

// Shared by every plot in the process; the mutex guards appends to the log and its clearing.
struct PlotState {
  std::mutex mutex;
  std::vector<dv::PlotRecord> log;
  double dpi = kDefaultDpi;
};
// A function-local static, built on first use; C++ makes that first construction thread-safe.
PlotState& plotState() {
  static PlotState s;
  return s;
}

// ---- colours ----

struct Rgb {
  // Components from 0 to 1, as cairo_set_source_rgb takes them.
  double r, g, b;
};

// The colour of an index of the 256-colour palette on a white page: 1-6 the
// pure colours, 7 (and 0, ByBlock) black, 8 and 9 greys, 10-249 hues in
// steps of 15 degrees with five shades each in full and half saturation,
// 250-255 greys.
Rgb paletteColor(int index) {
  // Indices 0 and 7 are both black, since the page is white.
  static const Rgb basic[] = {{0, 0, 0},       {1, 0, 0}, {1, 1, 0}, {0, 1, 0},       {0, 1, 1},
                              {0, 0, 1},       {1, 0, 1}, {0, 0, 0}, {0.5, 0.5, 0.5}, {0.75, 0.75, 0.75}};
  if (index >= 0 && index <= 9) return basic[index];
  if (index >= 250 && index <= 255) {
    // Index 250 gives 0.2 and each step adds 0.16, so 255 gives 1.0, white.
    const double grey = 0.2 + 0.16 * (index - 250);
    return {grey, grey, grey};
  }
  // Negative indices and those above 255 come out black.
  if (index < 10 || index > 249) return basic[0];
  // Each run of ten indices shares a hue: 10-19 give 0 degrees, 20-29 give 15, up to 240-249 at
  // 345.
  const double hue = (index / 10 - 1) * 15.0;
  // The last digit picks the value, two digits per shade; an even digit gives full saturation and
  // an odd one half.
  static const double value[] = {1.0, 1.0, 0.8, 0.8, 0.6, 0.6, 0.5, 0.5, 0.3, 0.3};
  const double v = value[index % 10];
  const double s = index % 2 == 0 ? 1.0 : 0.5;
  // HSV to RGB: c is the chroma, x the second-largest component and m the lift added to all three.
  // Index 20: hue 15, v 1, s 1, so c 1, h 0.25, x 0.25, m 0, giving (1, 0.25, 0). Index 11: hue 0,
  // v 1, s 0.5, so c 0.5, x 0, m 0.5, giving (1, 0.5, 0.5).
  const double c = v * s, h = hue / 60.0, x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1)), m = v - c;
  Rgb rgb{0, 0, 0};
  if (h < 1) rgb = {c, x, 0};
  else if (h < 2) rgb = {x, c, 0};
  else if (h < 3) rgb = {0, c, x};
  else if (h < 4) rgb = {0, x, c};
  else if (h < 5) rgb = {x, 0, c};
  else rgb = {c, 0, x};
  return {rgb.r + m, rgb.g + m, rgb.b + m};
}

// ---- the page ----

// Drawing coordinates to the device's: millimetres on the page from its
// lower-left corner, then device units from its upper-left.
struct Page {
  // The window's lower-left is the drawing point placed at (ox, oy) on the page.
  double wx0 = 0, wy0 = 0;  // the window's lower-left
  double k = 1;             // millimetres per drawing unit
  double ox = 0, oy = 0;    // where the window's lower-left lands, mm
  double heightMm = 0;
  double unit = 1;          // device units per millimetre
  double minWidth = 1;      // the thinnest line, device units
  // A drawing length as a device length, for dash lengths.
  double len(double d) const { return d * k * unit; }
  // x goes to unit * (ox + k * (x - wx0)); y goes to unit * (heightMm - oy - k * (y - wy0)),
  // flipped because device y grows downwards. With wx0 = wy0 = 0, k 1, ox = oy = 10, heightMm 297
  // and unit 1, the point (0,0) lands at (10, 287).
  cairo_matrix_t matrix() const {
    cairo_matrix_t m;
    cairo_matrix_init(&m, k * unit, 0, 0, -k * unit, (ox - wx0 * k) * unit, (heightMm - oy + wy0 * k) * unit);
    return m;
  }
};

// A frame seen edge-on has a zero determinant, and setting such a matrix would put the cairo
// context into an error state, so callers test first.
bool invertible(const cairo_matrix_t& m) { return std::fabs(m.xx * m.yy - m.xy * m.yx) > 1e-12; }

// The font of texts as cairo sets it: the font service's face, made once.
cairo_font_face_t* plotFontFace() {
  // Made on the first call only; null when the font service has no face, and then glyphs draws no
  // text. FT_LOAD_NO_HINTING keeps the outlines as designed at every size.
  static cairo_font_face_t* face = [] {
    FT_Face ft = dv::font::rendererFace();
    return ft ? cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_NO_HINTING) : nullptr;
  }();
  return face;
}

// The world-draw interfaces on a cairo page: each entity draws itself
// (db/giworlddraw.h) and its primitives are stroked or filled here in the
// colour, linetype and lineweight its traits resolve to.
class PagePainter final : public dv::GiDrawer {
 public:
  // lo and hi are the plot window's corners in drawing units, used to reach across the window for
  // rays and xlines.
  PagePainter(cairo_t* cr, const Page& page, AcDbDatabase* db, bool lineweights, const AcGePoint2d& lo,
              const AcGePoint2d& hi)
      : cr_(cr), page_(page), db_(db), lineweights_(lineweights), lo_(lo), hi_(hi) {}

  // An entity of model space.
  void entity(AcDbEntity* ent) {
    // layer_ is set before worldDraw so that ByLayer traits of this entity resolve against its own
    // layer.
    if (ent->visibility() == AcDb::kInvisible || !layerLook(ent->layerId()).shown) return;
    layer_ = ent->layerId();
    takeTraits(ent);
    ent->worldDraw(this);
  }

  // ---- geometry ----
  bool polyline(Adesk::UInt32 n, const AcGePoint3d* pts, const AcGeVector3d*, Adesk::IntPtr) const override {
    // A single point is drawn as a zero-length segment, which the round caps set in drawModelSpace
    // show as a dot.
    if (n == 0 || pts == nullptr) return false;
    const cairo_matrix_t m = toDevice();
    for (Adesk::UInt32 i = 0; i < n; ++i) pathPoint(m, pts[i], i == 0);
    if (n == 1) pathPoint(m, pts[0], false);  // a dot
    self().stroke();
    return false;
  }
  bool polygon(Adesk::UInt32 n, const AcGePoint3d* pts) const override { return polyPolygon(1, &n, pts); }
  // pts holds every loop back to back, sizes[k] points each, and at walks through them. A filled
  // set of several loops uses the even-odd rule so inner loops become holes; without fill the
  // loops are stroked.
  bool polyPolygon(Adesk::UInt32 count, const Adesk::UInt32* sizes, const AcGePoint3d* pts) const override {
    if (count == 0 || sizes == nullptr || pts == nullptr) return false;
    const cairo_matrix_t m = toDevice();
    std::size_t at = 0;
    for (Adesk::UInt32 k = 0; k < count; ++k) {
      for (Adesk::UInt32 i = 0; i < sizes[k]; ++i) pathPoint(m, pts[at++], i == 0);
      if (sizes[k] > 0) cairo_close_path(cr_);
    }
    if (traits_.fill == kAcGiFillAlways) self().fill(count > 1);
    else self().stroke();
    return false;
  }
  // u is a unit vector in the circle's plane and n × u the one at right angles to it, both scaled
  // by the radius, so the full turn passes through centre + u * radius first.
  bool circle(const AcGePoint3d& centre, double radius, const AcGeVector3d& normal) const override {
    if (normal.isZeroLength()) return false;
    const AcGeVector3d n = normal.normal();
    const AcGeVector3d u = n.perpVector().normal();
    self().arcPath(centre, u * radius, n.crossProduct(u) * radius, kGeTwoPi);
    cairo_close_path(cr_);
    self().stroke();
    return false;
  }
  // start fixes where angle 0 lies; a positive sweep turns from it towards normal × start.
  bool circularArc(const AcGePoint3d& centre, double radius, const AcGeVector3d& normal, const AcGeVector3d& start,
                   double sweep) const override {
    if (normal.isZeroLength() || start.isZeroLength()) return false;
    const AcGeVector3d n = normal.normal(), u = start.normal();
    self().arcPath(centre, u * radius, n.crossProduct(u) * radius, sweep);
    self().stroke();
    return false;
  }
  bool ray(const AcGePoint3d& base, const AcGePoint3d& through) const override {
    self().endlessLine(base, through, false);
    return false;
  }
  bool xline(const AcGePoint3d& a, const AcGePoint3d& b) const override {
    self().endlessLine(a, b, true);
    return false;
  }
  bool text(const AcGePoint3d& position, const AcGeVector3d& normal, const AcGeVector3d& direction, double height,
            double width, double oblique, const ACHAR* msg) const override {
    self().glyphs(position, normal, direction, height, width, oblique, msg ? msg : L"");
    return false;
  }
  // A drawable inside an entity, such as a block's contents. The current resolved colour, linetype
  // and width are pushed as what ByBlock means for the nested entity, before layer_ changes, and
  // both are restored afterwards so the holder's later primitives resolve as before.
  bool draw(AcGiDrawable* drawable) const override {
    auto* ent = AcDbEntity::cast(drawable);
    if (ent == nullptr || ent->visibility() == AcDb::kInvisible) return false;
    PagePainter& me = self();
    // An entity on layer 0 takes the layer of what holds it.
    const AcDbObjectId layer = me.layerLook(ent->layerId()).zero ? layer_ : ent->layerId();
    if (!me.layerLook(layer).shown) return false;
    const AcDbObjectId savedLayer = layer_;
    me.byBlock_.push_back(Held{me.resolvedColor(), me.resolvedLinetype(), me.resolvedWidthMm()});
    me.layer_ = layer;
    me.drawNested(ent);
    me.byBlock_.pop_back();
    me.layer_ = savedLayer;
    return false;
  }

 private:
  // What a nested entity's ByBlock properties stand for.
  struct Held {
    // Held values are already resolved, so a chain of ByBlock nestings passes the outermost real
    // value down.
    Rgb color;
    AcDbObjectId linetype;
    double widthMm;
  };
  // A layer's plotting state, read once per layer.
  struct LayerLook {
    bool shown = true;
    bool zero = false;
    int color = 7;
    AcDbObjectId linetype;
    AcDb::LineWeight lineWeight = AcDb::kLnWtByLwDefault;
  };
  // A linetype: ByLayer, ByBlock, or its dashes (none: continuous).
  struct LinetypeLook {
    enum Kind { kOwn, kByLayer, kByBlock } kind = kOwn;
    std::vector<double> dashes;
  };

  // The GiDrawer overrides are const, while drawing updates the caches and the cairo path.
  PagePainter& self() const { return const_cast<PagePainter&>(*this); }

  // Results are cached by handle. unordered_map keeps references valid across later insertions,
  // which resolvedLinetype relies on when it holds one look while fetching another. A layer that
  // cannot be opened gets the defaults: shown, colour 7, no linetype.
  const LayerLook& layerLook(const AcDbObjectId& id) {
    auto it = layers_.find(id.handleValue());
    if (it != layers_.end()) return it->second;
    LayerLook look;
    AcDbLayerTableRecord* layer = nullptr;
    if (acdbOpenObject(layer, id, AcDb::kForRead) == Acad::eOk) {
      look.shown = !layer->isOff() && !layer->isFrozen() && layer->isPlottable();
      look.zero = layer->name() == L"0";
      // A negative colour index on a layer still yields that colour.
      look.color = std::abs(layer->colorIndex());
      look.linetype = layer->linetypeObjectId();
      look.lineWeight = layer->lineWeight();
      layer->close();
    }
    return layers_.emplace(id.handleValue(), look).first->second;
  }
  // A null id, or a record that cannot be opened, counts as ByLayer. Dashes are read for every
  // opened record, but only kOwn looks use them.
  const LinetypeLook& linetypeLook(const AcDbObjectId& id) {
    auto it = linetypes_.find(id.handleValue());
    if (it != linetypes_.end()) return it->second;
    LinetypeLook look;
    AcDbLinetypeTableRecord* rec = nullptr;
    if (!id.isNull() && acdbOpenObject(rec, id, AcDb::kForRead) == Acad::eOk) {
      const std::wstring name = dv::toLower(rec->name());
      if (name == L"bylayer") look.kind = LinetypeLook::kByLayer;
      else if (name == L"byblock") look.kind = LinetypeLook::kByBlock;
      for (int i = 0; i < rec->numDashes(); ++i) look.dashes.push_back(rec->dashLengthAt(i));
      rec->close();
    } else {
      look.kind = LinetypeLook::kByLayer;  // none set: the layer's
    }
    return linetypes_.emplace(id.handleValue(), look).first->second;
  }

  Rgb resolvedColor() {
    const int index = traits_.color;
    // ByBlock at the top level, with no holder, plots black.
    if (index == kColorByBlock) return byBlock_.empty() ? paletteColor(7) : byBlock_.back().color;
    return paletteColor(index == kColorByLayer ? layerLook(layer_).color : index);
  }
  // The linetype record whose dashes apply (null: continuous).
  AcDbObjectId resolvedLinetype() {
    AcDbObjectId id = traits_.linetype;
    const LinetypeLook* look = &linetypeLook(id);
    if (look->kind == LinetypeLook::kByBlock) return byBlock_.empty() ? AcDbObjectId() : byBlock_.back().linetype;
    if (look->kind == LinetypeLook::kByLayer) {
      id = layerLook(layer_).linetype;
      look = &linetypeLook(id);
      if (look->kind != LinetypeLook::kOwn) return AcDbObjectId();
    }
    return id;
  }
  double resolvedWidthMm() {
    AcDb::LineWeight w = traits_.lineWeight;
    // ByBlock with no holder falls back to 0.25 mm.
    if (w == AcDb::kLnWtByBlock) return byBlock_.empty() ? kLineWidthMm : byBlock_.back().widthMm;
    if (w == AcDb::kLnWtByLayer) w = layerLook(layer_).lineWeight;
    // Negative values left after ByLayer is replaced, such as the default, take 0.25 mm.
    if (w < 0) return kLineWidthMm;
    // A lineweight of 35 plots 0.35 mm wide.
    return static_cast<int>(w) / 100.0;  // hundredths of a millimetre
  }

  // The model transforms, then the page.
  cairo_matrix_t toDevice() const {
    // The model transform's x and y rows and translation go first and the page second;
    // cairo_matrix_multiply applies its first operand first.
    cairo_matrix_t m = page_.matrix();
    const AcGeMatrix3d* t = modelTransform();
    if (t == nullptr) return m;
    cairo_matrix_t model;
    cairo_matrix_init(&model, t->entry[0][0], t->entry[1][0], t->entry[0][1], t->entry[1][1], t->entry[0][3],
                      t->entry[1][3]);
    cairo_matrix_t out;
    cairo_matrix_multiply(&out, &model, &m);
    return out;
  }
  // The device matrix of a frame in the entity's space (origin, x and y
  // axes), seen from above.
  cairo_matrix_t frameToDevice(const AcGePoint3d& origin, const AcGeVector3d& ax, const AcGeVector3d& ay) const {
    // The frame is taken to world coordinates, then mapped so that frame point (1,0) lands at
    // origin + ax and (0,1) at origin + ay.
    const AcGePoint3d o = toWorld(origin);
    const AcGeVector3d x = toWorld(ax), y = toWorld(ay);
    cairo_matrix_t frame;
    cairo_matrix_init(&frame, x.x, x.y, y.x, y.y, o.x, o.y);
    const cairo_matrix_t pageM = page_.matrix();
    cairo_matrix_t out;
    cairo_matrix_multiply(&out, &frame, &pageM);
    return out;
  }
  // A point of the entity, with the z the model transform carries into x and y.
  void pathPoint(const cairo_matrix_t& m, const AcGePoint3d& p, bool first) const {
    double x = p.x, y = p.y;
    // The 2D matrix from toDevice drops the z column, so a point with a z that the model transform
    // would carry into x and y goes through the whole transform and then only the page.
    if (modelTransform() != nullptr && p.z != 0.0) {
      const AcGePoint3d w = toWorld(p);
      const cairo_matrix_t pageM = page_.matrix();
      x = w.x;
      y = w.y;
      cairo_matrix_transform_point(&pageM, &x, &y);
    } else {
      cairo_matrix_transform_point(&m, &x, &y);
    }
    if (first) cairo_move_to(cr_, x, y);
    else cairo_line_to(cr_, x, y);
  }
  // An arc of the frame (centre, ax, ay) from ax turning towards ay by
  // sweep; chords where the frame is seen edge-on.
  void arcPath(const AcGePoint3d& centre, const AcGeVector3d& ax, const AcGeVector3d& ay, double sweep) {
    // The unit circle is drawn in frame space, so a tilted or unevenly scaled frame comes out as
    // the right ellipse. cairo stores the path in device space, so restoring the matrix keeps the
    // arc, and the line width set later in stroke is not distorted by the frame.
    const cairo_matrix_t m = frameToDevice(centre, ax, ay);
    if (invertible(m)) {
      cairo_save(cr_);
      cairo_set_matrix(cr_, &m);
      // A new sub-path keeps cairo from joining the arc to the previous current point.
      cairo_new_sub_path(cr_);
      if (sweep >= 0) cairo_arc(cr_, 0, 0, 1, 0, sweep);
      else cairo_arc_negative(cr_, 0, 0, 1, 0, sweep);
      cairo_restore(cr_);
      return;
    }
    // The chord count is the per-turn count scaled by the fraction of a turn, rounded up, with at
    // least 2 chords.
    const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / kGeTwoPi * dv::kArcChordsPerTurn)));
    const cairo_matrix_t dev = toDevice();
    for (int i = 0; i <= n; ++i) {
      const double a = sweep * i / n;
      pathPoint(dev, centre + ax * std::cos(a) + ay * std::sin(a), i == 0);
    }
  }
  // A line through a and b (from a on, for a ray) as far as the window
  // reaches.
  void endlessLine(const AcGePoint3d& a, const AcGePoint3d& b, bool bothWays) {
    const AcGePoint3d p = toWorld(a), q = toWorld(b);
    AcGeVector2d d(q.x - p.x, q.y - p.y);
    if (d.isZeroLength()) return;
    d = d.normal();
    const AcGePoint2d mid((lo_.x + hi_.x) / 2, (lo_.y + hi_.y) / 2);
    // Every window point lies within half the diagonal of its centre, so a length of p's distance
    // to the centre plus the whole diagonal always carries the line beyond the window; the page
    // clip trims the rest. A window 0..100 square with p at (50,50) gives a reach of about 141.4.
    const double reach = (AcGePoint2d(p.x, p.y) - mid).length() + (hi_ - lo_).length();
    const AcGePoint2d from = bothWays ? AcGePoint2d(p.x, p.y) - d * reach : AcGePoint2d(p.x, p.y);
    const AcGePoint2d to = AcGePoint2d(p.x, p.y) + d * reach;
    // The ends are already in world coordinates, so only the page matrix applies.
    const cairo_matrix_t m = page_.matrix();
    double x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
    cairo_matrix_transform_point(&m, &x0, &y0);
    cairo_matrix_transform_point(&m, &x1, &y1);
    cairo_move_to(cr_, x0, y0);
    cairo_line_to(cr_, x1, y1);
    stroke();
  }
  // The scale the model transforms give lengths (dashes) in the plane.
  double modelScale() const {
    if (modelTransform() == nullptr) return 1.0;
    const auto& e = modelTransform()->entry;
    // The square root of the determinant's size: a uniform scale of 2 gives 2.
    return std::sqrt(std::fabs(e[0][0] * e[1][1] - e[0][1] * e[1][0]));
  }
  void applyColor() {
    const Rgb c = resolvedColor();
    cairo_set_source_rgb(cr_, c.r, c.g, c.b);
  }
  void stroke() {
    applyColor();
    // Lines are never thinner than the page's minimum; without lineweights every line is 0.25 mm.
    const double width = std::max(page_.minWidth, (lineweights_ ? resolvedWidthMm() : kLineWidthMm) * page_.unit);
    cairo_set_line_width(cr_, width);
    // The linetype's dashes (positive drawn, negative a gap, 0 a dot) at
    // the drawing's and the entity's linetype scale, as device lengths that
    // start with a drawn one.
    std::vector<double> dashes;
    const AcDbObjectId linetype = resolvedLinetype();
    if (!linetype.isNull()) {
      // Drawing units per dash unit, turned into device units. With both linetype scales 1, no
      // model transform, k 1 and PDF points, a dash of 5 becomes about 14.2 points.
      const double scale = page_.len(db_->ltscale() * traits_.linetypeScale * modelScale());
      double period = 0.0;
      for (double d : linetypeLook(linetype).dashes) {
        const bool on = d >= 0.0;
        // cairo alternates drawn and gap lengths starting with a drawn one, so a zero-length entry
        // is inserted where two of a kind would follow. Dashes (-2, 3) become [0, 2s, 3s], and the
        // odd length then gets a closing 0.
        if ((dashes.size() % 2 == 0) != on) dashes.push_back(0.0);
        dashes.push_back(std::fabs(d) * scale);
        period += std::fabs(d) * scale;
      }
      if (dashes.size() % 2 == 1) dashes.push_back(0.0);
      // A pattern finer than the line shows as a continuous line.
      if (!(period > width)) dashes.clear();
    }
    if (!dashes.empty()) cairo_set_dash(cr_, dashes.data(), static_cast<int>(dashes.size()), 0.0);
    cairo_stroke(cr_);
    // The next stroke must start continuous.
    if (!dashes.empty()) cairo_set_dash(cr_, nullptr, 0, 0.0);
  }
  void fill(bool evenOdd) {
    applyColor();
    // Even-odd is chosen by polyPolygon for several loops, winding otherwise.
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr_);
  }
  // The characters as glyphs of the font, so that a PDF carries them as text.
  void glyphs(const AcGePoint3d& position, const AcGeVector3d& normal, const AcGeVector3d& direction, double height,
              double width, double oblique, const std::wstring& text) {
    // The glyphs keep the characters as text, so a PDF can be searched or copied.
    cairo_font_face_t* face = plotFontFace();
    const double em = dv::font::emSize(height);
    // Texts are skipped when there is no face, no characters, no usable size or axes, or an
    // oblique angle so near a right angle that its tangent grows without bound.
    if (face == nullptr || text.empty() || !(em > 0.0) || direction.isZeroLength() || normal.isZeroLength() ||
        !(std::fabs(oblique) < kGePi / 2 - 0.01))
      return;
    const AcGeVector3d x = direction.normal(), up = normal.normal().crossProduct(x).normal();
    // Glyph space runs down from the baseline; the oblique angle leans the
    // glyphs forward.
    const cairo_matrix_t m = frameToDevice(position, x * width, -(up + x * std::tan(oblique)));
    if (!invertible(m)) return;
    // Each glyph is paired with one character, and the clusters tie it to that character's UTF-8
    // bytes for the PDF's text.
    const std::vector<dv::font::PlacedGlyph> run = dv::font::glyphRun(text, height);
    std::vector<cairo_glyph_t> glyphs(run.size());
    std::vector<cairo_text_cluster_t> clusters(run.size());
    std::string utf8;
    for (std::size_t i = 0; i < run.size(); ++i) {
      glyphs[i] = {run[i].index, run[i].x, 0.0};
      const std::string bytes = dv::toUtf8(std::wstring(1, text[i]));
      utf8 += bytes;
      clusters[i] = {static_cast<int>(bytes.size()), 1};
    }
    applyColor();
    cairo_save(cr_);
    cairo_set_matrix(cr_, &m);
    cairo_set_font_face(cr_, face);
    cairo_set_font_size(cr_, em);
    cairo_font_options_t* options = cairo_font_options_create();
    // Hinting is off so glyph positions keep to the plotted scale at any size.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr_, options);
    cairo_font_options_destroy(options);
    cairo_show_text_glyphs(cr_, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(), static_cast<int>(glyphs.size()),
                           clusters.data(), static_cast<int>(clusters.size()), static_cast<cairo_text_cluster_flags_t>(0));
    cairo_restore(cr_);
  }

  cairo_t* cr_;
  Page page_;
  AcDbDatabase* db_;
  bool lineweights_;
  AcGePoint2d lo_, hi_;
  // The layer ByLayer traits resolve against: the drawn entity's, or for a nested entity on layer
  // 0, its holder's.
  AcDbObjectId layer_;
  // One entry per nesting level of draw.
  std::vector<Held> byBlock_;
  std::unordered_map<Adesk::UInt64, LayerLook> layers_;
  std::unordered_map<Adesk::UInt64, LinetypeLook> linetypes_;
};

// cairo's write callback; the closure is the std::string the bytes build up in.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void drawModelSpace(cairo_t* cr, const Page& page, AcDbDatabase* db, bool lineweights, const AcGePoint2d& clipLo,
                    const AcGePoint2d& clipHi) {
  // The whole page is painted white before the clip is set.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // The upper-left corner is (lo.x, hi.y) because the page matrix flips y; both corners go to
  // device space to form the clip rectangle.
  double x0 = clipLo.x, y0 = clipHi.y, x1 = clipHi.x, y1 = clipLo.y;
  const cairo_matrix_t m = page.matrix();
  cairo_matrix_transform_point(&m, &x0, &y0);
  cairo_matrix_transform_point(&m, &x1, &y1);
  cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  cairo_clip(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  PagePainter painter(cr, page, db, lineweights, clipLo, clipHi);
  // Model space in its draw order.
  std::vector<AcDbObjectId> ids;
  AcDbSortentsTable* order = nullptr;
  // The sort-entities table gives the draw order when there is one; otherwise model space's own
  // entity order is used.
  if (dv::getSortentsTable(db->modelSpaceId(), order, AcDb::kForRead, false) == Acad::eOk) {
    order->getFullDrawOrder(ids);
    order->close();
  } else {
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk) return;
    ids = ms->entityIds();
    ms->close();
  }
  for (const AcDbObjectId& id : ids) {
    AcDbEntity* ent = nullptr;
    // Entities that cannot be opened are passed over and the plot goes on.
    if (acdbOpenObject(ent, id, AcDb::kForRead) != Acad::eOk) continue;
    painter.entity(ent);
    ent->close();
  }
}

// The plot of the layout's settings as the file's bytes; false when cairo
// fails.
bool render(const AcDbPlotSettings* ps, bool pdf, bool lineweights, AcDbDatabase* db, std::string& bytes,
            dv::PlotRecord& record) {
  double paperW = 0, paperH = 0;
  ps->getPlotPaperSize(paperW, paperH);
  const bool turned = ps->plotRotation() == AcDbPlotSettings::k90degrees ||
                      ps->plotRotation() == AcDbPlotSettings::k270degrees;
  // A 90 or 270 degree rotation swaps the page's width and height.
  const double pageW = turned ? paperH : paperW, pageH = turned ? paperW : paperH;
  double x0, y0, x1, y1;
  ps->getPlotWindowArea(x0, y0, x1, y1);
  const double winW = std::fabs(x1 - x0), winH = std::fabs(y1 - y0);
  Page page;
  // The window corners may come in either order; the lower-left is their minimum.
  page.wx0 = std::min(x0, x1);
  page.wy0 = std::min(y0, y1);
  page.heightMm = pageH;
  if (ps->useStandardScale() && ps->stdScaleType() == AcDbPlotSettings::kScaleToFit) {
    // Scale to fit takes the smaller ratio so the whole window fits: a 297 by 210 page and a 100
    // by 50 window give min(2.97, 4.2), 2.97 mm per unit.
    page.k = std::min(winW > 0 ? pageW / winW : 1.0, winH > 0 ? pageH / winH : 1.0);
  } else {
    double num = 1, den = 1;
    ps->getCustomPrintScale(num, den);
    // A custom scale of 1 to 100 gives 0.01; a denominator that is not positive gives 1.
    page.k = den > 0 ? num / den : 1.0;
  }
  if (ps->plotCentered()) {
    // With the example above, ox is (297 - 297) / 2 = 0 and oy is (210 - 148.5) / 2 = 30.75.
    page.ox = (pageW - winW * page.k) / 2.0;
    page.oy = (pageH - winH * page.k) / 2.0;
  } else {
    ps->getPlotOrigin(page.ox, page.oy);
  }
  record.pageWidth = pageW;
  record.pageHeight = pageH;
  record.mmPerUnit = page.k;

  const AcGePoint2d lo(page.wx0, page.wy0), hi(page.wx0 + winW, page.wy0 + winH);
  if (pdf) {
    // PDF pages are measured in points, so the surface is the page size in points.
    page.unit = kPointsPerInch / kMmPerInch;
    page.minWidth = kThinnestLineMm * page.unit;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(appendBytes, &bytes, pageW * page.unit, pageH * page.unit);
    cairo_t* cr = cairo_create(surface);
    drawModelSpace(cr, page, db, lineweights, lo, hi);
    // The page is shown, and the surface finished so every byte reaches the stream, before the
    // status is read.
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
  }
  // An A4 width of 297 mm at 200 dpi is 297 * 7.874, rounded to 2339 pixels; each side is at least
  // one pixel.
  page.unit = dv::plotDpi() / kMmPerInch;
  page.minWidth = 1.0;  // a pixel
  const int w = std::max(1, static_cast<int>(std::lround(pageW * page.unit)));
  const int h = std::max(1, static_cast<int>(std::lround(pageH * page.unit)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(surface);
  drawModelSpace(cr, page, db, lineweights, lo, hi);
  cairo_destroy(cr);
  // The PNG is written only when the drawing left the surface without error.
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                  cairo_surface_write_to_png_stream(surface, appendBytes, &bytes) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

bool isStyleTable(const std::wstring& name) {
  // An empty name or "." means no table and is accepted.
  if (name.empty() || name == L".") return true;
  const std::wstring lower = dv::toLower(name);
  // A name must have something before a .ctb or .stb ending, compared in lower case; ".ctb" alone
  // is refused.
  return lower.size() > 4 && (lower.ends_with(L".ctb") || lower.ends_with(L".stb"));
}

int plot(dv::CommandInput& in) {
  std::wstring yes;
  // The answers come in a fixed order: Yes, Enter for each of the ten settings, an offset or
  // Enter, plot styles, the table's name, lineweights, hidden lines, saving the page setup,
  // writing to a file, and proceeding.
  if (!in.keyword(yes, L"Yes No", L"Yes (a detailed plot configuration)")) return in.status();
  if (yes != L"Yes") return in.fail(in.name() + L": only the detailed plot configuration is offered.");
  static const wchar_t* const kSettings[] = {L"the layout",      L"the output device", L"the paper size",
                                             L"the paper units", L"the orientation",   L"upside down",
                                             L"the plot area",   L"the lower left corner",
                                             L"the upper right corner", L"the plot scale"};
  // Each of these settings takes only Enter, keeping the layout's own value.
  for (const wchar_t* what : kSettings)
    if (!in.enter(std::wstring(L"Enter for ") + what)) return in.status();
  bool offsetGiven = false;
  AcGePoint3d offset;
  if (in.nextIsEnter()) {
    in.enter();
  } else if (in.point(offset, L"the plot offset (x,y) or Enter")) {
    offsetGiven = true;
  } else {
    return in.status();
  }
  std::wstring answer, table;
  if (!in.keyword(answer, L"Yes No", L"plot with plot styles (Yes/No)")) return in.status();
  if (!in.text(table, L"the plot style table")) return in.status();
  if (!isStyleTable(table)) return in.fail(in.name() + L": no plot style table \"" + table + L"\".");
  if (!in.keyword(answer, L"Yes No", L"plot with lineweights (Yes/No)")) return in.status();
  const bool lineweights = answer == L"Yes";
  if (!in.keyword(answer, L"Yes No", L"remove hidden lines (Yes/No)")) return in.status();
  if (!in.keyword(answer, L"Yes No", L"save changes to the page setup (Yes/No)")) return in.status();
  if (!in.keyword(answer, L"Yes No", L"write the plot to a file (Yes)")) return in.status();
  if (answer != L"Yes") return in.fail(in.name() + L": plots are written to files only.");
  if (!in.keyword(answer, L"Yes No", L"proceed with the plot (Yes/No)")) return in.status();
  // Answering No at the last prompt ends the command without plotting and without an error.
  if (answer != L"Yes") return RTNORM;

  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbDictionary* layouts = nullptr;
  if (db == nullptr || acdbGetLayoutDictionary(db, layouts, AcDb::kForRead) != Acad::eOk)
    return in.fail(in.name() + L": the drawing has no layout to plot.");
  const std::wstring layoutName = acapLayoutManager()->findActiveLayout(true);
  AcDbObjectId layoutId;
  // A name the dictionary lacks leaves layoutId null, so the open below fails and reports the
  // layout.
  layouts->getAt(layoutName.c_str(), layoutId);
  layouts->close();
  AcDbLayout* layout = nullptr;
  if (acdbOpenObject(layout, layoutId, AcDb::kForRead) != Acad::eOk)
    return in.fail(in.name() + L": no layout \"" + layoutName + L"\".");
  const ACHAR* device = nullptr;
  layout->getPlotCfgName(device);
  const std::wstring deviceName = device ? device : L"";
  double paperW = 0, paperH = 0;
  layout->getPlotPaperSize(paperW, paperH);
  const dv::PlotDriver driver = dv::plotDriverOf(deviceName);
  // A device with no plot driver, or a paper size that is not positive, fails the command.
  if (driver == dv::PlotDriver::kNone || !(paperW > 0) || !(paperH > 0)) {
    layout->close();
    return in.fail(in.name() + L": the device \"" + deviceName + L"\" cannot plot.");
  }
  const bool pdf = driver == dv::PlotDriver::kPdf;
  std::string bytes;
  dv::PlotRecord record;
  record.device = deviceName;
  bool ok = false;
  if (offsetGiven) {
    // The offset answer stands for this plot only: it goes into a copy.
    std::unique_ptr<AcDbLayout> copy(static_cast<AcDbLayout*>(layout->clone()));
    layout->close();
    // Centring is turned off so that render uses the given origin.
    acdbPlotSettingsValidator()->setPlotCentered(copy.get(), false);
    acdbPlotSettingsValidator()->setPlotOrigin(copy.get(), offset.x, offset.y);
    ok = render(copy.get(), pdf, lineweights, db, bytes, record);
  } else {
    ok = render(layout, pdf, lineweights, db, bytes, record);
    layout->close();
  }
  if (!ok) return in.fail(in.name() + L": the plot could not be drawn.");

  std::wstring title = acDocManager->curDocument() ? acDocManager->curDocument()->docTitle() : L"Drawing1.dwg";
  const std::size_t dot = title.find_last_of(L'.');
  // The extension is cut only when the dot is not the first character: "House.dwg" with layout
  // Model becomes "House-Model.pdf".
  if (dot != std::wstring::npos && dot > 0) title.resize(dot);
  const std::wstring path = dv::currentDrawingPrefix() + title + L"-" + layoutName + (pdf ? L".pdf" : L".png");
  const std::optional<std::string> machinePath = dv::mapPath(path);
  dv::FileError error;
  // Both a path that cannot be mapped and a failed write fail the command, with the write's own
  // message when it gives one.
  if (!machinePath || !dv::replaceFile(*machinePath, bytes, error))
    return in.fail(in.name() + L": cannot write " + path + (error.text.empty() ? L"" : L": " + dv::fromUtf8(error.text)));
  record.path = path;
  {
    PlotState& s = plotState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A plot is recorded only after its file has been written.
    s.log.push_back(record);
  }
  dv::transcriptWrite(L"\nPlot written to " + path);
  return RTNORM;
}

const dv::CommandRegistration kPlot(L"PLOT", plot);

}  // namespace

// Whatever the argument, the active layout is Model.
const ACHAR* AcApLayoutManager::findActiveLayout(bool) { return kModel; }

AcApLayoutManager* acapLayoutManager() {
  static AcApLayoutManager manager;
  return &manager;
}

namespace dv {

const std::vector<PlotRecord>& plotLog() { return plotState().log; }
void clearPlotLog() {
  std::lock_guard<std::mutex> lock(plotState().mutex);
  plotState().log.clear();
}
// A non-positive dpi, or one that is not a number, falls back to 200.
void setPlotDpi(double dpi) { plotState().dpi = dpi > 0 ? dpi : kDefaultDpi; }
double plotDpi() { return plotState().dpi; }

}  // namespace dv
