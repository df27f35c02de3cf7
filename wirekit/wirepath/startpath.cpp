#include "startpath.h"

#include <cmath>
#include <memory>

#include "ads/ads.h"
#include "db/dbents.h"
#include "dbnames.h"
#include "dbxdata.h"
#include "geomutil.h"
#include "ge/gearc2d.h"
#include "ge/gearc3d.h"
#include "ge/gelinear2d.h"
#include "ge/gelinear3d.h"
#include "picks.h"
#include "pldir.h"
#include "plwalker.h"
#include "tangent.h"
#include "wirexdata.h"

namespace {

// Distances that decide a corner's class and tolerances of the builder.
constexpr double kProbeStep = 0.05;      // test point just beyond a line-arc corner
constexpr double kLineProbeStep = 0.1;   // test point beyond a line-line corner
constexpr double kMinFilletRadius = 0.02;
constexpr double kLocalTol = 0.0001;     // the builder's own point and vector tolerance
constexpr double kAngleTol = 0.001;      // straight, reversing and parallel directions
constexpr double kTurnTol = 3.0;         // a new arc end running past the far end of its line

const AcGeTol& localTol() {
  static const AcGeTol tol(kLocalTol, kLocalTol);
  return tol;
}

AcGePoint3d polar(const AcGePoint3d& p, double a, double d) { return GetPolarPoint(p, a, d); }
double ang(const AcGePoint3d& a, const AcGePoint3d& b) { return GetAngle(a, b); }

// Into the range from -lower to 2pi - 0.0001.
double normalise(double w, double lower = 0.0001) {
  while (w > kTwoPi - 0.0001) w -= kTwoPi;
  while (w <= -lower) w += kTwoPi;
  return w;
}

bool same2d(const AcGePoint3d& a, const AcGePoint3d& b) {
  return a.convert2d().isEqualTo(b.convert2d(), AcGeContext::gTol);
}

bool isClockwise(const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& c) {
  const AcGeCircArc2d arc(a.convert2d(), b.convert2d(), c.convert2d());
  return arc.radius() != 0.0 && arc.isClockWise();
}

AcGePoint3d vertexOf(const AcDbPolyline* pl, int i) {
  AcGePoint3d p;
  pl->getPointAt(static_cast<unsigned>(i), p);
  return AcGePoint3d(p.x, p.y, 0.0);
}
double bulgeOf(const AcDbPolyline* pl, int i) {
  double b = 0.0;
  pl->getBulgeAt(static_cast<unsigned>(i), b);
  return b;
}

// The two lines p1-p2 and p3-p4 extended both ways meet in exactly one point.
bool extendedLinesMeet(const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3, const AcGePoint3d& p4,
                       AcGePoint3d& at) {
  AcDbLine a(p1, p2), b(p3, p4);
  AcGePoint3dArray pts;
  if (a.intersectWith(&b, AcDb::kExtendBoth, pts) != Acad::eOk || pts.length() != 1) return false;
  at = AcGePoint3d(pts[0].x, pts[0].y, 0.0);
  return true;
}

// The walk over the clone P that fills N.
class Builder {
 public:
  Builder(AcDbPolyline* p, const stStartPathParam& param, std::vector<AcGePoint3d>& starts)
      : P(p), prm(param), starts_(starts), W(p) {}

  bool closedAtStart = false, isWirePath = false, hasStartHole = false;
  AcDbPolyline* N = nullptr;

  void walk() {
    for (i = 0; i < static_cast<int>(P->numVerts()); ++i) {
      P->getWidthsAt(static_cast<unsigned>(i), w0, w1);
      if (isProtected()) {
        copyVertex();
        continue;
      }
      const int code = W.GetCornerCode(i);
      if (code == 12 || code == 21) lineArc(code);
      else if (code == 22) arcArc();
      else lineLine(code);
    }
  }

 private:
  AcDbPolyline* P;
  const stStartPathParam& prm;
  std::vector<AcGePoint3d>& starts_;
  CPlineWalker W;
  int i = 0;
  double w0 = 0.0, w1 = 0.0;  // the widths of vertex i

  AcGePoint3d V(int k) const { return vertexOf(P, k); }
  double b(int k) const { return bulgeOf(P, k); }
  void addStart(const AcGePoint3d& p) { starts_.push_back(AcGePoint3d(p.x, p.y, 0.0)); }

  void append(const AcGePoint3d& p, double bulge, bool startStart = false) {
    const unsigned at = N->numVerts();
    N->addVertexAt(at, p.convert2d(), bulge, -1, -1);
    N->setWidthsAt(at, w0, startStart ? w0 : w1);
  }
  void copyVertex() { append(V(i), b(i)); }

  bool isProtected() const {
    const int n = static_cast<int>(P->numVerts());
    if (!closedAtStart) {
      if (i == 0 || i == n - 1) return true;
      const bool besideEnds = !isWirePath || (hasStartHole && (prm.entryKeep.IsEmpty() || prm.entryKeep == L"N"));
      if (besideEnds && (i == 1 || i == n - 2)) return true;
    }
    const AcGePoint3d at = V(i);
    return HasStartMarkerAt(kStartMarkerBlock, &at);
  }

  // ---- a line meeting an arc ----
  void lineArc(int code) {
    const int prev = W.PrevIndex(i), next = W.NextIndex(i);
    const int arcIndex = code == 12 ? i : prev;
    const AcGePoint3d F = code == 12 ? V(prev) : V(next);
    const AcGePoint3d E = code == 12 ? V(next) : V(prev);
    const double arcBulge = b(arcIndex);
    AcGeCircArc3d arc;
    if (P->getArcSegAt(static_cast<unsigned>(arcIndex), arc) != Acad::eOk) return copyVertex();
    const AcGePoint3d Vi = V(i);
    const AcGeLineSeg3d L(Vi, F);
    const double a = ang(Vi, F);
    const AcGePoint3d C = arc.center();
    const double r = arc.radius();
    const bool upNormal = arc.normal().isEqualTo(AcGeVector3d::kZAxis, AcGeContext::gTol);

    if (IsLineTangentToArcRel(arc, L, prm.tangentPercent)) return lineLine(code);

    const AcGePoint3d X = polar(Vi, ang(F, Vi), kProbeStep);
    double s = 0.0;
    if (TestPointInPline(P, X) == 0) {
      s = prm.concaveRadius;
    } else {
      s = prm.convexRadius;
      if (s == 0.0) addStart(Vi);
      if (prm.minArcRadius >= r) return copyVertex();
    }
    const AcGePoint3d Y = polar(Vi, a, kProbeStep);
    const bool inside = arc.isInside(Y);
    if (s == 0.0 || std::fabs(r - s) < 0.0001) return copyVertex();

    double p = (code == 12) == upNormal ? a - kHalfPi : a + kHalfPi;
    if (!inside) p += kPi;
    p = normalise(p);

    const AcGeTol& tangentTol = inside ? AcGeContext::gTol : localTol();
    AcGePoint3d Q, Ta, Tl;
    for (;; s /= 2.0) {
      if (s < kMinFilletRadius) return copyVertex();
      const AcGeCircArc3d K(C, AcGeVector3d::kZAxis, inside ? r - s : r + s);
      const AcGePoint3d o1 = polar(Vi, p, s), o2 = polar(F, p, s);
      const AcGeLine3d offsetLine(o1, o2);
      int count = 0;
      AcGePoint3d q1, q2;
      if (!K.intersectWith(offsetLine, count, q1, q2) || count != 2) continue;
      Q = o1.distanceTo(q1) < o1.distanceTo(q2) ? q1 : q2;
      const AcGeCircArc3d fillet(Q, AcGeVector3d::kZAxis, s);
      AcGePoint3d t1, t2;
      if (!fillet.intersectWith(arc, count, t1, t2, tangentTol) || count < 1) continue;
      Ta = AcGePoint3d(t1.x, t1.y, 0.0);
      if (!fillet.intersectWith(L, count, t1, t2, tangentTol) || count < 1) continue;
      Tl = AcGePoint3d(t1.x, t1.y, 0.0);
      break;
    }

    double w = normalise(ang(Q, Ta) - ang(Q, Tl));
    if (w > kPi) w = kTwoPi - w;
    double fb = std::tan(w / 4.0);
    if (code == 12 ? isClockwise(Tl, Vi, Ta) : isClockwise(Ta, Vi, Tl)) fb = -fb;

    double sweep = 0.0;
    if (code == 12) sweep = upNormal ? ang(C, E) - ang(C, Ta) : ang(C, Ta) - ang(C, E);
    else sweep = upNormal ? ang(C, Ta) - ang(C, E) : ang(C, E) - ang(C, Ta);
    double rb = std::fabs(std::tan(normalise(sweep) / 4.0));
    const double signBound = (code == 21 && !inside) ? -1e-5 : 1e-5;
    if (arcBulge < signBound) rb = -rb;

    if (code == 12) {
      append(Tl, fb, true);
      append(Ta, rb);
      P->setPointAt(static_cast<unsigned>(i), Tl.convert2d());
      P->setBulgeAt(static_cast<unsigned>(i), fb);
      P->addVertexAt(static_cast<unsigned>(i + 1), Ta.convert2d(), rb, -1, -1);
    } else {
      if (N->numVerts() > 0) N->setBulgeAt(N->numVerts() - 1, rb);
      append(Ta, fb, true);
      append(Tl, 0.0);
      P->setBulgeAt(static_cast<unsigned>(prev), rb);
      P->addVertexAt(static_cast<unsigned>(i), Ta.convert2d(), fb, -1, -1);
      P->setPointAt(static_cast<unsigned>(i + 1), Tl.convert2d());
    }
    W.Attach(P);
    ++i;
  }

  // ---- two arcs ----
  static bool offsetArc(const AcGeCircArc3d& arc, double d, AcGeCircArc3d& out) {
    AcGeVoidPointerArray curves;
    arc.getTrimmedOffset(d, arc.normal(), curves, AcGe::kFillet);
    bool ok = false;
    for (int k = 0; k < curves.length(); ++k) {
      auto* c = static_cast<AcGeCurve3d*>(curves[k]);
      if (!ok && c->isKindOf(AcGe::kCircArc3d)) {
        out = *static_cast<AcGeCircArc3d*>(c);
        ok = true;
      }
      delete c;
    }
    return ok;
  }
  // The meeting point of two arcs nearer V (of two the first on a tie).
  static bool nearerMeeting(const AcGeCircArc3d& a, const AcGeCircArc3d& b, const AcGePoint3d& v, AcGePoint3d& at) {
    int count = 0;
    AcGePoint3d p1, p2;
    if (!a.intersectWith(b, count, p1, p2) || count < 1) return false;
    at = (count == 2 && v.distanceTo(p2) < v.distanceTo(p1)) ? p2 : p1;
    at.z = 0.0;
    return true;
  }

  void arcArc() {
    const int prev = W.PrevIndex(i), next = W.NextIndex(i);
    AcGeCircArc3d A1, A2;
    if (P->getArcSegAt(static_cast<unsigned>(prev), A1) != Acad::eOk ||
        P->getArcSegAt(static_cast<unsigned>(i), A2) != Acad::eOk)
      return copyVertex();
    const double r1 = A1.radius(), r2 = A2.radius();
    const double d = A1.center().distanceTo(A2.center());
    const double t = prm.tangentPercent * std::min(r1, r2) * 0.01;
    if (d - (r1 + r2) >= -t || d - std::fabs(r1 - r2) <= t) return copyVertex();

    const AcGePoint3d Vi = V(i);
    constexpr double kProbe = 0.001;
    const double signs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    AcGeCircArc3d plus1, minus1, plus2, minus2;
    if (!offsetArc(A1, kProbe, plus1) || !offsetArc(A1, -kProbe, minus1) || !offsetArc(A2, kProbe, plus2) ||
        !offsetArc(A2, -kProbe, minus2))
      return copyVertex();
    AcGePoint3d G;
    int pair = -1;
    for (int k = 0; k < 4 && pair < 0; ++k) {
      const AcGeCircArc3d& o1 = signs[k][0] > 0 ? plus1 : minus1;
      const AcGeCircArc3d& o2 = signs[k][1] > 0 ? plus2 : minus2;
      if (nearerMeeting(o1, o2, Vi, G)) pair = k;
    }
    if (pair < 0) return copyVertex();

    double s = 0.0;
    if (TestPointInPline(P, G) == 0) {
      s = prm.convexRadius;
      if (prm.minArcRadius >= r1 || prm.minArcRadius >= r2) return copyVertex();
      if (s == 0.0) addStart(Vi);
    } else {
      s = prm.concaveRadius;
    }
    if (std::fabs(s) < 0.0001) return copyVertex();
    AcGeCircArc3d o1, o2;
    if (!offsetArc(A1, signs[pair][0] * s, o1) || !offsetArc(A2, signs[pair][1] * s, o2)) return copyVertex();
    AcGePoint3d Q;
    if (!nearerMeeting(o1, o2, Vi, Q)) return copyVertex();
    AcGePoint3d T1 = A1.closestPointTo(Q), T2 = A2.closestPointTo(Q);
    T1.z = T2.z = 0.0;

    double w = normalise(ang(Q, T2) - ang(Q, T1));
    if (w > kPi) w = kTwoPi - w;
    double fb = std::tan(w / 4.0);
    if (isClockwise(T1, Vi, T2)) fb = -fb;

    const AcGePoint3d C1 = A1.center(), C2 = A2.center();
    const bool up1 = A1.normal().isEqualTo(AcGeVector3d::kZAxis, AcGeContext::gTol);
    const bool up2 = A2.normal().isEqualTo(AcGeVector3d::kZAxis, AcGeContext::gTol);
    const AcGePoint3d Vp = V(prev), Vn = V(next);
    const double w1 = normalise(up1 ? ang(C1, T1) - ang(C1, Vp) : ang(C1, Vp) - ang(C1, T1), 1e-6);
    const double w2 = normalise(up2 ? ang(C2, Vn) - ang(C2, T2) : ang(C2, T2) - ang(C2, Vn), 1e-6);
    double r1b = std::fabs(std::tan(w1 / 4.0));
    double r2b = std::fabs(std::tan(w2 / 4.0));
    if (b(prev) < -1e-6) r1b = -r1b;
    if (b(i) < -1e-6) r2b = -r2b;

    if (N->numVerts() > 0) N->setBulgeAt(N->numVerts() - 1, r1b);
    P->setBulgeAt(static_cast<unsigned>(prev), r1b);
    append(T1, fb);
    P->setPointAt(static_cast<unsigned>(i), T1.convert2d());
    P->setBulgeAt(static_cast<unsigned>(i), fb);
    append(T2, r2b);
    P->addVertexAt(static_cast<unsigned>(i + 1), T2.convert2d(), r2b, -1, -1);
    W.Attach(P);
    ++i;
  }

  // ---- line-line corners and arcs between two lines ----
  void lineLine(int code) {
    const double bi = b(i);
    const int next = W.NextIndex(i);
    const bool arcBetweenLines = code == 12 && W.GetCornerCode(next) == 21;
    if (code != 11 && !arcBetweenLines) return copyVertex();
    if (code == 11 && (prm.cornerMode.IsEmpty() || prm.cornerMode == L"P")) return copyVertex();
    if (std::fabs(std::fabs(bi) - 1.0) < 0.0001) return copyVertex();
    if (std::fabs(bi) > 0.001) return arcBetween();
    sharpCorner();
  }

  void arcBetween() {
    const int prev = W.PrevIndex(i), next = W.NextIndex(i), nn = W.NextIndex(next);
    AcGeCircArc2d arc;
    if (P->getArcSegAt(static_cast<unsigned>(i), arc) != Acad::eOk) return copyVertex();
    const double r = arc.radius();
    AcGeLineSeg2d chord;
    GetArcEndChord(arc, true, chord);
    const AcGePoint3d cs = dv::onXY(chord.startPoint()), ce = dv::onXY(chord.endPoint());
    const AcGePoint3d X = polar(ce, ang(cs, ce), kProbeStep);
    const int where = TestPointInPline(P, X);
    double s = 0.0;
    bool convex = false;
    if (where == 1 && r <= prm.convexArcMax + 0.0001) {
      s = prm.convexRadius;
      convex = true;
    } else if (where == 0 && r <= prm.concaveArcMax + 0.0001) {
      s = prm.concaveRadius;
    } else {
      return copyVertex();
    }
    const AcGePoint3d Vp = V(prev), Vi = V(i), Vn = V(next), Vnn = V(nn);
    AcGePoint3d K;
    if (!extendedLinesMeet(Vp, Vi, Vn, Vnn, K)) return copyVertex();
    if (s == 0.0) {
      append(K, 0.0);
      if (i == static_cast<int>(P->numVerts()) - 1 && N->numVerts() > 1) N->removeVertexAt(0);
      if (convex) addStart(K);
      ++i;
      return;
    }
    const double d = K.distanceTo(Vi) * s / r;
    const AcGePoint3d T1 = polar(K, ang(K, Vi), d), T2 = polar(K, ang(K, Vn), d);
    if ((!same2d(T1, Vp) && std::fabs(ang(Vp, Vi) - ang(Vp, T1)) > kTurnTol) ||
        (!same2d(T2, Vnn) && std::fabs(ang(Vnn, Vn) - ang(Vnn, T2)) >= kTurnTol))
      return copyVertex();
    append(T1, b(i));
    append(T2, 0.0);
    ++i;
  }

  void sharpCorner() {
    const int prev = W.PrevIndex(i), next = W.NextIndex(i);
    const AcGePoint3d Vp = V(prev), Vi = V(i), Vn = V(next);
    const double aP = ang(Vi, Vp), aN = ang(Vi, Vn);
    const AcGePoint3d X = polar(Vi, aP, -kLineProbeStep);
    const int where = TestPointInPline(P, X);
    if (where < 0) return copyVertex();
    const double s = where == 0 ? prm.concaveRadius : prm.convexRadius;
    if (s == 0.0) {
      copyVertex();
      if (where == 1) {
        const double d = normalise(aP - aN);
        if (std::fabs(d) >= kAngleTol && std::fabs(d - kPi) >= kAngleTol && std::fabs(d - kTwoPi) >= kAngleTol)
          addStart(Vi);
      }
      return;
    }
    double th = std::fmod(aP - aN, kTwoPi);
    if (th < 0.0) th += kTwoPi;
    if (std::fabs(th) < kAngleTol || std::fabs(th - kPi) < kAngleTol) return copyVertex();
    if (th > kPi) th = kTwoPi - th;
    double t = s / std::tan(th / 2.0);
    const double m = std::min(Vp.distanceTo(Vi), Vn.distanceTo(Vi));
    if (m - t < 1e-6) t = m / 2.0;
    const AcGePoint3d T1 = polar(Vi, aP, t), T2 = polar(Vi, aN, t);
    double fb = std::tan((kPi - th) / 4.0);
    if (isClockwise(T1, X, T2)) fb = -fb;
    append(T1, fb);
    append(T2, 0.0);
  }
};

// The pass over the finished path that pushes sharp tips outward.
void pushTips(AcDbPolyline* N, const stStartPathParam& prm) {
  const double limit = prm.sharpAngle * kPi / 180.0;
  CPlineWalker W(N);
  for (int i = 0; i < static_cast<int>(N->numVerts()); ++i) {
    const int prev = W.PrevIndex(i), next = W.NextIndex(i), nn = W.NextIndex(next);
    const AcGePoint3d Vp = vertexOf(N, prev), Vi = vertexOf(N, i), Vn = vertexOf(N, next), Vnn = vertexOf(N, nn);
    const int code = W.GetCornerCode(i);
    if (code == 11) {
      if (same2d(Vi, Vp) || same2d(Vi, Vn)) continue;
      double d = ang(Vi, Vp) - ang(Vi, Vn);
      if (std::fabs(d) <= kAngleTol) continue;
      while (d < -1e-6) d += kTwoPi;
      if (std::fabs(d - kPi) <= kAngleTol) continue;
      if (d > kPi) d = kTwoPi - d;
      if (d > limit) continue;
      const AcGePoint3d M((Vp.x + Vn.x) / 2.0, (Vp.y + Vn.y) / 2.0, 0.0);
      N->setPointAt(static_cast<unsigned>(i), polar(Vi, ang(M, Vi), prm.sharpExtend).convert2d());
    } else if (code == 12 && W.GetCornerCode(next) == 21) {
      if (same2d(Vi, Vp) || same2d(Vn, Vi) || same2d(Vnn, Vn)) continue;
      const double a1 = ang(Vi, Vp), a2 = ang(Vn, Vnn);
      bool push = std::fabs(a1 - a2) <= kAngleTol;
      if (!push) {
        AcGePoint3d K;
        if (!extendedLinesMeet(Vp, Vi, Vn, Vnn, K)) continue;
        double d = a1 - a2;
        if (d < 0.0) d += kTwoPi;
        if (d > kPi) d = kTwoPi - d;
        push = std::fabs(a1 - ang(K, Vi)) <= kAngleTol && d <= limit;
      }
      if (!push) continue;
      N->setPointAt(static_cast<unsigned>(i), polar(Vi, a1, -prm.sharpExtend).convert2d());
      N->setPointAt(static_cast<unsigned>(next), polar(Vn, a2, -prm.sharpExtend).convert2d());
    }
  }
}

}  // namespace

bool HasStartMarkerAt(const wchar_t* blockName, const AcGePoint3d* point) {
  ads_name ss = {0, 0};
  if (SelectAtPoint(*point, ss) <= 0) return false;
  bool found = false;
  Adesk::Int32 count = 0;
  acedSSLength(ss, &count);
  for (Adesk::Int32 k = 0; k < count && !found; ++k) {
    ads_name e = {0, 0};
    if (acedSSName(ss, k, e) != RTNORM) continue;
    AcDbObjectId id;
    if (acdbGetObjectId(id, e) != Acad::eOk || id.isNull()) continue;
    CString name;
    found = GetBlockName(id, name) && name == blockName;
  }
  acedSSFree(ss);
  return found;
}

AcDbPolyline* BuildStartPath(const AcDbEntity* source, const stStartPathParam* param,
                             std::vector<AcGePoint3d>& starts) {
  if (source == nullptr || param == nullptr) return nullptr;
  AcRxObject* copy = source->clone();
  if (copy == nullptr) return nullptr;
  if (!copy->isA()->isDerivedFrom(AcDbPolyline::desc())) {
    delete copy;
    return nullptr;
  }
  std::unique_ptr<AcDbPolyline> P(static_cast<AcDbPolyline*>(copy));
  const auto* src = static_cast<const AcDbPolyline*>(source);

  for (int k = 0; k + 1 < static_cast<int>(P->numVerts());) {
    if (same2d(vertexOf(P.get(), k), vertexOf(P.get(), k + 1))) P->removeVertexAt(static_cast<unsigned>(k));
    else ++k;
  }

  Builder build(P.get(), *param, starts);
  build.closedAtStart = P->isClosed();
  if (!build.closedAtStart) {
    const int n = static_cast<int>(P->numVerts());
    if (n < 3) return nullptr;
    if (same2d(vertexOf(P.get(), 1), vertexOf(P.get(), n - 1))) {
      P->removeVertexAt(0);
      P->setBulgeAt(P->numVerts() - 1, 0.0);
      build.isWirePath = true;
      build.hasStartHole = EntHasXData(source->objectId(), kWirOilApp);
    }
    P->setClosed(true);
  }

  auto N = std::make_unique<AcDbPolyline>();
  build.N = N.get();
  build.walk();
  P.reset();

  N->setClosed(true);
  pushTips(N.get(), *param);

  if (!build.closedAtStart) {
    N->setClosed(false);
    if (build.isWirePath) {
      AcGePoint2d first;
      N->getPointAt(0, first);
      N->addVertexAt(N->numVerts(), first, 0.0, -1, -1);
      AcGePoint2d start;
      double sw = 0.0, ew = 0.0;
      src->getPointAt(0, start);
      src->getWidthsAt(0, sw, ew);
      N->addVertexAt(0, start, 0.0, sw, ew);
    }
  }
  if (param->layer == kSourceLayerKeyword) {
    ACHAR* name = source->layer();
    N->setLayer(name);
    acutDelBuffer(name);
  } else {
    N->setLayer(param->layer);
  }
  return N.release();
}
