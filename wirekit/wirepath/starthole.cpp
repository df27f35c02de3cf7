#include "starthole.h"

#include <cmath>
#include <vector>

#include "ads/ads.h"
#include "autoparam.h"
#include "db/dbopened.h"
#include "entry/lispargs.h"
#include "commonrules.h"
#include "db/dbents.h"
#include "dbservices.h"
#include "dbxdata.h"
#include "ge/gelinear2d.h"
#include "geomutil.h"
#include "leadin.h"
#include "mfc/afxmsgbox.h"
#include "pledit.h"
#include "tangent.h"
#include "wiredir.h"
#include "wirexdata.h"
#include "workers.h"

namespace {

// Sweeps below this are raised by a whole turn.
constexpr double kSweepFloor = 0.0001;
// Arcs of one circle: radii within this, centres equal within it.
constexpr double kSameRadiusTol = 0.001;
// The two notch bulges may differ in sign by no more than this product.
constexpr double kNotchSignTol = -0.0001;
// A start-point circle of this radius or less is not drawn.
constexpr double kMinStartCircle = 1e-5;
// A bulge from this on turns counter-clockwise where a rebuilt arc takes
// its sign from the contour's.
constexpr double kCcwBulge = 0.0001;

const ACHAR* const kNotchMismatch =
    L"XDATA ERROR! , the wpath hasn't oil hole but what has displayed in the xdate\n Compel Dorvane to dispose ??";

// Holds the current document's lock for a scope.
struct DocLock {
  DocLock() { LockCurDocument(); }
  ~DocLock() { UnlockCurDocument(); }
  DocLock(const DocLock&) = delete;
  DocLock& operator=(const DocLock&) = delete;
};

bool isStraight(double bulge) { return std::fabs(bulge) < kLineBulge; }

std::vector<stBulgePoint> snapshot(const AcDbPolyline* pl) {
  std::vector<stBulgePoint> v(pl->numVerts());
  for (unsigned i = 0; i < v.size(); ++i) {
    pl->getPointAt(i, v[i].pt);
    pl->getBulgeAt(i, v[i].bulge);
  }
  return v;
}

// A wire path: vertex 1 equal to its last vertex.
bool isPath(const std::vector<stBulgePoint>& v) { return v.size() >= 3 && v[1].pt.isEqualTo(v.back().pt); }

struct SegArc {
  AcGePoint3d centre;
  double radius = 0.0;
  bool clockwise = false;
};
bool arcAt(const AcDbPolyline* pl, unsigned i, SegArc& out) {
  AcGeCircArc2d arc2;
  AcGeCircArc3d arc3;
  if (pl->segType(i) != AcDbPolyline::kArc || pl->getArcSegAt(i, arc2) != Acad::eOk ||
      pl->getArcSegAt(i, arc3) != Acad::eOk)
    return false;
  out = {arc3.center(), arc3.radius(), arc2.isClockWise()};
  return true;
}
bool sameCircle(const SegArc& a, const SegArc& b) {
  return a.centre.isEqualTo(b.centre, AcGeTol(kSameRadiusTol, kSameRadiusTol)) &&
         std::fabs(a.radius - b.radius) <= kSameRadiusTol;
}
// Segments first..last all arcs of the circle of segment first.
bool allOneCircle(const AcDbPolyline* pl, unsigned first, unsigned last, SegArc& circle) {
  if (!arcAt(pl, first, circle)) return false;
  for (unsigned i = first + 1; i <= last; ++i) {
    SegArc other;
    if (!arcAt(pl, i, other) || !other.centre.isEqualTo(circle.centre) ||
        std::fabs(other.radius - circle.radius) > kSameRadiusTol)
      return false;
  }
  return true;
}

double raisedSweep(double sweep) {
  while (sweep < kSweepFloor) sweep += kTwoPi;
  return sweep;
}

bool notchTurnsClockwise(const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& c) {
  return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) < 0.0;
}

bool finite(const AcGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool onSegment(const AcDbPolyline* pl, unsigned i, const AcGePoint3d& p) {
  double param = 0.0;
  return pl->onSegAt(i, p.convert2d(), param);
}

CString layerOf(const AcDbEntity* ent) {
  ACHAR* name = ent->layer();
  const CString layer = name;
  acutDelBuffer(name);
  return layer;
}

// Appends the plain entities that replace a path (the contour first), then
// erases the path. When an append fails, the entities not appended are
// deleted, those appended are erased again and the path stays.
bool replacePath(AcDbObjectId pathId, const std::vector<AcDbEntity*>& ents, AcDbObjectId* firstId = nullptr) {
  std::vector<AcDbObjectId> added;
  for (std::size_t i = 0; i < ents.size(); ++i) {
    const AcDbObjectId id = AppendToModelSpace(ents[i]);
    if (id.isNull()) {
      for (std::size_t k = i; k < ents.size(); ++k) delete ents[k];
      for (const AcDbObjectId& undo : added) EraseEntity(undo);
      return false;
    }
    added.push_back(id);
  }
  if (firstId != nullptr) *firstId = added.front();
  EraseEntity(pathId);
  return true;
}

AcDbCircle* newCircle(const AcGePoint3d& centre, double radius, const CString& layer) {
  auto* c = new AcDbCircle(centre, AcGeVector3d::kZAxis, radius);
  c->setLayer(layer);
  return c;
}

// A contour of the path's vertices first..last (closed or open), with the
// last vertex's bulge replaced when asked, replaces the path.
void rebuild(AcDbObjectId pathId, const std::vector<stBulgePoint>& v, std::size_t first, std::size_t last,
             const CString& layer, bool closed, const double* lastBulge, const AcGePoint3d* start, double radius) {
  if (last < first + 1) return;
  auto* pl = new AcDbPolyline();
  for (std::size_t i = first; i <= last; ++i) {
    const double b = i == last && lastBulge ? *lastBulge : v[i].bulge;
    pl->addVertexAt(static_cast<unsigned>(i - first), v[i].pt.convert2d(), b);
  }
  pl->setClosed(closed);
  pl->setLayer(layer);
  std::vector<AcDbEntity*> ents = {pl};
  if (start != nullptr && radius > kMinStartCircle) ents.push_back(newCircle(*start, radius, layer));
  AcDbObjectId newId;
  if (!replacePath(pathId, ents, &newId)) return;
  MergePlineSegments(newId);
}

}  // namespace

bool HasNotchGeometry(const AcDbPolyline* pl) {
  const std::vector<stBulgePoint> v = snapshot(pl);
  const std::size_t n = v.size();
  if (n < 6 || !isPath(v)) return false;
  const double b1 = v[1].bulge, bL = v[n - 2].bulge;
  if (isStraight(b1) || isStraight(bL) || b1 * bL < kNotchSignTol) return false;
  SegArc first, second;
  if (!arcAt(pl, 1, first) || !arcAt(pl, static_cast<unsigned>(n - 2), second) || !sameCircle(first, second))
    return false;
  // On an arc contour the notch is another circle than the contour's.
  SegArc contour;
  return !(arcAt(pl, 2, contour) && sameCircle(first, contour));
}

bool AddStartHoleLeadIn(AcDbPolyline* pl, double a, double b, int direction) {
  (void)direction;  // the notch's geometry does not depend on it
  DocLock lock;
  const std::vector<stBulgePoint> V = snapshot(pl);
  const std::size_t n = V.size();
  if (n < 4 || !isPath(V)) return false;
  const double b1 = V[1].bulge, bL = V[n - 2].bulge;
  const bool lineCase = isStraight(b1) && isStraight(bL);
  const bool arcCase = !isStraight(b1) && !isStraight(bL) && b1 * bL > 0.0;
  if (!lineCase && !arcCase) return false;

  const double thetaLead = GetAngle(V[0].pt, V[1].pt);
  AcGePoint3d M, H;
  double tau = 0.0;
  SegArc arc;
  if (lineCase) {
    if (!dv::notchFits(b, a, 0.0)) return false;
    const double theta1 = GetAngle(V[1].pt, V[2].pt);
    const double normal = IsWithinQuarterTurn(thetaLead, theta1 - kHalfPi) ? theta1 - kHalfPi : theta1 + kHalfPi;
    M = V[1].pt;
    tau = theta1;
    H = GetPolarPoint(M, normal, a);
  } else {
    if (!arcAt(pl, 1, arc) || !dv::notchFits(b, a, arc.radius)) return false;
    const double gamma = GetAngle(arc.centre, V[1].pt);
    const double m = std::sqrt(arc.radius * arc.radius - b * b / 4.0);
    M = GetPolarPoint(arc.centre, gamma, m);
    tau = arc.clockwise ? gamma - kHalfPi : gamma + kHalfPi;
    H = GetPolarPoint(M, gamma, IsWithinQuarterTurn(thetaLead, gamma) ? a : -a);
  }
  const AcGePoint3d E1 = GetPolarPoint(M, tau, b / 2.0);
  const AcGePoint3d E2 = GetPolarPoint(M, tau, -b / 2.0);
  // The chord stays on the segments at the cut-in point.
  if (!onSegment(pl, 1, E1) || !onSegment(pl, static_cast<unsigned>(n - 2), E2)) return false;
  double beta = dv::notchHalfBulge(b, a);
  if (notchTurnsClockwise(E2, H, E1)) beta = -beta;

  double bulgeE1 = V[1].bulge, bulgeLast = V[n - 2].bulge;
  if (arcCase) {
    // The cut contour arcs, about the contour's centre; a piece between
    // coincident points is straight.
    auto piece = [&](const AcGePoint3d& from, const AcGePoint3d& to) {
      if (from.isEqualTo(to)) return 0.0;
      const double sweep = raisedSweep(arc.clockwise ? GetAngle(arc.centre, from) - GetAngle(arc.centre, to)
                                                     : GetAngle(arc.centre, to) - GetAngle(arc.centre, from));
      const double bulge = std::tan(sweep / 4.0);
      return arc.clockwise ? -bulge : bulge;
    };
    bulgeE1 = piece(E1, V[2].pt);
    bulgeLast = piece(V[n - 2].pt, E2);
  }
  if (!finite(H) || !finite(E1) || !finite(E2) || !std::isfinite(beta) || !std::isfinite(bulgeE1) ||
      !std::isfinite(bulgeLast))
    return false;

  const unsigned un = static_cast<unsigned>(n);
  pl->addVertexAt(1, H.convert2d(), beta);
  pl->addVertexAt(un, E2.convert2d(), beta);
  pl->setPointAt(2, E1.convert2d());
  pl->setPointAt(un + 1, H.convert2d());
  if (arcCase) {
    pl->setBulgeAt(2, bulgeE1);
    pl->setBulgeAt(un - 1, bulgeLast);
  }
  return true;
}

bool RemoveStartHoleLeadIn(AcDbPolyline* pl) {
  DocLock lock;
  if (!HasNotchGeometry(pl)) return false;
  const std::vector<stBulgePoint> V = snapshot(pl);
  const std::size_t n = V.size();
  AcGePoint3d X;
  const bool lineCase = isStraight(V[2].bulge);
  double bFirst = 0.0, bLast = 0.0;
  if (lineCase) {
    if (V[n - 3].pt.isEqualTo(V[3].pt)) return false;
    const AcGeLine2d contour(V[n - 3].pt.convert2d(), V[3].pt.convert2d());
    const AcGeLine2d lead(V[0].pt.convert2d(), V[1].pt.convert2d());
    AcGePoint2d x;
    if (!contour.intersectWith(lead, x)) return false;  // parallel: no point to close at
    X = dv::onXY(x);
  } else {
    SegArc arc;
    if (!arcAt(pl, 2, arc)) return false;
    const double g = GetAngle(arc.centre, V[1].pt);
    X = GetPolarPoint(arc.centre, g, arc.radius);
    const double a1 = GetAngle(arc.centre, V[3].pt), a2 = GetAngle(arc.centre, V[n - 3].pt);
    const double sFirst = raisedSweep(arc.clockwise ? g - a1 : a1 - g);
    const double sLast = raisedSweep(arc.clockwise ? a2 - g : g - a2);
    const double sign = V[2].bulge < kCcwBulge ? -1.0 : 1.0;
    bFirst = sign * std::tan(sFirst / 4.0);
    bLast = sign * std::tan(sLast / 4.0);
  }
  if (!finite(X) || !std::isfinite(bFirst) || !std::isfinite(bLast)) return false;

  const unsigned un = static_cast<unsigned>(n);
  pl->removeVertexAt(un - 1);
  pl->removeVertexAt(1);
  pl->setPointAt(1, X.convert2d());
  pl->setPointAt(un - 3, X.convert2d());
  pl->setBulgeAt(un - 3, 0.0);
  if (!lineCase) {
    pl->setBulgeAt(1, bFirst);
    pl->setBulgeAt(un - 4, bLast);
  }
  return true;
}

void DrawStartHole(AcDbObjectId id, bool hasHole, double radius) {
  DocLock lock;
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return;
  const std::vector<stBulgePoint> V = snapshot(pl);
  const std::size_t n = V.size();
  if (!isPath(V)) {
    pl.close();
    return;
  }
  const AcGePoint3d S = V[0].pt;
  const CString layer = layerOf(pl);
  if (hasHole && !HasNotchGeometry(pl)) {
    pl.close();
    if (AfxMessageBox(kNotchMismatch, MB_YESNO) != IDYES) return;
    hasHole = false;
    if (pl.open(id, AcDb::kForRead) != Acad::eOk) return;
  }

  SegArc circle;
  bool round = false;
  std::size_t first = 1, last = n - 2;
  double closingBulge = 0.0;
  bool replaceClosing = false;
  if (hasHole) {
    if (n < 5) {
      pl.close();
      return;
    }
    first = 3;
    last = n - 3;
    if (!isStraight(V[2].bulge)) {
      round = allOneCircle(pl, 2, static_cast<unsigned>(n - 3), circle);
      SegArc c2;
      if (!round && arcAt(pl, 2, c2)) {
        const double a1 = GetAngle(c2.centre, V[3].pt), a2 = GetAngle(c2.centre, V[n - 3].pt);
        const double sweep = raisedSweep(c2.clockwise ? a2 - a1 : a1 - a2);
        closingBulge = V[2].bulge >= kCcwBulge ? std::tan(sweep / 4.0) : -std::tan(sweep / 4.0);
        replaceClosing = true;
      }
    }
  } else if (!isStraight(V[1].bulge)) {
    round = allOneCircle(pl, 1, static_cast<unsigned>(n - 2), circle);
  }
  pl.close();

  if (round) {
    std::vector<AcDbEntity*> ents = {newCircle(circle.centre, circle.radius, layer)};
    if (!circle.centre.isEqualTo(S) && radius > kMinStartCircle) ents.push_back(newCircle(S, radius, layer));
    replacePath(id, ents);
    return;
  }
  rebuild(id, V, first, last, layer, true, replaceClosing ? &closingBulge : nullptr, &S, radius);
}

void DrawStartHolePlain(AcDbObjectId id, bool hasHole, double radius) {
  (void)radius;  // a plain polyline gets no start-point circle
  DocLock lock;
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return;
  const std::vector<stBulgePoint> V = snapshot(pl);
  const std::size_t n = V.size();
  const bool closed = pl->isClosed();
  const CString layer = layerOf(pl);
  pl.close();
  if (n < 4 || isPath(V) || hasHole || closed || !isStraight(V[0].bulge) || !isStraight(V[n - 2].bulge)) return;
  rebuild(id, V, 1, n - 2, layer, false, nullptr, nullptr, 0.0);
}

namespace {

// The lead-in is never merged with the contour.
void PrepareStartHoleArcs(AcDbObjectId id) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return;
  const unsigned n = pl->numVerts();
  pl.close();
  if (n >= 3) MergeKeepingLeadIn(id);
}

void EditStartHole(AcDbObjectId id, const CString& option, double holeDepth, double holeWidth, double radius) {
  wirekit::Forms::MarkWirePathDir(id);
  const bool hasWirDir = EntHasXData(id, kWirDirApp);
  int direction = 0;
  if (hasWirDir) ReadWirDirDirection(id, direction);
  const bool hasHole = HasStartHole(id);

  dv::Opened<AcDbEntity> ent(id, AcDb::kForWrite);
  if (!ent) return;
  AcDbPolyline* pl = AcDbPolyline::cast(ent);
  bool notched = false, keepWirOil = false;
  if (option == L"A" && pl != nullptr && hasWirDir) {
    notched = hasHole ? HasNotchGeometry(pl) : AddStartHoleLeadIn(pl, holeDepth, holeWidth, direction);
  } else if (option == L"R" && pl != nullptr && hasHole && hasWirDir) {
    // A notch that cannot be taken out keeps its record.
    keepWirOil = !RemoveStartHoleLeadIn(pl) && HasNotchGeometry(pl);
  } else if (option == L"P" && pl != nullptr) {
    ent.close();
    if (hasWirDir) DrawStartHole(id, hasHole, radius);
    else DrawStartHolePlain(id, hasHole, radius);
  }
  ent.close();

  if (option == L"A" && notched) {
    CString text;
    text.Format(L"%d", direction);
    WriteWirOil(id, text, holeDepth);
  } else if (option == L"R" && !keepWirOil) {
    RemoveWirOil(id);
  }
}

}  // namespace

void StartHoleCmd(const resbuf* args) {
  dv::entry::ArgCursor a(args);
  dv::entry::WorkSet selection;
  CString option;
  double width = 0.0, depth = 0.0, radius = 0.0;
  if (!a.workSet(selection) || !a.upperText(option) || !a.number(width) || !a.number(depth) || !a.number(radius))
    return;

  const long n = selection.length();
  for (long i = 0; i < n; ++i) {
    AcDbObjectId id;
    if (!selection.idAt(i, id)) continue;
    PrepareStartHoleArcs(id);
    EditStartHole(id, option, depth, width, radius);
  }
}
