#include "fourline.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ads/ads.h"
#include "commonrules.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "dbxdata.h"
#include "geomutil.h"
#include "entry/lispargs.h"
#include "mfc/afxmsgbox.h"
#include "wirexdata.h"
#include "workers.h"

namespace {

constexpr double kEndTol = 0.0001;      // a point this near the segment's end ahead is at it
constexpr double kArcBulge = 0.00001;   // a segment bulge above this turns counter-clockwise
constexpr double kMinSweep = 0.0001;    // a piece's sweep below this is raised by a whole turn

using Path = std::vector<stBulgePoint>;

AcGePoint3d polarPt(const AcGePoint3d& p, double a, double d) { return GetPolarPoint(p, a, d); }

double segBulge(const AcDbPolyline* pl, int index) {
  double b = 0.0;
  pl->getBulgeAt(static_cast<unsigned>(index), b);
  return b;
}

AcGePoint3d vertex(const AcDbPolyline* pl, int k) {
  const int n = static_cast<int>(pl->numVerts());
  AcGePoint2d p;
  pl->getPointAt(static_cast<unsigned>(((k % n) + n) % n), p);
  return dv::onXY(p);
}

// The side factor: +1 inside for "I", negated on a clockwise contour.
double sideFactor(const CString& side, int dir) {
  CString upper = side;
  upper.MakeUpper();
  const double s = upper == L"I" ? 1.0 : -1.0;
  return dir == 0 ? -s : s;
}

// The direction code, the side factor and the segment of the point; false
// (rec left with no points) when the point lies on no segment.
struct Common {
  int dir = 0;
  double s = 0.0, b = 0.0, g = 0.0;
};
int commonStart(const AcDbPolyline* contour, const AcGePoint3d& pt, const CString& side, stFourLinePoint* rec,
                Common& c) {
  c.dir = wirekit::Forms::GetPlineDirection(contour);
  if (c.dir < 0) return c.dir;
  c.s = sideFactor(side, c.dir);
  GetSegAtPoint(contour, AcGePoint3d(pt.x, pt.y, 0.0), rec->seg);
  c.b = segBulge(contour, rec->seg.index);
  c.g = c.b > kArcBulge ? 1.0 : -1.0;
  return c.dir;
}

// The sweep about centre from angle `from` to angle `to` in the sense of
// travel, raised by a whole turn while below the bound.
double travelSweep(double from, double to, bool ccw, double bound = kMinSweep) {
  double w = ccw ? to - from : from - to;
  while (w < bound) w += kTwoPi;
  return w;
}

}  // namespace

int MakeFourLinePoint(const AcDbPolyline* contour, const AcGePoint3d* pt, double, double d2, double d3, int want,
                      CString side, double d4, stFourLinePoint* rec, bool odd) {
  Common c;
  if (commonStart(contour, *pt, side, rec, c) < 0) return c.dir;
  const stPlineSeg& seg = rec->seg;
  if (seg.kind != 1 && seg.kind != 2) return c.dir;
  const AcGePoint3d p(pt->x, pt->y, 0.0);
  const double L = odd ? d2 : d3;
  const bool forward = want == c.dir;
  if (seg.kind == 1) {
    const double phi = GetAngle(seg.start, seg.end);
    const double U = phi + c.s * kHalfPi;
    rec->points.push_back({polarPt(p, U, L), 0.0});
    rec->points.push_back({p, 0.0});
    if (!odd) {
      const AcGePoint3d& e = forward ? seg.start : seg.end;
      const AcGePoint3d P = p.distanceTo(e) - std::fabs(d4) < kEndTol ? e : polarPt(p, GetAngle(p, e), d4);
      rec->points.push_back({P, 0.0});
      rec->points.push_back({polarPt(P, U, d3), 0.0});
    }
    return c.dir;
  }
  const AcGePoint3d& C = seg.center;
  const double R = C.distanceTo(seg.start);
  const double psi = GetAngle(C, p);
  const double r = c.b > 0 ? -c.s : c.s;
  const bool cw = c.b < 0;
  rec->points.push_back({polarPt(C, psi, R + r * L), 0.0});
  double sigma = 0.0;
  if (forward) sigma = cw ? psi - GetAngle(C, seg.end) : GetAngle(C, seg.end) - psi;
  else sigma = cw ? GetAngle(C, seg.start) - psi : psi - GetAngle(C, seg.start);
  while (sigma < kMinSweep) sigma += kTwoPi;
  rec->points.push_back({p, std::fabs(std::tan(sigma / 4.0)) * c.g});
  if (!odd) {
    double step = d4 / R;
    if (c.b > 0) step = -step;
    const double alpha = forward ? psi + step : psi - step;
    rec->points.push_back({polarPt(C, alpha, R), 0.0});
    rec->points.push_back({polarPt(C, alpha, R + r * d3), 0.0});
  }
  return c.dir;
}

int MakeFourLinePointS(const AcDbPolyline* contour, const AcGePoint3d* pt, double d1, double d2, double d3, int want,
                       CString side, double d4, stFourLinePoint* rec) {
  return CalcFourLinePointS(contour, pt, d1, d2, d3, want, side, d4, rec);
}

int CalcFourLinePointS(const AcDbPolyline* contour, const AcGePoint3d* pt, double d1, double d2, double d3, int want,
                       CString side, double d4, stFourLinePoint* rec) {
  Common c;
  if (commonStart(contour, *pt, side, rec, c) < 0) return c.dir;
  const stPlineSeg& seg = rec->seg;
  if (seg.kind != 1 && seg.kind != 2) return c.dir;
  const AcGePoint3d p(pt->x, pt->y, 0.0);
  const double m = std::max(d1, d1 + d4);
  const bool forward = want == c.dir;
  AcGePoint3d A, P1, P2, Q1, Q2;
  double ptBulge = 0.0;
  if (seg.kind == 1) {
    const double U = GetAngle(seg.start, seg.end) + c.s * kHalfPi;
    A = polarPt(p, U, d2);
    const AcGePoint3d& e = forward ? seg.start : seg.end;
    if (p.distanceTo(e) - m < kEndTol) {
      P1 = P2 = e;
    } else {
      const double toE = GetAngle(p, e);
      P1 = polarPt(p, toE, d1);
      P2 = polarPt(p, toE, d1 + d4);
    }
    Q1 = polarPt(P1, U, d3);
    Q2 = polarPt(P2, U, d3);
  } else {
    const AcGePoint3d& C = seg.center;
    const double R = C.distanceTo(seg.start);
    const double psi = GetAngle(C, p);
    const double r = c.b > 0 ? -c.s : c.s;
    A = polarPt(C, psi, R + r * d2);
    double w = d1 / R, cc = (d1 + d4) / R;
    if (c.b > 0) {
      w = -w;
      cc = -cc;
    }
    // The angles step this way going ahead (against the first group).
    const double ahead = forward ? 1.0 : -1.0;
    const AcGePoint3d& e = forward ? seg.start : seg.end;
    const double eps = GetAngle(C, e);
    // The arc from the point to the end ahead, measured the way ahead runs
    // (a plain angle difference would take the long way across angle 0).
    const bool aheadCcw = ahead * (c.b > 0 ? -1.0 : 1.0) > 0;
    const double toEnd = p.distanceTo(e) < AcGeContext::gTol.equalPoint() ? 0.0 : travelSweep(psi, eps, aheadCcw, 0.0);
    double a1 = 0.0, a2 = 0.0;
    if (toEnd * R - m < kEndTol) {
      a1 = a2 = eps;
      P1 = P2 = e;
    } else {
      a1 = psi + ahead * w;
      a2 = psi + ahead * cc;
      P1 = polarPt(C, a1, R);
      P2 = polarPt(C, a2, R);
    }
    Q1 = polarPt(C, a1, R + r * d3);
    Q2 = polarPt(C, a2, R + r * d3);
    if (!p.isEqualTo(P2)) {
      const double sigma = travelSweep(psi, GetAngle(C, P2), aheadCcw);
      ptBulge = std::fabs(std::tan(sigma / 4.0)) * (aheadCcw ? 1.0 : -1.0);
    }
  }
  rec->points = {{A, 0.0}, {p, ptBulge}, {P1, 0.0}, {Q1, 0.0}, {P2, 0.0}, {Q2, 0.0}};
  return c.dir;
}

namespace {

// ---- contour pieces ----

// The travel along segment `index` turns counter-clockwise.
bool travelCcw(const AcDbPolyline* pl, int index, bool forward) {
  const double b = segBulge(pl, index);
  return forward ? b > kArcBulge : b < -kArcBulge;
}

// The bulge of the piece of segment `index` from U to V in the travel
// direction; 0 on a line and between coincident points.
double pieceBulge(const AcDbPolyline* pl, int index, const AcGePoint3d& U, const AcGePoint3d& V, bool forward) {
  if (std::fabs(segBulge(pl, index)) < 1e-6 || U.isEqualTo(V)) return 0.0;
  AcGeCircArc2d arc;
  if (pl->getArcSegAt(static_cast<unsigned>(index), arc) != Acad::eOk) return 0.0;
  const AcGePoint3d C = dv::onXY(arc.center());
  const bool ccw = travelCcw(pl, index, forward);
  const double sweep = travelSweep(GetAngle(C, U), GetAngle(C, V), ccw);
  const double b = std::tan(sweep / 4.0);
  return ccw ? b : -b;
}

// Position of a point along its segment from the segment's start: the
// distance on a line, the arc length on an arc.
double along(const AcDbPolyline* pl, const stPlineSeg& seg, const AcGePoint3d& p) {
  if (seg.kind != 2) return seg.start.distanceTo(p);
  const AcGePoint3d& C = seg.center;
  if (p.isEqualTo(seg.start)) return 0.0;
  const double sweep = travelSweep(GetAngle(C, seg.start), GetAngle(C, p), segBulge(pl, seg.index) > 0, 0.0);
  return sweep * C.distanceTo(seg.start);
}

void emit(Path& path, const AcGePoint3d& p, double bulge) {
  // A vertex on the one before it adds nothing: the earlier, empty piece
  // takes the later one's bulge.
  if (!path.empty() && path.back().pt.isEqualTo(p)) {
    path.back().bulge = bulge;
    return;
  }
  path.push_back({p, bulge});
}

// The contour pieces from X on segment i to Y on segment j, forward or
// backward; X is emitted with its piece's bulge, Y with bulge 0. With i
// equal to j and Y after X in travel, the single piece between them.
void pieces(Path& path, const AcDbPolyline* pl, const AcGePoint3d& X, const stPlineSeg& si, const AcGePoint3d& Y,
            const stPlineSeg& sj, bool forward) {
  const int n = static_cast<int>(pl->numVerts());
  const int i = si.index, j = sj.index;
  if (i == j) {
    const double dx = along(pl, si, X), dy = along(pl, sj, Y);
    if (forward ? dy > dx : dy < dx) {
      emit(path, X, pieceBulge(pl, i, X, Y, forward));
      emit(path, Y, 0.0);
      return;
    }
  }
  if (forward) {
    emit(path, X, pieceBulge(pl, i, X, vertex(pl, i + 1), true));
    for (int k = (i + 1) % n; k != j; k = (k + 1) % n) emit(path, vertex(pl, k), segBulge(pl, k));
    emit(path, vertex(pl, j), pieceBulge(pl, j, vertex(pl, j), Y, true));
  } else {
    emit(path, X, pieceBulge(pl, i, X, vertex(pl, i), false));
    const int stop = (j + 1) % n;
    for (int k = i; k != stop; k = (k - 1 + n) % n) emit(path, vertex(pl, k), -segBulge(pl, (k - 1 + n) % n));
    emit(path, vertex(pl, stop), pieceBulge(pl, j, vertex(pl, stop), Y, false));
  }
  emit(path, Y, 0.0);
}

// On one segment, `to` lies after `from` in the direction of travel.
bool isAfter(const AcDbPolyline* pl, const stPlineSeg& seg, const AcGePoint3d& from, const AcGePoint3d& to,
             bool forward) {
  const double a = along(pl, seg, from), b = along(pl, seg, to);
  return forward ? b > a : b < a;
}

void writeGroup(const AcDbPolyline* contour, const std::vector<Path>& paths, const CString& layer,
                const ACHAR* dirText, bool cutOpen) {
  ACHAR* contourLayer = contour->layer();
  const Adesk::UInt16 contourColor = contour->colorIndex();
  for (const Path& path : paths) {
    auto* pl = new AcDbPolyline();
    for (const stBulgePoint& v : path) pl->addVertexAt(pl->numVerts(), v.pt.convert2d(), v.bulge, -1, -1);
    if (pl->setLayer(layer) == Acad::eOk) {
      pl->setColorIndex(256);
    } else {
      pl->setColorIndex(contourColor);
      pl->setLayer(contourLayer);
    }
    const AcDbObjectId id = AppendToModelSpace(pl);
    if (id.isNull()) {
      delete pl;
      continue;
    }
    WriteWirDirLong(id, dirText, cutOpen);
  }
  acutDelBuffer(contourLayer);
}

const ACHAR* directionText(int want, const CString& side) {
  bool ccw = want != 0;
  if (side == L"O" || side == L"o") ccw = !ccw;
  return ccw ? L"1" : L"0";
}

}  // namespace

int BuildFourLinePathsS(const AcDbPolyline* contour, int want, int dir, const CString& side, const CString& layer,
                        std::vector<stFourLinePoint>& records, double g) {
  std::stable_sort(records.begin(), records.end(), [&](const stFourLinePoint& a, const stFourLinePoint& b) {
    if (a.seg.index != b.seg.index) return a.seg.index < b.seg.index;
    return along(contour, a.seg, a.points[1].pt) < along(contour, b.seg, b.points[1].pt);
  });
  const int m = static_cast<int>(records.size());
  const bool forward = want == dir;
  std::vector<Path> first;
  auto firstPath = [&](int a, int b, bool wraps) {
    const stFourLinePoint& ra = records[a];
    const stFourLinePoint& rb = records[b];
    const AcGePoint3d& from = ra.points[1].pt;
    const AcGePoint3d& to = rb.points[2].pt;
    // Two points of one segment: the later one's uncut piece must not
    // reach back past the earlier point.
    if (!wraps && ra.seg.index == rb.seg.index && !isAfter(contour, ra.seg, from, to, forward)) return;
    Path path;
    emit(path, ra.points[0].pt, 0.0);
    pieces(path, contour, from, ra.seg, to, rb.seg, forward);
    emit(path, rb.points[3].pt, 0.0);
    first.push_back(path);
  };
  if (forward) {
    for (int a = 0; a + 1 < m; ++a) firstPath(a, a + 1, false);
    firstPath(m - 1, 0, true);
  } else {
    for (int a = m - 1; a >= 1; --a) firstPath(a, a - 1, false);
    firstPath(0, m - 1, true);
  }
  std::vector<Path> second;
  for (const stFourLinePoint& r : records) {
    const auto& q = r.points;
    AcGePoint3d p = q[1].pt, p2 = q[4].pt;
    if (g != 0.0) {
      p = polarPt(p, GetAngle(p, q[0].pt), g);
      p2 = polarPt(p2, GetAngle(p2, q[5].pt), g);
    }
    second.push_back({{q[0].pt, 0.0}, {p, q[1].bulge}, {p2, 0.0}, {q[5].pt, 0.0}});
  }
  const ACHAR* text = directionText(want, side);
  writeGroup(contour, first, layer, text, false);
  writeGroup(contour, second, layer, text, true);
  return static_cast<int>(first.size() + second.size());
}

int BuildFourLinePathsPaired(const AcDbPolyline* contour, int want, int dir, const CString& side,
                             const CString& layer, const std::vector<stFourLinePoint>& odd,
                             const std::vector<stFourLinePoint>& even) {
  if (odd.size() != even.size()) {
    AfxMessageBox(L"the Odd point unequal to the Even point,\nso can't continue", MB_OK);
    return 0;
  }
  const bool forward = want == dir;
  std::vector<Path> first, second;
  for (std::size_t i = 0; i < odd.size(); ++i) {
    const stFourLinePoint& o = odd[i];
    const stFourLinePoint& e = even[i];
    Path path;
    emit(path, o.points[0].pt, 0.0);
    pieces(path, contour, o.points[1].pt, o.seg, e.points[1].pt, e.seg, forward);
    emit(path, e.points[0].pt, 0.0);
    first.push_back(path);
  }
  for (std::size_t i = 0; i < odd.size(); ++i) {
    const stFourLinePoint& o = odd[i];
    const stFourLinePoint& e = even[i == 0 ? odd.size() - 1 : i - 1];
    Path path;
    emit(path, o.points[0].pt, 0.0);
    pieces(path, contour, o.points[1].pt, o.seg, e.points[2].pt, e.seg, !forward);
    emit(path, e.points[3].pt, 0.0);
    second.push_back(path);
  }
  const ACHAR* text = directionText(want, side);
  writeGroup(contour, first, layer, text, false);
  writeGroup(contour, second, layer, text, true);
  return static_cast<int>(first.size() + second.size());
}

// ---- the LISP function ----

void FourLinePathCmd(const resbuf* args) {
  dv::entry::ArgCursor a(args);
  // A selection set passes the check but names no contour.
  ads_name contourName = {0, 0};
  const bool named = a.entity(contourName);
  if (!named && !a.is(RTPICKS)) {
    acutPrintf(L"\nParam(ads_name) error!");
    return;
  }
  if (!named) a.skip();
  double d1 = 0, d2 = 0, d3 = 0, d4 = 0.3, g = 0.0;
  int want = 0;
  CString side, layer, erase, mode;
  if (!a.number(d1) || !a.number(d2) || !a.number(d3) || !a.integer(want, dv::entry::IntForm::any)) {
    acutPrintf(L"\nParam error! ");
    return;
  }
  if (!a.upperText(side)) {
    acutPrintf(L"\nParam(ads_name) error!");
    return;
  }
  if (!a.text(layer)) {
    acutPrintf(L"\nParam(ads_name) error! ");
    return;
  }
  if (!a.upperText(erase) || !a.optionalNumber(d4) || !a.optionalNumber(g)) {
    acutPrintf(L"\nParam error! ");
    return;
  }
  if (!a.upperText(mode)) {
    acutPrintf(L"\nParam(it) error! ");
    return;
  }
  // The points on the contour; list brackets and other items are passed
  // over.
  std::vector<AcGePoint3d> points;
  while (!a.atEnd()) {
    AcGePoint3d p;
    if (!a.is(RTPOINT) && !a.is(RT3DPOINT)) a.skip();
    else if (a.point(p)) points.push_back(p);
    else {
      acutPrintf(L"\nParam error! ");
      return;
    }
  }
  if (!named) return;

  AcDbObjectId id;
  if (acdbGetObjectId(id, contourName) != Acad::eOk) return;
  dv::Opened<AcDbPolyline> contour(id, AcDb::kForRead);
  if (!contour) return;
  if (!contour->isClosed()) return;

  const bool sMode = mode == L"S";
  std::vector<stFourLinePoint> sRecords, oddRecords, evenRecords;
  bool odd = true;  // every call starts with its first point odd
  int dir = 0;
  for (AcGePoint3d p : points) {
    stFourLinePoint rec;
    dir = sMode ? MakeFourLinePointS(contour, &p, d1, d2, d3, want, side, d4, &rec)
                : MakeFourLinePoint(contour, &p, d1, d2, d3, want, side, d4, &rec, odd);
    if (dir < 0) return;
    if (rec.points.empty()) continue;  // on no segment: passed over
    if (sMode) {
      sRecords.push_back(rec);
    } else {
      (odd ? oddRecords : evenRecords).push_back(rec);
      odd = !odd;
    }
  }
  int made = 0;
  if (sMode && !sRecords.empty()) made = BuildFourLinePathsS(contour, want, dir, side, layer, sRecords, g);
  else if (!sMode && !oddRecords.empty())
    made = BuildFourLinePathsPaired(contour, want, dir, side, layer, oddRecords, evenRecords);
  contour.close();
  if (made > 0 && (erase == L"YES" || erase == L"Y")) {
    dv::Opened<AcDbEntity> ent;
    if (ent.open(id, AcDb::kForWrite) == Acad::eOk) {
      ent->erase();
      ent.close();
    }
  }
}
