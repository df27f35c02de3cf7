// Milling drawings of a contour: the band a cutter of diameter w sweeps
// outside, inside or along a polyline (qev_mcpline), and the relief circles
// at the corners and convex arcs a cutter cannot reach (qev_draw_mill).
// Both read the source polyline only.

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <optional>

#include "ads/ads.h"
#include "entry/lispargs.h"
#include "commonrules.h"
#include "db/acdb.h"
#include "dbxdata.h"
#include "geomutil.h"
#include "millpath.h"
#include "workers.h"

namespace cutshape {

namespace {

// Cap angles closer than this to 0 (or to a whole turn) count as 0.
constexpr double kCapAngleTol = 0.0001;
// An arc whose radius falls short of half the cutter by more than this is
// filled as a sector.
constexpr double kSectorRadiusTol = 0.0001;
// Directions of two segments closer than this meet smoothly (no caps).
constexpr double kSmoothJointTol = 0.001;
// The interior-angle sum of a counter-clockwise polygon within this.
constexpr double kAngleSumTol = 0.1;
// A corner within this of straight is no corner.
constexpr double kStraightCornerTol = 0.001;

double Normalize(double a) {
  while (a > kTwoPi - kCapAngleTol) a -= kTwoPi;
  while (a < -kCapAngleTol) a += kTwoPi;
  if (std::fabs(a) <= kCapAngleTol) a = 0.0;
  return a;
}

double SegAngle(const AcGePoint2d& a, const AcGePoint2d& b) {
  return Forms::GetSegAngle(a.x, a.y, 0.0, b.x, b.y, 0.0);
}

AcGePoint2d Polar(const AcGePoint2d& p, double a, double d) { return GetPolarPoint2d(p, a, d); }

}  // namespace

std::optional<SegChord> SegChordOf(const AcDbPolyline* pl, int i, bool asClosed) {
  const int n = static_cast<int>(pl->numVerts());
  if (i < 0 || i >= n) return std::nullopt;
  const int j = i + 1 < n ? i + 1 : 0;
  if (j == 0 && !asClosed && !pl->isClosed()) return std::nullopt;
  AcGePoint2d a, b;
  pl->getPointAt(i, a);
  pl->getPointAt(j, b);
  if (a.isEqualTo(b)) return std::nullopt;  // coincident vertices: neither a line nor an arc
  return SegChord{a, b};
}

double LineDirAngle(const SegChord& c) {
  const AcGeVector2d dir = (c.end - c.start).normal();
  double a = std::acos(std::clamp(dir.x, -1.0, 1.0));
  if (c.end.y < c.start.y) a = kTwoPi - a;
  return a;
}

bool InteriorAnglesCounterClockwise(const AcDbPolyline* pl, bool asClosed) {
  const int n = static_cast<int>(pl->numVerts());
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const auto c1 = SegChordOf(pl, i, asClosed);
    const auto c2 = SegChordOf(pl, (i + 1) % n, asClosed);
    if (!c1 || !c2) continue;
    double back = LineDirAngle(*c1) + kPi;
    if (back > kTwoPi) back -= kTwoPi;
    double f = back - LineDirAngle(*c2);
    while (f > kTwoPi) f -= kTwoPi;
    if (f < 0) f += kTwoPi;
    sum += f;
  }
  return std::fabs((n - 2) * kPi - sum) < kAngleSumTol;
}

// ---------------------------------------------------------------- qev_mcpline

namespace {

struct stMillPathParam {
  ads_name m_ename = {0, 0};
  double m_dWidth = 0.0;
  int m_nColorIndex = 0;
  CString m_strMode;
  CString m_strLayer;
};

enum class BandSegKind { kNone, kLine, kArc };

BandSegKind BandSegKindOf(const AcDbPolyline* pl, int i) {
  switch (pl->segType(i)) {
    case AcDbPolyline::kLine: return BandSegKind::kLine;
    case AcDbPolyline::kArc: return BandSegKind::kArc;
    default: return BandSegKind::kNone;
  }
}

// The band polyline under construction.
class Band {
 public:
  explicit Band(double w) : m_w(w) {}
  AcDbPolyline* pl() { return m_pl; }
  AcDbPolyline* release() {
    AcDbPolyline* p = m_pl;
    m_pl = nullptr;
    return p;
  }
  ~Band() { delete m_pl; }

  void add(const AcGePoint2d& p, double bulge = 0.0, double sw = -1.0, double ew = -1.0) {
    m_pl->addVertexAt(m_pl->numVerts(), p, bulge, sw, ew);
  }
  // A half ring of radius w/4 and width w/2 about p, on the side a of it.
  void halfDisc(const AcGePoint2d& p, double a) {
    add(p);
    add(Polar(p, a, m_w / 4), 1.0, m_w / 2, m_w / 2);
    add(Polar(p, a, -m_w / 4));
  }
  void lineStartCap(const AcGeLineSeg2d& seg) {
    halfDisc(seg.startPoint(), Normalize(SegAngle(seg.startPoint(), seg.endPoint()) + kHalfPi));
  }
  void arcStartCap(const AcGeCircArc2d& arc) {
    const AcGePoint2d p = arc.startPoint();
    halfDisc(p, Normalize(SegAngle(arc.center(), p) + (arc.isClockWise() ? 0.0 : kPi)));
  }
  void lineEndCap(const AcGeLineSeg2d& seg) {
    const AcGePoint2d p = seg.endPoint();
    halfDisc(p, Normalize(SegAngle(p, seg.startPoint()) + kHalfPi));
    add(p);
  }
  void arcEndCap(const AcGeCircArc2d& arc) {
    const AcGePoint2d p = arc.endPoint();
    halfDisc(p, Normalize(SegAngle(arc.center(), p) + (arc.isClockWise() ? kPi : 0.0)));
    add(p);
  }
  // The end cap of segment i of the source by its kind.
  void endCap(const AcDbPolyline* src, int i, BandSegKind kind) {
    if (kind == BandSegKind::kLine) {
      AcGeLineSeg2d seg;
      src->getLineSegAt(i, seg);
      lineEndCap(seg);
    } else if (kind == BandSegKind::kArc) {
      AcGeCircArc2d arc;
      src->getArcSegAt(i, arc);
      arcEndCap(arc);
    }
  }

 private:
  double m_w;
  AcDbPolyline* m_pl = new AcDbPolyline();
};

void FinishAndAppend(AcDbPolyline* pl, const stMillPathParam& param) {
  pl->setLayer(param.m_strLayer.GetString(), true, false);  // a layer that cannot be set is passed over
  pl->setColorIndex(static_cast<Adesk::UInt16>(param.m_nColorIndex));
  if (AppendToModelSpace(pl).isNull()) delete pl;
}

// The band along the polyline itself: caps at free ends, at corners and at
// both ends of an arc tighter than the cutter, which is filled as a sector.
void BuildMillCenterLine(AcDbObjectId id, const stMillPathParam& param) {
  dv::Opened<AcDbPolyline> src(id, AcDb::kForRead);
  if (!src) return;
  const int n = static_cast<int>(src->numVerts());
  if (n < 2) {
    src.close();
    return;
  }
  const double w = param.m_dWidth;
  Band band(w);
  auto vertex = [&](int i) {
    AcGePoint2d p;
    src->getPointAt(i, p);
    return p;
  };
  auto bulge = [&](int i) {
    double b = 0.0;
    src->getBulgeAt(i, b);
    return b;
  };

  BandSegKind prevKind = BandSegKindOf(src, 0);
  double prevExit = -1.0;
  if (prevKind == BandSegKind::kLine) {
    AcGeLineSeg2d seg;
    src->getLineSegAt(0, seg);
    prevExit = SegAngle(seg.startPoint(), seg.endPoint());
    band.halfDisc(seg.startPoint(), Normalize(prevExit + kHalfPi));
  } else if (prevKind == BandSegKind::kArc) {
    AcGeCircArc2d arc;
    src->getArcSegAt(0, arc);
    const double t = SegAngle(arc.center(), arc.startPoint()) + (arc.isClockWise() ? -kHalfPi : kHalfPi);
    prevExit = GetArcEndTangent(arc, false);
    band.halfDisc(arc.startPoint(), Normalize(t + kHalfPi));
  }
  band.add(vertex(0), bulge(0), w, w);

  const bool closed = src->isClosed();
  const int last = closed ? n - 1 : n - 2;
  for (int i = 1; i <= last; ++i) {
    const BandSegKind kind = BandSegKindOf(src, i);
    double entry = 0.0, exit = 0.0;
    AcGeLineSeg2d line;
    AcGeCircArc2d arc;
    if (kind == BandSegKind::kLine) {
      src->getLineSegAt(i, line);
      entry = exit = SegAngle(line.startPoint(), line.endPoint());
    } else if (kind == BandSegKind::kArc) {
      src->getArcSegAt(i, arc);
      entry = GetArcEndTangent(arc, true);
      exit = GetArcEndTangent(arc, false);
      const double r = arc.radius();
      if (r - w / 2 < -kSectorRadiusTol) {
        const double reach = r + w / 2;
        band.arcStartCap(arc);
        band.add(arc.startPoint());
        band.add(Polar(arc.center(), SegAngle(arc.center(), arc.startPoint()), reach / 2), bulge(i), reach, reach);
        band.add(Polar(arc.center(), SegAngle(arc.center(), arc.endPoint()), reach / 2));
        band.arcEndCap(arc);
        prevKind = kind;
        prevExit = exit;
        continue;
      }
    } else {
      band.add(vertex(i), bulge(i), w, w);
      continue;
    }
    if (std::fabs(prevExit - entry) >= kSmoothJointTol) {
      if (kind == BandSegKind::kLine && prevKind != BandSegKind::kArc) {
        band.lineStartCap(line);
      } else {
        band.endCap(src, i - 1, prevKind);
        if (kind == BandSegKind::kLine) band.lineStartCap(line);
        else band.arcStartCap(arc);
      }
    }
    band.add(vertex(i), bulge(i), w, w);
    prevKind = kind;
    prevExit = exit;
  }
  if (!closed) {
    band.add(vertex(n - 1));
    band.endCap(src, n - 2, BandSegKindOf(src, n - 2));
  }
  src.close();
  band.pl()->setClosed(closed);
  FinishAndAppend(band.release(), param);
}

}  // namespace

void DrawMillPathBand(const resbuf* args) {
  stMillPathParam param;
  dv::entry::ArgCursor a(args);
  if (!a.entity(param.m_ename)) {
    acutPrintf(L"\nParam(ads_name) error!");
    return;
  }
  if (!a.number(param.m_dWidth, dv::entry::TextNumber::real) ||
      !a.integer(param.m_nColorIndex, dv::entry::IntForm::any) || !a.text(param.m_strMode) ||
      !a.text(param.m_strLayer))
    return (void)acutPrintf(L"\nParam error!");

  if (param.m_dWidth == 0.0) return;
  AcDbObjectId id;
  if (acdbGetObjectId(id, param.m_ename) != Acad::eOk) return;
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return;
  if (param.m_strMode == L"M") {
    pl.close();
    BuildMillCenterLine(id, param);
    return;
  }
  // The band lies outside ("O") or inside ("I") whichever way the contour
  // runs, an open one judged as if closed; an offset of positive distance
  // goes right of travel, so outward on a counter-clockwise contour.
  const double h = param.m_dWidth / 2;
  double d = h;
  const bool ccw = InteriorAnglesCounterClockwise(pl, true);
  if (param.m_strMode == L"O") d = ccw ? h : -h;
  else if (param.m_strMode == L"I") d = ccw ? -h : h;
  AcDbVoidPtrArray curves;
  const Acad::ErrorStatus es = pl->getOffsetCurves(d, curves);
  pl.close();
  if (es != Acad::eOk) {
    for (void* c : curves) delete static_cast<AcDbEntity*>(c);
    return;
  }
  for (void* c : curves) {
    auto* ent = static_cast<AcDbEntity*>(c);
    AcDbPolyline* band = AcDbPolyline::cast(ent);
    if (band == nullptr) {
      delete ent;
      continue;
    }
    for (unsigned i = 0; i < band->numVerts(); ++i) band->setWidthsAt(i, param.m_dWidth, param.m_dWidth);
    FinishAndAppend(band, param);
  }
}

// -------------------------------------------------------------- qev_draw_mill

namespace {

// Appends a new entity to model space quietly; the id, or null (the caller
// still owns the entity).
AcDbObjectId AddEntityToModelSpace(AcDbEntity* ent) {
  AcDbObjectId id;
  AcDbBlockTable* table = nullptr;
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  if (db == nullptr || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return id;
  AcDbBlockTableRecord* space = nullptr;
  const Acad::ErrorStatus es = table->getAt(ACDB_MODEL_SPACE, space, AcDb::kForWrite);
  table->close();
  if (es != Acad::eOk) return id;
  if (space->appendAcDbEntity(id, ent) != Acad::eOk) id = AcDbObjectId();
  space->close();
  if (!id.isNull()) ent->close();
  return id;
}

void AddCircle(const AcGePoint3d& c, double r, const CString& layer) {
  auto* circle = new AcDbCircle(c, AcGeVector3d(0, 0, 1), r);
  circle->setLayer(layer.GetString(), true, false);
  if (AddEntityToModelSpace(circle).isNull()) delete circle;
}

// 2 straight, 1 reflex, 0 convex: the corner from chord l into chord m of a
// contour running counter-clockwise (ccw) or clockwise.
int ClassifyLineCorner(bool ccw, const SegChord& l, const SegChord& m) {
  double a = LineDirAngle(l) + kPi;
  if (a > kTwoPi) a -= kTwoPi;
  const double b = LineDirAngle(m);
  const double s = a > b ? a - b : a - b + kTwoPi;
  if (std::fabs(s - kPi) < kStraightCornerTol) return 2;
  if (ccw) return s >= kPi + kStraightCornerTol ? 1 : 0;
  return s <= kPi - kStraightCornerTol ? 1 : 0;
}

// The start and end angles of arc segment j as a counter-clockwise arc.
void CcwArcAngles(const AcGeCircArc2d& arc, double& start, double& end) {
  const double ref = std::atan2(arc.refVec().y, arc.refVec().x);
  if (arc.isClockWise()) {
    start = ref - arc.endAng();
    end = ref;
  } else {
    start = ref;
    end = ref + arc.endAng();
  }
  auto wrap = [](double a) {
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
  };
  start = wrap(start);
  end = wrap(end);
}

void DrawMillCornerCircles(const AcDbPolyline* pl, bool ccw, double d1, double d2, double d3, double d4,
                           const CString& layer) {
  const int n = static_cast<int>(pl->numVerts());
  for (int i = 0; i < n; ++i) {
    if (pl->segType(i) == AcDbPolyline::kArc) continue;
    const std::optional<SegChord> l =
        pl->segType(i) == AcDbPolyline::kLine ? SegChordOf(pl, i, true) : std::nullopt;
    const int j = (i + 1) % n;
    const AcDbPolyline::SegType next = pl->segType(j);
    if (next == AcDbPolyline::kLine) {
      if (!l) continue;  // no line into the corner
      const std::optional<SegChord> m = SegChordOf(pl, j, true);
      if (!m) continue;
      double a = LineDirAngle(*l) + kPi;
      if (a > kTwoPi) a -= kTwoPi;
      const double b = LineDirAngle(*m);
      if (a == b) continue;  // the line doubles back: no bisector
      double q = (a + b) / 2 + (a > b ? 0.0 : kPi);
      if (!ccw) q += kPi;
      if (q > kTwoPi) q -= kTwoPi;
      if (ClassifyLineCorner(ccw, *l, *m) != 0) continue;
      const AcGePoint2d c = Polar(l->end, q, d3 / 2 - d4);
      AddCircle(AcGePoint3d(c.x, c.y, pl->elevation()), d3 / 2, layer);
    } else if (next == AcDbPolyline::kArc) {
      AcGeCircArc2d arc;
      pl->getArcSegAt(j, arc);
      if (arc.isClockWise() == ccw) continue;  // turns against the contour
      const double r = arc.radius();
      if (r > d1 && r <= d2) {
        AddCircle(AcGePoint3d(arc.center().x, arc.center().y, 0.0), r, layer);
      } else if (r <= d1) {
        double start = 0.0, end = 0.0;
        CcwArcAngles(arc, start, end);
        double mid = (start + end) / 2;
        if (end <= start) {
          mid += kPi;
          if (mid > kTwoPi) mid -= kTwoPi;
        }
        const AcGePoint2d c = Polar(arc.center(), mid, r + d4 - d3 / 2);
        AddCircle(AcGePoint3d(c.x, c.y, 0.0), d3 / 2, layer);
      }
    }
  }
}

}  // namespace

int DrawMillReliefCmd(const resbuf* args) {
  dv::entry::ArgCursor a(args);
  if (a.atEnd()) return 0;
  ads_name ent = {0, 0};
  ads_name set = {0, 0};
  if (a.selectionSet(set)) {
    // Only the first entity is used, and the set is released at once.
    const int found = acedSSName(set, 0, ent);
    acedSSFree(set);
    if (found != RTNORM) return acdbFail(L"Argument should be an ads_name"), RTERROR;
  } else if (!a.entity(ent)) {
    acdbFail(L"Argument should be an ads_name");
    return RTERROR;
  }
  // Each size a real or a short; a long is refused too.
  double d[4] = {0, 0, 0, 0};
  for (double& v : d) {
    if (a.atEnd()) return 0;
    if ((!a.is(RTREAL) && !a.is(RTSHORT)) || !a.number(v)) {
      acdbFail(L"dwid should be an double or int");
      return RTERROR;
    }
  }
  if (a.atEnd()) return 0;
  CString layer;
  if (!a.text(layer)) {
    acdbFail(L"csLayer should be an string");
    return RTERROR;
  }

  AcDbObjectId id;
  dv::Opened<AcDbPolyline> pl;
  if (acdbGetObjectId(id, ent) != Acad::eOk || pl.open(id, AcDb::kForRead) != Acad::eOk) return -1;
  if (!pl->isClosed()) {
    acutPrintf(L"\n polyline is not closed");
    pl.close();
    return 0;
  }
  const bool ccw = InteriorAnglesCounterClockwise(pl, false);
  DrawMillCornerCircles(pl, ccw, d[0], d[1], d[2], d[3], layer);
  pl.close();
  return 1;
}

}  // namespace cutshape

void CutterPathBandCmd(const resbuf* args) { cutshape::DrawMillPathBand(args); }
void MillReliefCmd(const resbuf* args) { cutshape::DrawMillReliefCmd(args); }
