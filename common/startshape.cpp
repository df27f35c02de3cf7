#include "startshape.h"

#include <cmath>
#include <memory>
#include <climits>
#include <utility>
#include <vector>

#include "ads/ads.h"
#include "ads/selset.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "dbxdata.h"
#include "ge/gearc3d.h"
#include "ge/gelinear2d.h"
#include "entry/lispargs.h"
#include "plseg.h"

namespace startshape_impl {
namespace {

using dv::StartShapeRules;

AcGePoint2d xy(const AcGePoint3d& p) { return AcGePoint2d(p.x, p.y); }
AcGePoint3d flat(const AcGePoint3d& p) { return AcGePoint3d(p.x, p.y, 0.0); }
AcGePoint3d flat(const AcGePoint2d& p) { return AcGePoint3d(p.x, p.y, 0.0); }

double angleOf(const AcGePoint3d& a, const AcGePoint3d& b, dv::AngleSnap snap) {
  return dv::directionAngle(a.x, a.y, a.z, b.x, b.y, b.z, snap);
}
AcGePoint3d polar(const AcGePoint3d& p, double angle, double d) { return flat(GetPolarPoint(p, angle, d)); }
AcGePoint3d midpoint(const AcGePoint3d& a, const AcGePoint3d& b) {
  return AcGePoint3d((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
}
bool finite(const AcGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// One segment at the start vertex: the polyline's segment (ge/gepolyline.h)
// with its index, and an arc also in the form the arc helpers take.
struct Seg {
  int index = 0;
  dv::GeBulgeSeg geom;
  AcGeCircArc2d arc2d;  // arcs only
  bool arc() const { return geom.isArc(); }
  AcGePoint3d start() const { return flat(geom.start()); }  // the segment's vertices, z 0
  AcGePoint3d end() const { return flat(geom.end()); }
  double bulge() const { return geom.bulge(); }
  double length() const { return GetDist3d(start(), end()); }
  AcGeLineSeg3d line() const { return AcGeLineSeg3d(start(), end()); }
};

// The start vertex i of a polyline, its point P, and the outgoing segment A
// (at i) and the incoming segment B (at j).
struct Corner {
  int n = 0, i = 0, j = 0;
  AcGePoint3d P;
  Seg A, B;
  bool closed = false;
};

bool readSeg(const AcDbPolyline* pl, int index, Seg& s) {
  // An open polyline has no segment after its last vertex.
  if (index < 0 || static_cast<unsigned>(index) >= pl->numVerts() ||
      pl->segType(static_cast<unsigned>(index)) == AcDbPolyline::kEmpty)
    return false;
  s.index = index;
  s.geom = pl->path().segment(index);
  if (s.arc() && pl->getArcSegAt(static_cast<unsigned>(index), s.arc2d) != Acad::eOk) return false;
  return true;
}

// The common steps: the polyline opened for read, the first vertex equal to
// the point, and its two segments.
bool readCorner(AcDbObjectId id, const stStartShape& req, Corner& c) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return false;
  c.n = static_cast<int>(pl->numVerts());
  c.closed = pl->isClosed();
  bool ok = false;
  for (int k = 0; k < c.n && !ok; ++k) {
    AcGePoint3d p;
    if (pl->getPointAt(static_cast<unsigned>(k), p) == Acad::eOk && p.isEqualTo(req.point)) {
      c.i = k;
      c.P = flat(p);
      ok = true;
    }
  }
  if (ok) {
    c.j = c.i == 0 ? c.n - 1 : c.i - 1;
    ok = c.n >= 2 && readSeg(pl, c.i, c.A) && readSeg(pl, c.j, c.B);
  }
  pl.close();
  return ok;
}

// The polyline opened for write for the edits of one pass.
class Writer {
 public:
  explicit Writer(AcDbObjectId id) : m_pl(id, AcDb::kForWrite) {}
  explicit operator bool() const { return m_pl != nullptr; }
  AcDbPolyline* get() const { return m_pl; }
  void move(int i, const AcGePoint3d& p) { m_pl->setPointAt(static_cast<unsigned>(i), xy(p)); }
  void bulge(int i, double b) { m_pl->setBulgeAt(static_cast<unsigned>(i), b); }
  void insert(int i, const AcGePoint3d& p, double b = 0.0) {
    m_pl->addVertexAt(static_cast<unsigned>(i), xy(p), b, -1, -1, 0);
  }
  void insert(int i, const dv::GeBulgeVertex& v) {
    m_pl->addVertexAt(static_cast<unsigned>(i), v.pt, v.bulge, -1, -1, 0);
  }
  int count() const { return static_cast<int>(m_pl->numVerts()); }

  // The fillet step at vertex v: applied when the fillet exists (radius
  // at least kMinStartShapeFillet), else the junction stays sharp.
  bool fillet(int v, double r, const StartShapeRules& rules) {
    if (std::fabs(r) < dv::kMinStartShapeFillet) return false;
    stBulgePoint res[3];
    if (!dv::tangentArc(m_pl, v, r, res, rules.angles)) return false;
    for (const stBulgePoint& item : res)
      if (!finite(item.pt) || !std::isfinite(item.bulge)) return false;
    const int n = count();
    const int p = (n + v - 1) % n;
    bulge(p, res[0].bulge);
    move(v, res[2].pt);
    bulge(v, res[2].bulge);
    insert(v, res[1].vertex());
    return true;
  }

 private:
  dv::Opened<AcDbPolyline> m_pl;
};

// The bulge of the arc through three points, its sense and radius, as the
// passes measure it.
struct ThreePointArc {
  double sweep = 0.0;
  bool clockwise = false;
  double radius = 0.0;
  bool valid = false;
  double bulge() const { return std::tan(sweep / 4) * (clockwise ? -1.0 : 1.0); }
};
ThreePointArc arcThrough(const AcGePoint3d& q1, const AcGePoint3d& q2, const AcGePoint3d& q3, dv::AngleSnap snap) {
  const AcGeCircArc2d arc(xy(q1), xy(q2), xy(q3));
  ThreePointArc t;
  t.valid = arc.radius() > 0;
  if (!t.valid) return t;
  const AcGePoint3d c = flat(arc.center());
  const double aS = angleOf(c, q1, snap), aE = angleOf(c, q3, snap);
  t.clockwise = arc.isClockWise();
  t.sweep = t.clockwise ? aS - aE : aE - aS;
  while (t.sweep < -1e-6) t.sweep += kTwoPi;
  t.radius = arc.radius();
  return t;
}

// GetArc2dBulge of the arc through three points (0 for collinear ones).
double bulgeThrough(const AcGePoint3d& x, const AcGePoint3d& y, const AcGePoint3d& z) {
  const AcGeCircArc2d arc(xy(x), xy(y), xy(z));
  return arc.radius() > 0 ? GetArc2dBulge(arc) : 0.0;
}

// A copy of the polyline closed as its contour (a wire path loses its
// start point), for the outward test.
int outwardTest(AcDbObjectId id, const AcGePoint3d& test, const StartShapeRules& rules) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return -1;
  std::unique_ptr<AcRxObject> copy(pl->clone());
  pl.close();
  AcDbPolyline* c = AcDbPolyline::cast(copy.get());
  if (c == nullptr) return -1;
  if (!c->isClosed()) {
    const unsigned n = c->numVerts();
    AcGePoint3d v1, last;
    if (n > 2 && c->getPointAt(1, v1) == Acad::eOk && c->getPointAt(n - 1, last) == Acad::eOk && v1.isEqualTo(last))
      c->removeVertexAt(0);
    c->setClosed(true);
  }
  return dv::pointInPline(c, test, rules.inside);
}

double reduced(double a) {
  while (a > kTwoPi) a -= kTwoPi;
  return a;
}

// ---- shapes 1 and 3: a feature on the longer line at the vertex ----

struct LineChoice {
  bool forward = true;  // the line leaves P (A), else it arrives (B)
  const Seg* chosen = nullptr;
  const Seg* other = nullptr;
  double u = 0.0;  // from P along the chosen line
};

bool chooseLine(const Corner& c, const stStartShape& req, bool bySidePoint, const StartShapeRules& rules,
                LineChoice& out) {
  if (c.A.arc() && c.B.arc()) return false;
  bool backward = false;
  if (c.A.arc() && !c.B.arc()) {
    backward = true;
  } else if (!c.A.arc() && !c.B.arc()) {
    if (bySidePoint && !req.point2.isEqualTo(c.P)) {
      const AcGePoint3d pA = polar(c.P, angleOf(c.A.start(), c.A.end(), rules.angles), 10.0);
      const AcGePoint3d pB = polar(c.P, angleOf(c.B.end(), c.B.start(), rules.angles), 10.0);
      backward = GetDist3d(pB, req.point2) < GetDist3d(pA, req.point2);
    } else {
      backward = c.B.length() > c.A.length();
    }
  }
  out.forward = !backward;
  out.chosen = backward ? &c.B : &c.A;
  out.other = backward ? &c.A : &c.B;
  out.u = backward ? angleOf(c.B.end(), c.B.start(), rules.angles) : angleOf(c.A.start(), c.A.end(), rules.angles);
  return out.chosen->length() > req.size1;
}

// The outward normal at a test point beside the chosen line.
double outwardNormal(AcDbObjectId id, double u, const AcGePoint3d& test, const StartShapeRules& rules) {
  const double a90 = reduced(u + kHalfPi);
  return outwardTest(id, test, rules) == 1 ? a90 : reduced(a90 + kPi);
}

void shape1(AcDbObjectId id, const stStartShape& req, const StartShapeRules& rules) {
  Corner c;
  if (!readCorner(id, req, c)) return;
  LineChoice ch;
  if (!chooseLine(c, req, rules.sidePointChoosesLine, rules, ch)) return;
  const double S1 = req.size1, S2 = req.size2;
  const AcGePoint3d& P = c.P;
  AcGePoint3d Q0 = ch.forward ? P : polar(P, ch.u, S1);
  AcGePoint3d Q2 = ch.forward ? polar(P, ch.u, S1) : P;
  const AcGePoint3d M = polar(P, ch.u, S1 / 2);
  const double N = outwardNormal(id, ch.u, polar(M, reduced(ch.u + kHalfPi), 0.05), rules);
  const AcGePoint3d Q1 = polar(M, N, S2);
  ThreePointArc arc = arcThrough(Q0, Q1, Q2, rules.angles);
  if (!arc.valid) return;
  if (!ch.other->arc() && 2 * S2 > S1) {
    // The bump's circle meets the other line again beyond P.
    const double d = 2 * std::sqrt(arc.radius * arc.radius - (S1 / 2) * (S1 / 2));
    const double along = angleOf(ch.other->start(), ch.other->end(), rules.angles);
    if (ch.forward) Q0 = polar(P, along, d);
    else Q2 = polar(P, along, -d);
    arc.sweep -= 2 * std::acos((S1 / 2) / arc.radius);
  }
  const double b = arc.bulge();
  if (!finite(Q0) || !finite(Q2) || !std::isfinite(b)) return;

  Writer w(id);
  if (!w) return;
  if (ch.forward) {
    w.move(c.i, Q0);
    w.insert(c.i + 1, Q2);
    w.bulge(c.i, b);
    w.fillet(c.i + 1, req.size3, rules);
  } else {
    const int k = c.j;
    w.move(c.i, Q2);
    w.insert(k + 1, Q0, b);
    w.fillet(k + 1, req.size3, rules);
  }
}

void shape3(AcDbObjectId id, const stStartShape& req, const StartShapeRules& rules) {
  Corner c;
  if (!readCorner(id, req, c)) return;
  LineChoice ch;
  if (!chooseLine(c, req, false, rules, ch)) return;
  const double S1 = req.size1, S2 = req.size2;
  const AcGePoint3d& P = c.P;
  const double a = ch.u;

  if (!ch.other->arc()) {
    const double aO = ch.forward ? angleOf(ch.other->start(), ch.other->end(), rules.angles)
                                 : angleOf(ch.other->end(), ch.other->start(), rules.angles);
    double D = a - aO;
    while (D < -1e-6) D += kTwoPi;
    if (D > kPi) D = kTwoPi - D;
    double e = D, s = 1.0;
    if (D > kHalfPi) {
      e = kPi - D;
      s = -1.0;
    }
    // Collinear lines (straight on or reversing) leave no room for a tab.
    if (e <= 1e-6) return;
    double h = S2, k = 0.0;
    if (std::fabs(e - kHalfPi) > 1e-6) {
      h = S2 / std::sin(e);
      k = s * S2 / std::tan(e);
    }
    const AcGePoint3d Q1 = polar(P, aO, h);
    const AcGePoint3d Q2 = polar(Q1, a, S1);
    const AcGePoint3d Q3 = polar(P, a, k + S1);
    if (!finite(Q1) || !finite(Q2) || !finite(Q3)) return;
    Writer w(id);
    if (!w) return;
    w.move(c.i, Q1);
    if (ch.forward) {
      w.insert(c.i + 1, Q2);
      w.insert(c.i + 2, Q3);
    } else {
      w.insert(c.i, Q2);
      w.insert(c.i, Q3);
    }
    return;
  }

  const double N = outwardNormal(id, a, polar(P, reduced(a + kHalfPi), S2), rules);
  const AcGePoint3d Q1 = polar(P, N, S2);
  const AcGePoint3d Q2 = polar(Q1, a, S1);
  const AcGePoint3d Q3 = polar(P, a, S1);
  Writer w(id);
  if (!w) return;
  if (ch.forward) {
    w.insert(c.i + 1, Q1);
    w.insert(c.i + 2, Q2);
    w.insert(c.i + 3, Q3);
  } else {
    w.insert(c.i, Q1);
    w.insert(c.i, Q2);
    w.insert(c.i, Q3);
  }
}

// ---- shapes 2, 5 and 6: points S1 along each segment from the vertex ----

struct ChordEnds {
  AcGePoint3d Q1, Q3;  // on B before P, on A after P
  stBulgePoint vA, vB;
};

// Q3 on A (from its start) and Q1 on B (from its end), S1 along each;
// a line-line corner refuses a line of length S1 or less, the others a
// segment shorter than S1.
bool chordEnds(const Corner& c, double S1, dv::AngleSnap snap, ChordEnds& e) {
  if (!c.A.arc() && !c.B.arc()) {
    if (c.A.length() <= S1 || c.B.length() <= S1) return false;
    e.Q3 = polar(c.P, angleOf(c.A.start(), c.A.end(), snap), S1);
    e.Q1 = polar(c.P, angleOf(c.B.start(), c.B.end(), snap), -S1);
    return true;
  }
  const bool okA = c.A.arc() ? GetBulgeArcData(c.A.arc2d, c.A.bulge(), true, S1, &e.vA, &e.Q3, snap)
                           : GetLineSegEnds(c.A.line(), true, S1, &e.Q3, snap);
  const bool okB = c.B.arc() ? GetBulgeArcData(c.B.arc2d, c.B.bulge(), false, S1, &e.vB, &e.Q1, snap)
                           : GetLineSegEnds(c.B.line(), false, S1, &e.Q1, snap);
  return okA && okB;
}

// At a straight-through vertex the chord's midpoint is the vertex itself
// and the direction beyond it is undefined.
bool straightThrough(const AcGePoint3d& m, const AcGePoint3d& P) { return xy(m).isEqualTo(xy(P)); }

void shape2(AcDbObjectId id, const stStartShape& req, const StartShapeRules& rules) {
  Corner c;
  if (!readCorner(id, req, c)) return;
  ChordEnds e;
  if (!chordEnds(c, req.size1, rules.angles, e)) return;
  const AcGePoint3d m = midpoint(e.Q1, e.Q3);
  if (straightThrough(m, c.P)) return;
  AcGePoint3d Q2;
  PolarPoint2d(&c.P, &e.Q1, &e.Q3, &req, &Q2, rules.angles);
  const ThreePointArc arc = arcThrough(e.Q1, Q2, e.Q3, rules.angles);
  if (!arc.valid || !finite(Q2)) return;
  const double b = arc.bulge();

  Writer w(id);
  if (!w) return;
  const int i = c.i;
  if (c.B.arc()) w.bulge(c.j, e.vB.bulge);
  w.move(i, e.Q3);
  if (c.A.arc()) w.bulge(i, e.vA.bulge);
  w.insert(i, e.Q1, b);
  int k3 = i + 1;
  if (!c.A.arc() && !c.B.arc()) {
    if (w.fillet(i, req.size3, rules)) ++k3;
    w.fillet(k3, req.size3, rules);
  } else {
    w.fillet(k3, req.size3, rules);
    w.fillet(i, req.size3, rules);
  }
}

void shape5(AcDbObjectId id, const stStartShape& req, const StartShapeRules& rules) {
  Corner c;
  if (!readCorner(id, req, c)) return;
  ChordEnds e;
  if (!chordEnds(c, req.size1, rules.angles, e)) return;
  if (straightThrough(midpoint(e.Q1, e.Q3), c.P)) return;
  AcGePoint3d Q2;
  PolarPoint2d(&c.P, &e.Q1, &e.Q3, &req, &Q2, rules.angles);
  if (!finite(Q2)) return;
  Writer w(id);
  if (!w) return;
  const int i = c.i;
  if (!c.A.arc() && !c.B.arc()) {
    w.move(i, e.Q1);
    w.insert(i + 1, e.Q3);
    w.insert(i + 1, Q2);
    return;
  }
  if (c.B.arc()) w.bulge(c.j, e.vB.bulge);
  w.move(i, e.Q3);
  if (c.A.arc()) w.bulge(i, e.vA.bulge);
  w.insert(i, Q2);
  w.insert(i, e.Q1);
}

void shape6(AcDbObjectId id, const stStartShape& req, const StartShapeRules& rules) {
  Corner c;
  if (!readCorner(id, req, c)) return;
  const double S1 = req.size1, S2 = req.size2;
  const AcGePoint3d& P = c.P;
  AcGePoint3d Q1, Q4;
  ChordEnds e;
  const bool lines = !c.A.arc() && !c.B.arc();
  if (lines) {
    const double lA = c.A.length(), lB = c.B.length();
    const double aA = angleOf(c.A.start(), c.A.end(), rules.angles);
    const double aB = angleOf(c.B.start(), c.B.end(), rules.angles);
    const double L = lB < lA ? lB : lA;
    const double chord = GetDist3d(polar(P, aB, -L), polar(P, aA, L));
    // A reversal has no chord.
    if (!(chord > 0)) return;
    const double t = S1 * L / chord;
    if (!(t < lA && t < lB)) return;
    Q1 = polar(P, aB, -t);
    Q4 = polar(P, aA, t);
  } else {
    if (!chordEnds(c, S1, rules.angles, e)) return;
    Q1 = e.Q1;
    Q4 = e.Q3;
  }
  const AcGePoint3d m = midpoint(Q1, Q4);
  if (straightThrough(m, P)) return;
  double v = 0.0, D = 0.0;
  if (lines) {
    v = angleOf(m, P, rules.angles);
    D = GetDist3d(m, P) + S2;
  } else {
    AcGePoint3d T;
    PolarPoint2d(&P, &Q1, &Q4, &req, &T, rules.angles);
    v = angleOf(m, T, rules.angles);
    D = GetDist3d(m, T);
  }
  const AcGePoint3d Q2 = polar(Q1, v, D);
  const AcGePoint3d Q3 = polar(Q4, v, D);
  if (!finite(Q2) || !finite(Q3)) return;

  Writer w(id);
  if (!w) return;
  const int i = c.i;
  if (lines) {
    w.move(i, Q1);
    w.insert(i + 1, Q4);
    w.insert(i + 1, Q3);
    w.insert(i + 1, Q2);
    return;
  }
  if (c.B.arc()) w.bulge(c.j, e.vB.bulge);
  w.move(i, Q4);
  if (c.A.arc()) w.bulge(i, e.vA.bulge);
  w.insert(i, Q3);
  w.insert(i, Q2);
  w.insert(i, Q1);
}

// ---- shapes 4 and 7: the directions of travel at the vertex ----

// Arriving (B, at its end) and leaving (A, at its start) directions.
void directionsAt(const Corner& c, dv::AngleSnap snap, double& dIn, double& dOut) {
  dIn = c.B.arc() ? GetArcEndTangent(c.B.arc2d, false) : angleOf(c.B.start(), c.B.end(), snap);
  dOut = c.A.arc() ? GetArcEndTangent(c.A.arc2d, true) : angleOf(c.A.start(), c.A.end(), snap);
}

// The two directions are the same (straight on) or opposite (a reversal).
bool smoothOrReversing(double dIn, double dOut) {
  const double d = std::fabs(dIn - dOut);
  return d < 1e-4 || std::fabs(d - kTwoPi) < 1e-4 || std::fabs(d - kPi) < 1e-4;
}

void shape4(AcDbObjectId id, const stStartShape& req, const StartShapeRules& rules) {
  Corner c;
  if (!readCorner(id, req, c)) return;
  double aB = 0.0, aA = 0.0;
  directionsAt(c, rules.angles, aB, aA);
  if (smoothOrReversing(aB, aA)) return;
  const double S1 = req.size1;
  const AcGePoint3d p1 = polar(c.P, aB, S1);
  const AcGePoint3d p2 = polar(p1, aA, -S1);
  const AcGePoint3d p3 = polar(p2, aB, -S1);
  Writer w(id);
  if (!w) return;
  const int i = c.i;
  if (!c.A.arc()) {
    w.move(i, p3);
    w.insert(i, p2);
    w.insert(i, p1);
    if (c.B.arc()) w.insert(i, c.P);
  } else {
    w.insert(i, p3);
    w.insert(i, p2);
    w.insert(i, p1);
    w.insert(i, c.P);
  }
}

void shape7(AcDbObjectId id, const stStartShape& req, const StartShapeRules& rules) {
  Corner c;
  if (!readCorner(id, req, c)) return;
  double dIn = 0.0, dOut = 0.0;
  directionsAt(c, rules.angles, dIn, dOut);
  const bool lines = !c.A.arc() && !c.B.arc();
  if (!lines && smoothOrReversing(dIn, dOut)) return;
  const AcGePoint3d Q1 = polar(c.P, dIn, req.size1);
  const AcGePoint3d Q2 = polar(c.P, dOut, -req.size1);
  Writer w(id);
  if (!w) return;
  if (lines) {
    w.move(c.i, Q2);
    w.insert(c.i, Q1);
  } else {
    w.insert(c.i, Q2);
    w.insert(c.i, Q1);
    w.insert(c.i, c.P);
  }
}

// ---- shape 8: the bulb ----

int meetCircles(const AcGePoint3d& c1, double r1, const AcGePoint3d& c2, double r2, AcGePoint3d& p1,
                AcGePoint3d& p2) {
  if (!(r1 > 0) || !(r2 > 0)) return 0;
  int n = 0;
  if (!AcGeCircArc3d(flat(c1), AcGeVector3d::kZAxis, r1)
           .intersectWith(AcGeCircArc3d(flat(c2), AcGeVector3d::kZAxis, r2), n, p1, p2))
    return 0;
  return n;
}

// The bulb's sizes: radius |S1| (negative for an inward bulb), height S2.
struct Bulb {
  double S1 = 0.0, S2 = 0.0, S3 = 0.0;
  bool inward = false;
  bool fillets = false;
  double radius() const { return std::fabs(S1); }
};

// The bulb's centre for a normal E at Q: the bulb reaches S2 beyond Q.
AcGePoint3d bulbCentre(const AcGePoint3d& Q, double E, const Bulb& b) { return polar(Q, E, b.S2 - b.radius()); }

void bulbOnCircle(AcDbObjectId id, const stStartShape& req, const Bulb& b, const StartShapeRules& rules) {
  AcGePoint3d C, Q;
  double r = 0.0;
  {
    dv::Opened<AcDbCircle> circle(id, AcDb::kForRead);
    if (!circle) return;
    C = flat(circle->center());
    r = circle->radius();
    circle->getClosestPointTo(req.point, Q);
    circle.close();
  }
  Q = flat(Q);
  double E = dv::arcTangentAt(xy(C), false, xy(Q), rules.angles) - kHalfPi;
  if (b.inward) E += kPi;
  const AcGePoint3d c2 = bulbCentre(Q, E, b);
  AcGePoint3d p1, p2;
  if (meetCircles(C, r, c2, b.radius(), p1, p2) != 2) return;
  p1 = flat(p1);
  p2 = flat(p2);
  const AcGePoint3d M = polar(Q, E, b.S2);
  const double bA = bulgeThrough(p1, M, p2);
  const AcGePoint3d F = polar(C, angleOf(C, Q, rules.angles), -r);
  const double bB = bulgeThrough(p2, F, p1);

  std::vector<stBulgePoint> verts;
  if (!b.fillets) {
    verts = {{p2, bB}, {p1, bA}};
  } else {
    const double sigma = bA * bB < -1e-6 ? -1.0 : 1.0;
    AcGePoint3d f1, f2;
    if (meetCircles(C, r + sigma * b.S3, c2, b.radius() + b.S3, f1, f2) != 2) return;
    f1 = flat(f1);
    f2 = flat(f2);
    if (GetDist3d(f2, p1) < GetDist3d(f1, p1)) std::swap(f1, f2);
    const double S3 = b.S3;
    const AcGePoint3d T1 = polar(f1, angleOf(f1, C, rules.angles), sigma * S3);
    const AcGePoint3d T2 = polar(f1, angleOf(f1, c2, rules.angles), S3);
    const AcGePoint3d N1 = polar(f1, angleOf(f1, p1, rules.angles), S3);
    const double bF = bulgeThrough(T1, N1, T2);
    const AcGePoint3d U1 = polar(f2, angleOf(f2, C, rules.angles), sigma * S3);
    const AcGePoint3d U2 = polar(f2, angleOf(f2, c2, rules.angles), S3);
    const double bM = bulgeThrough(T2, M, U2);
    const double bC = bulgeThrough(U1, F, T1);
    verts = {{U1, bC}, {T1, bF}, {T2, bM}, {U2, bF}};
  }
  for (const stBulgePoint& v : verts)
    if (!finite(v.pt) || !std::isfinite(v.bulge)) return;

  dv::Opened<AcDbCircle> circle(id, AcDb::kForWrite);
  if (!circle) return;
  auto* pl = new AcDbPolyline(static_cast<unsigned>(verts.size()));
  for (std::size_t k = 0; k < verts.size(); ++k)
    pl->addVertexAt(static_cast<unsigned>(k), xy(verts[k].pt), verts[k].bulge, -1, -1, 0);
  pl->setClosed(true);
  pl->setLayer(circle->layerId());
  pl->setColorIndex(circle->colorIndex());
  if (AppendToModelSpace(pl).isNull()) {
    delete pl;
  } else {
    circle->erase();
  }
  circle.close();
}

void bulbOnPolyline(AcDbObjectId id, const stStartShape& req, const Bulb& b, const StartShapeRules& rules) {
  stPlineSeg seg;
  AcGePoint3d Q;
  int direction = -1;
  AcGeCircArc2d arc;
  double bS = 0.0;
  {
    dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
    if (!pl) return;
    const double at[2] = {req.point.x, req.point.y};
    GetSegAtPointClosed(pl, at, seg);
    pl->getClosestPointTo(req.point, Q);
    direction = dv::plineDirection(pl, rules.vote);
    if (seg.kind == 2) {
      pl->getArcSegAt(static_cast<unsigned>(seg.index), arc);
      pl->getBulgeAt(static_cast<unsigned>(seg.index), bS);
    }
    pl.close();
  }
  if (seg.kind != 1 && seg.kind != 2) return;
  Q = flat(Q);
  const AcGePoint3d Ps = flat(seg.start), Pe = flat(seg.end);
  double nu = direction == 1 ? -kHalfPi : kHalfPi;
  if (b.inward) nu = -nu;
  const double S1 = b.radius(), S2 = b.S2, S3 = b.S3;
  std::vector<stBulgePoint> inserted;
  double bulgeAtK = 0.0;
  bool setBulgeAtK = false;

  if (seg.kind == 1) {
    const double w = std::sqrt(S1 * S1 - (S1 - S2) * (S1 - S2));
    if (GetDist3d(Ps, Q) - w < 0.0001 || GetDist3d(Pe, Q) - w < 0.0001) return;
    const double alpha = angleOf(Ps, Pe, rules.angles);
    const double beta = alpha + nu;
    const AcGePoint3d A = polar(Q, alpha, -w), B = polar(Q, alpha, w), M = polar(Q, beta, S2);
    const double bA = bulgeThrough(A, M, B);
    if (!b.fillets) {
      inserted = {{A, bA}, {B, 0.0}};
    } else {
      const AcGeCircArc2d bump(xy(A), xy(M), xy(B));
      const AcGePoint3d Cb = flat(bump.center());
      const AcGeCircArc3d around(Cb, AcGeVector3d::kZAxis, S3 + S1);
      const AcGeLine3d rail(polar(A, beta, S3), polar(B, beta, S3));
      int n = 0;
      AcGePoint3d F1, F2;
      if (!around.intersectWith(rail, n, F1, F2, AcGeTol(AcGeContext::gTol.equalPoint(), 1e-6)) || n != 2) return;
      F1 = flat(F1);
      F2 = flat(F2);
      if (GetDist3d(F2, A) < GetDist3d(F1, A)) std::swap(F1, F2);
      const AcGePoint3d T1 = polar(F1, beta, -S3);
      const AcGePoint3d T2 = polar(Cb, angleOf(Cb, F1, rules.angles), S1);
      const AcGePoint3d N1 = polar(F1, angleOf(F1, A, rules.angles), S3);
      const double bF = bulgeThrough(T1, N1, T2);
      const AcGePoint3d U1 = polar(F2, beta, -S3);
      const AcGePoint3d U2 = polar(Cb, angleOf(Cb, F2, rules.angles), S1);
      const double bM = bulgeThrough(T2, M, U2);
      inserted = {{T1, bF}, {T2, bM}, {U2, bF}, {U1, 0.0}};
    }
  } else {
    const AcGePoint3d Cs = flat(arc.center());
    const double rs = arc.radius();
    const double E = dv::arcTangentAt(arc.center(), arc.isClockWise(), xy(Q), rules.angles) + nu;
    const AcGePoint3d c2 = bulbCentre(Q, E, b);
    AcGePoint3d p1, p2;
    if (meetCircles(Cs, rs, c2, S1, p1, p2) != 2) return;
    p1 = flat(p1);
    p2 = flat(p2);
    if (GetDist3d(p2, Ps) < GetDist3d(p1, Ps)) std::swap(p1, p2);
    const AcGePoint3d M = polar(Q, E, S2);
    const double bA = bulgeThrough(p1, M, p2);
    if (!b.fillets) {
      inserted = {{p1, bA}, {p2, GetPartialArcBulge(arc, p2.x, p2.y, false)}};
      bulgeAtK = GetPartialArcBulge(arc, p1.x, p1.y, true);
    } else {
      const double sigma = bA * bS < -1e-6 ? -1.0 : 1.0;
      AcGePoint3d f1, f2;
      if (meetCircles(Cs, rs + sigma * S3, c2, S1 + S3, f1, f2) != 2) return;
      f1 = flat(f1);
      f2 = flat(f2);
      if (GetDist3d(f2, Ps) < GetDist3d(f1, Ps)) std::swap(f1, f2);
      const AcGePoint3d T1 = polar(f1, angleOf(f1, Cs, rules.angles), sigma * S3);
      const AcGePoint3d T2 = polar(f1, angleOf(f1, c2, rules.angles), S3);
      const AcGePoint3d N1 = polar(f1, angleOf(f1, p1, rules.angles), S3);
      const double bF = bulgeThrough(T1, N1, T2);
      const AcGePoint3d U1 = polar(f2, angleOf(f2, Cs, rules.angles), sigma * S3);
      const AcGePoint3d U2 = polar(f2, angleOf(f2, c2, rules.angles), S3);
      const double bM = bulgeThrough(T2, M, U2);
      inserted = {{T1, bF}, {T2, bM}, {U2, bF}, {U1, GetPartialArcBulge(arc, U1.x, U1.y, false)}};
      bulgeAtK = GetPartialArcBulge(arc, T1.x, T1.y, true);
    }
    setBulgeAtK = true;
  }
  for (const stBulgePoint& v : inserted)
    if (!finite(v.pt) || !std::isfinite(v.bulge)) return;
  if (!std::isfinite(bulgeAtK)) return;

  Writer w(id);
  if (!w) return;
  for (std::size_t k = 0; k < inserted.size(); ++k)
    w.insert(seg.index + 1 + static_cast<int>(k), inserted[k].pt, inserted[k].bulge);
  if (setBulgeAtK) w.bulge(seg.index, bulgeAtK);
}

void shape8(AcDbObjectId id, const stStartShape& req, const StartShapeRules& rules) {
  Bulb b;
  b.S1 = std::fabs(req.size1);
  if (req.size2 < -0.0001) b.S1 = -b.S1;
  b.S2 = std::fabs(req.size2);
  b.S3 = req.size3;
  b.inward = b.S1 < -0.0001;
  b.fillets = std::fabs(req.size3) > dv::kMinStartShapeFillet;
  // Higher than the bulb's diameter, it has no width on the contour.
  if (b.S2 > 2 * b.radius()) return;

  {
    dv::Opened<AcDbPolyline> pl;
    if (pl.open(id, AcDb::kForRead) == Acad::eOk) {
      pl.close();
      bulbOnPolyline(id, req, b, rules);
      return;
    }
  }
  bulbOnCircle(id, req, b, rules);
}

}  // namespace
}  // namespace startshape_impl

bool GetLineSegEnds(AcGeLineSeg3d seg, bool fromStart, double d, AcGePoint3d* point, dv::AngleSnap snap) {
  using namespace startshape_impl;
  const AcGePoint3d s = seg.startPoint(), e = seg.endPoint();
  if (GetDist3d(s, e) < d) return false;
  const double a = angleOf(s, e, snap);
  *point = fromStart ? polar(s, a, d) : polar(e, a, -d);
  return true;
}

bool GetBulgeArcData(AcGeCircArc2d arc, double bulge, bool fromStart, double d, stBulgePoint* rest, AcGePoint3d* point,
                     dv::AngleSnap snap) {
  using namespace startshape_impl;
  const double theta = 4 * std::atan(std::fabs(bulge));
  const double r = arc.radius();
  if (r * theta < d) return false;
  const double rho = theta - d / r;
  const bool cw = arc.isClockWise();
  const AcGePoint3d c = flat(arc.center());
  double a = fromStart ? angleOf(c, flat(arc.endPoint()), snap) + (cw ? rho : -rho)
                       : angleOf(c, flat(arc.startPoint()), snap) + (cw ? -rho : rho);
  while (a < -1e-6) a += kTwoPi;
  while (a > kTwoPi) a -= kTwoPi;
  *point = polar(c, a, r);
  rest->pt = fromStart ? *point : flat(arc.startPoint());
  rest->bulge = std::tan(rho / 4) * (cw ? -1.0 : 1.0);
  return true;
}

void PolarPoint2d(const AcGePoint3d* vertex, const AcGePoint3d* a, const AcGePoint3d* b, const stStartShape* request,
                  AcGePoint3d* apex, dv::AngleSnap snap) {
  using namespace startshape_impl;
  const AcGePoint3d m = midpoint(*a, *b);
  *apex = flat(GetPolarPoint(*vertex, angleOf(m, *vertex, snap), request->size2));
}

namespace dv {

void startShapePass(int pass, AcDbObjectId id, const stStartShape& request, const StartShapeRules& rules) {
  using namespace startshape_impl;
  if (request.type != pass) return;
  switch (pass) {
    case 1: shape1(id, request, rules); break;
    case 2: shape2(id, request, rules); break;
    case 3: shape3(id, request, rules); break;
    case 4: shape4(id, request, rules); break;
    case 5: shape5(id, request, rules); break;
    case 6: shape6(id, request, rules); break;
    case 7: shape7(id, request, rules); break;
    case 8: shape8(id, request, rules); break;
    default: break;
  }
}

void applyStartShape(AcDbObjectId id, const stStartShape& request, const StartShapeRules& rules) {
  stStartShape copy = request;
  if (copy.type == INT_MAX) return;
  copy.type += 1;
  for (int pass = 1; pass <= 8; ++pass) startShapePass(pass, id, copy, rules);
}

void applyStartShapeCmd(const resbuf* args, PickboxRange range, const StartShapeRules& rules) {
  stStartShape req;
  dv::entry::ArgCursor a(args);
  const bool ok = a.point(req.point) && a.integer(req.type, dv::entry::IntForm::any) && a.number(req.size1) &&
                  a.number(req.size2) && a.number(req.size3);
  if (!ok) {
    acutPrintf(L"\n Parameters error!");
    return;
  }
  ads_name ss;
  const long count = selectAtPointGrowPickbox(req.point, ss, range);
  if (count < 1) return;
  AcDbObjectId kept;
  for (long k = 0; k < count; ++k) {
    ads_name name;
    AcDbObjectId id;
    if (acedSSName(ss, k, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) continue;
    kept = id;
    dv::Opened<AcDbPolyline> pl;
    if (pl.open(id, AcDb::kForRead) == Acad::eOk) {
      pl.close();
      break;
    }
  }
  acedSSFree(ss);
  if (kept.isNull()) return;
  applyStartShape(kept, req, rules);
}

}  // namespace dv
