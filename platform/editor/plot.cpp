#include "editor/plot.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <cwctype>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "base/session.h"
#include "base/strutil.h"
#include "db/dbblkref.h"
#include "db/dbents.h"
#include "db/dbgeomtext.h"
#include "db/dblayout.h"
#include "db/dbpl.h"
#include "db/dbsymtb.h"
#include "db/dbtext.h"
#include "editor/command.h"
#include "editor/docman.h"
#include "ge/gefont.h"
#include "win/safefile.h"
#include "win/winpath.h"

namespace {

constexpr const wchar_t* kModel = L"Model";
constexpr const wchar_t* kPdfDevice = L"Dorvane PDF";
constexpr const wchar_t* kPngDevice = L"Dorvane PNG";
constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72.0;
constexpr double kDefaultDpi = 200.0;
constexpr double kLineWidthMm = 0.25;
// Block references are drawn through their entities down to this depth.
constexpr int kMaxBlockDepth = 16;

struct PlotState {
  std::mutex mutex;
  std::vector<dv::PlotRecord> log;
  double dpi = kDefaultDpi;
};
PlotState& plotState() {
  static PlotState s;
  return s;
}

// ---- colours ----

struct Rgb {
  double r, g, b;
};

// The colour of an index of the 256-colour palette on a white page: 1-6 the
// pure colours, 7 (and 0, ByBlock) black, 8 and 9 greys, 10-249 hues in
// steps of 15 degrees with five shades each in full and half saturation,
// 250-255 greys.
Rgb paletteColor(int index) {
  static const Rgb basic[] = {{0, 0, 0},       {1, 0, 0}, {1, 1, 0}, {0, 1, 0},       {0, 1, 1},
                              {0, 0, 1},       {1, 0, 1}, {0, 0, 0}, {0.5, 0.5, 0.5}, {0.75, 0.75, 0.75}};
  if (index >= 0 && index <= 9) return basic[index];
  if (index >= 250 && index <= 255) {
    const double grey = 0.2 + 0.16 * (index - 250);
    return {grey, grey, grey};
  }
  if (index < 10 || index > 249) return basic[0];
  const double hue = (index / 10 - 1) * 15.0;
  static const double value[] = {1.0, 1.0, 0.8, 0.8, 0.6, 0.6, 0.5, 0.5, 0.3, 0.3};
  const double v = value[index % 10];
  const double s = index % 2 == 0 ? 1.0 : 0.5;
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
  double wx0 = 0, wy0 = 0;  // the window's lower-left
  double k = 1;             // millimetres per drawing unit
  double ox = 0, oy = 0;    // where the window's lower-left lands, mm
  double heightMm = 0;
  double unit = 1;          // device units per millimetre
  double x(double wx) const { return (ox + (wx - wx0) * k) * unit; }
  double y(double wy) const { return (heightMm - (oy + (wy - wy0) * k)) * unit; }
  double len(double d) const { return d * k * unit; }
};

class Renderer {
 public:
  Renderer(cairo_t* cr, const Page& page) : cr_(cr), page_(page) {}

  void entity(const AcDbEntity* ent, int depth, const Rgb* byBlock) {
    if (!visible(ent)) return;
    const Rgb color = colorOf(ent, byBlock);
    cairo_set_source_rgb(cr_, color.r, color.g, color.b);
    if (const auto* line = AcDbLine::cast(ent)) {
      const AcGePoint3d a = line->startPoint(), b = line->endPoint();
      cairo_move_to(cr_, page_.x(a.x), page_.y(a.y));
      cairo_line_to(cr_, page_.x(b.x), page_.y(b.y));
      stroke();
    } else if (const auto* arc = AcDbArc::cast(ent)) {
      arcPath(arc->center(), arc->radius(), arc->startAngle(), arc->endAngle());
      stroke();
    } else if (const auto* circle = AcDbCircle::cast(ent)) {
      cairo_new_sub_path(cr_);
      arcPath(circle->center(), circle->radius(), 0.0, 2 * M_PI);
      cairo_close_path(cr_);
      stroke();
    } else if (const auto* pl = AcDbPolyline::cast(ent)) {
      polyline(pl);
    } else if (const auto* text = AcDbText::cast(ent)) {
      textIn(text->textStringConst(), dv::geo::textBox(text));
    } else if (AcDbMText::cast(ent) != nullptr || (AcDbBlockReference::cast(ent) != nullptr && depth < kMaxBlockDepth)) {
      AcDbVoidPtrArray pieces;
      if (ent->explode(pieces) != Acad::eOk) return;
      const bool isInsert = AcDbBlockReference::cast(ent) != nullptr;
      for (int i = 0; i < pieces.length(); ++i) {
        std::unique_ptr<AcDbEntity> piece(static_cast<AcDbEntity*>(pieces[i]));
        entity(piece.get(), depth + 1, isInsert ? &color : byBlock);
      }
    }
  }

 private:
  // A layer's plotting state, read once per layer.
  struct LayerLook {
    bool shown = true;
    int color = 7;
  };
  const LayerLook& layerOf(const AcDbEntity* ent) {
    const AcDbObjectId id = ent->layerId();
    auto it = layers_.find(id.handleValue());
    if (it != layers_.end()) return it->second;
    LayerLook look;
    AcDbLayerTableRecord* layer = nullptr;
    if (acdbOpenObject(layer, id, AcDb::kForRead) == Acad::eOk) {
      look.shown = !layer->isOff() && !layer->isFrozen() && layer->isPlottable();
      look.color = std::abs(layer->colorIndex());
      layer->close();
    }
    return layers_.emplace(id.handleValue(), look).first->second;
  }
  bool visible(const AcDbEntity* ent) { return layerOf(ent).shown; }
  Rgb colorOf(const AcDbEntity* ent, const Rgb* byBlock) {
    const int index = ent->colorIndex();
    if (index == 0) return byBlock ? *byBlock : paletteColor(7);
    return paletteColor(index == 256 ? layerOf(ent).color : index);
  }
  void stroke() {
    cairo_set_line_width(cr_, kLineWidthMm * page_.unit);
    cairo_stroke(cr_);
  }
  // A counter-clockwise arc (angles in the drawing's sense).
  void arcPath(const AcGePoint3d& c, double r, double start, double end) {
    // The page's y runs down: counter-clockwise in the drawing is cairo's
    // negative direction.
    cairo_arc_negative(cr_, page_.x(c.x), page_.y(c.y), page_.len(r), -start, -end);
  }
  // A segment from a to b with the bulge, as part of the current path.
  void segmentPath(const AcGePoint2d& a, const AcGePoint2d& b, double bulge) {
    if (std::fabs(bulge) < 1e-12 || a.isEqualTo(b)) {
      cairo_line_to(cr_, page_.x(b.x), page_.y(b.y));
      return;
    }
    const double sweep = 4.0 * std::atan(bulge);
    const double chord = (b - a).length();
    const double r = chord / (2.0 * std::sin(std::fabs(sweep) / 2.0));
    const AcGeVector2d dir = (b - a).normal();
    const AcGeVector2d left(-dir.y, dir.x);
    const double h = r * std::cos(sweep / 2.0);  // centre distance from the chord's middle
    const AcGePoint2d mid = a + (b - a) * 0.5;
    const AcGePoint2d c = mid + left * (bulge > 0 ? h : -h);
    const double sa = (a - c).angle(), ea = (b - c).angle();
    if (bulge > 0) {
      double e = ea;
      while (e < sa) e += 2 * M_PI;
      cairo_arc_negative(cr_, page_.x(c.x), page_.y(c.y), page_.len(r), -sa, -e);
    } else {
      double e = ea;
      while (e > sa) e -= 2 * M_PI;
      cairo_arc(cr_, page_.x(c.x), page_.y(c.y), page_.len(r), -sa, -e);
    }
  }
  void polyline(const AcDbPolyline* pl) {
    const unsigned n = pl->numVerts();
    if (n == 0) return;
    const unsigned segments = pl->isClosed() ? n : n - 1;
    bool wide = false;
    for (unsigned i = 0; i < segments && !wide; ++i) {
      double s = 0, e = 0;
      pl->getWidthsAt(i, s, e);
      wide = s > 0 || e > 0;
    }
    if (!wide) {
      AcGePoint2d p;
      pl->getPointAt(0, p);
      cairo_move_to(cr_, page_.x(p.x), page_.y(p.y));
      for (unsigned i = 0; i < segments; ++i) {
        AcGePoint2d a, b;
        double bulge = 0;
        pl->getPointAt(i, a);
        pl->getPointAt((i + 1) % n, b);
        pl->getBulgeAt(i, bulge);
        segmentPath(a, b, bulge);
      }
      if (pl->isClosed()) cairo_close_path(cr_);
      stroke();
      return;
    }
    // Wide segments: each one stroked at its mean width with butt ends.
    for (unsigned i = 0; i < segments; ++i) {
      AcGePoint2d a, b;
      double bulge = 0, s = 0, e = 0;
      pl->getPointAt(i, a);
      pl->getPointAt((i + 1) % n, b);
      pl->getBulgeAt(i, bulge);
      pl->getWidthsAt(i, s, e);
      cairo_move_to(cr_, page_.x(a.x), page_.y(a.y));
      segmentPath(a, b, bulge);
      const double width = std::max(page_.len((s + e) / 2.0), kLineWidthMm * page_.unit);
      cairo_set_line_width(cr_, width);
      cairo_stroke(cr_);
    }
  }
  // The text's glyphs filling its box: the font's advance stretched to the
  // box's width, capitals as tall as the box.
  void textIn(const std::wstring& raw, const dv::geo::TextBox& box) {
    const std::wstring text = shownText(raw);
    const double height = (box.corner[3] - box.corner[0]).length();
    const double width = (box.corner[1] - box.corner[0]).length();
    if (text.empty() || height <= 0) return;
    const double advance = dv::font::advance(text, height);
    if (advance <= 0) return;
    const AcGeVector3d ux = (box.corner[1] - box.corner[0]) / advance * (width > 0 ? 1.0 : 0.0);
    const AcGeVector3d uy = (box.corner[3] - box.corner[0]) / height;
    for (const std::vector<AcGePoint2d>& loop : dv::font::outlines(text, height)) {
      for (std::size_t i = 0; i < loop.size(); ++i) {
        const AcGePoint3d p = box.corner[0] + ux * loop[i].x + uy * loop[i].y;
        if (i == 0) cairo_move_to(cr_, page_.x(p.x), page_.y(p.y));
        else cairo_line_to(cr_, page_.x(p.x), page_.y(p.y));
      }
      cairo_close_path(cr_);
    }
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr_);
  }
  // The characters a text shows: the control codes read out.
  static std::wstring shownText(const std::wstring& raw) {
    std::wstring out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw.compare(i, 2, L"%%") != 0 || i + 2 >= raw.size()) {
        out += raw[i];
        continue;
      }
      const wchar_t c = static_cast<wchar_t>(std::towlower(raw[i + 2]));
      if (c == L'd') out += L'\u00B0';
      else if (c == L'c') out += L'\u2300';
      else if (c == L'p') out += L'\u00B1';
      else if (c == L'%') out += L'%';
      else if (std::iswdigit(c) && i + 4 < raw.size()) {
        out += static_cast<wchar_t>(std::stoi(raw.substr(i + 2, 3)));
        i += 2;
      } else if (c != L'u' && c != L'o' && c != L'k') {
        out += L"%%";
        out += raw[i + 2];
      }
      i += 2;
    }
    return out;
  }

  cairo_t* cr_;
  Page page_;
  std::unordered_map<Adesk::UInt64, LayerLook> layers_;
};

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void drawModelSpace(cairo_t* cr, const Page& page, AcDbDatabase* db, const AcGePoint2d& clipLo,
                    const AcGePoint2d& clipHi) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_rectangle(cr, page.x(clipLo.x), page.y(clipHi.y), page.len(clipHi.x - clipLo.x), page.len(clipHi.y - clipLo.y));
  cairo_clip(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  Renderer renderer(cr, page);
  AcDbBlockTableRecord* ms = nullptr;
  if (acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk) return;
  const std::vector<AcDbObjectId> ids = ms->entityIds();
  ms->close();
  for (const AcDbObjectId& id : ids) {
    AcDbEntity* ent = nullptr;
    if (acdbOpenObject(ent, id, AcDb::kForRead) != Acad::eOk) continue;
    renderer.entity(ent, 0, nullptr);
    ent->close();
  }
}

// The plot of the layout's settings as the file's bytes; false when cairo
// fails.
bool render(const AcDbPlotSettings* ps, bool pdf, AcDbDatabase* db, std::string& bytes, dv::PlotRecord& record) {
  double paperW = 0, paperH = 0;
  ps->getPlotPaperSize(paperW, paperH);
  const bool turned = ps->plotRotation() == AcDbPlotSettings::k90degrees ||
                      ps->plotRotation() == AcDbPlotSettings::k270degrees;
  const double pageW = turned ? paperH : paperW, pageH = turned ? paperW : paperH;
  double x0, y0, x1, y1;
  ps->getPlotWindowArea(x0, y0, x1, y1);
  const double winW = std::fabs(x1 - x0), winH = std::fabs(y1 - y0);
  Page page;
  page.wx0 = std::min(x0, x1);
  page.wy0 = std::min(y0, y1);
  page.heightMm = pageH;
  if (ps->useStandardScale() && ps->stdScaleType() == AcDbPlotSettings::kScaleToFit) {
    page.k = std::min(winW > 0 ? pageW / winW : 1.0, winH > 0 ? pageH / winH : 1.0);
  } else {
    double num = 1, den = 1;
    ps->getCustomPrintScale(num, den);
    page.k = den > 0 ? num / den : 1.0;
  }
  if (ps->plotCentered()) {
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
    page.unit = kPointsPerInch / kMmPerInch;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(appendBytes, &bytes, pageW * page.unit, pageH * page.unit);
    cairo_t* cr = cairo_create(surface);
    drawModelSpace(cr, page, db, lo, hi);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
  }
  page.unit = dv::plotDpi() / kMmPerInch;
  const int w = std::max(1, static_cast<int>(std::lround(pageW * page.unit)));
  const int h = std::max(1, static_cast<int>(std::lround(pageH * page.unit)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(surface);
  drawModelSpace(cr, page, db, lo, hi);
  cairo_destroy(cr);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                  cairo_surface_write_to_png_stream(surface, appendBytes, &bytes) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

bool isStyleTable(const std::wstring& name) {
  if (name.empty() || name == L".") return true;
  const std::wstring lower = dv::toLower(name);
  return lower.size() > 4 && (lower.ends_with(L".ctb") || lower.ends_with(L".stb"));
}

int plot(dv::CommandInput& in) {
  std::wstring yes;
  if (!in.keyword(yes, L"Yes No", L"Yes (a detailed plot configuration)")) return in.status();
  if (yes != L"Yes") return in.fail(in.name() + L": only the detailed plot configuration is offered.");
  static const wchar_t* const kSettings[] = {L"the layout",      L"the output device", L"the paper size",
                                             L"the paper units", L"the orientation",   L"upside down",
                                             L"the plot area",   L"the lower left corner",
                                             L"the upper right corner", L"the plot scale"};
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
  if (!in.keyword(answer, L"Yes No", L"remove hidden lines (Yes/No)")) return in.status();
  if (!in.keyword(answer, L"Yes No", L"save changes to the page setup (Yes/No)")) return in.status();
  if (!in.keyword(answer, L"Yes No", L"write the plot to a file (Yes)")) return in.status();
  if (answer != L"Yes") return in.fail(in.name() + L": plots are written to files only.");
  if (!in.keyword(answer, L"Yes No", L"proceed with the plot (Yes/No)")) return in.status();
  if (answer != L"Yes") return RTNORM;

  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbDictionary* layouts = nullptr;
  if (db == nullptr || acdbGetLayoutDictionary(db, layouts, AcDb::kForRead) != Acad::eOk)
    return in.fail(in.name() + L": the drawing has no layout to plot.");
  const std::wstring layoutName = acapLayoutManager()->findActiveLayout(true);
  AcDbObjectId layoutId;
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
  if ((deviceName != kPdfDevice && deviceName != kPngDevice) || !(paperW > 0) || !(paperH > 0)) {
    layout->close();
    return in.fail(in.name() + L": the device \"" + deviceName + L"\" cannot plot.");
  }
  const bool pdf = deviceName == kPdfDevice;
  std::string bytes;
  dv::PlotRecord record;
  record.device = deviceName;
  bool ok = false;
  if (offsetGiven) {
    // The offset answer stands for this plot only: it goes into a copy.
    std::unique_ptr<AcDbLayout> copy(static_cast<AcDbLayout*>(layout->clone()));
    layout->close();
    acdbPlotSettingsValidator()->setPlotCentered(copy.get(), false);
    acdbPlotSettingsValidator()->setPlotOrigin(copy.get(), offset.x, offset.y);
    ok = render(copy.get(), pdf, db, bytes, record);
  } else {
    ok = render(layout, pdf, db, bytes, record);
    layout->close();
  }
  if (!ok) return in.fail(in.name() + L": the plot could not be drawn.");

  std::wstring title = acDocManager->curDocument() ? acDocManager->curDocument()->docTitle() : L"Drawing1.dwg";
  const std::size_t dot = title.find_last_of(L'.');
  if (dot != std::wstring::npos && dot > 0) title.resize(dot);
  const std::wstring path = dv::currentDrawingPrefix() + title + L"-" + layoutName + (pdf ? L".pdf" : L".png");
  const std::optional<std::string> machinePath = dv::mapPath(path);
  dv::FileError error;
  if (!machinePath || !dv::replaceFile(*machinePath, bytes, error))
    return in.fail(in.name() + L": cannot write " + path + (error.text.empty() ? L"" : L": " + dv::fromUtf8(error.text)));
  record.path = path;
  {
    PlotState& s = plotState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log.push_back(record);
  }
  dv::transcriptWrite(L"\nPlot written to " + path);
  return RTNORM;
}

const dv::CommandRegistration kPlot(L"PLOT", plot);

}  // namespace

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
void setPlotDpi(double dpi) { plotState().dpi = dpi > 0 ? dpi : kDefaultDpi; }
double plotDpi() { return plotState().dpi; }

}  // namespace dv
