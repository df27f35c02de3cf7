/*
 * Computes the fillet at one vertex of a polyline clone, choosing a builder by the corner code
 * CPlineWalker reports. For a line-arc corner (codes 12, 21), the fillet's centre is where the
 * line, offset by the radius, meets the arc's circle, also offset by the radius. For an arc-arc
 * corner (22), it is where offsets of both arcs meet; small probe offsets first find the side of
 * each arc. Every other corner, and two arcs whose circles lie apart or touch from outside, are
 * filleted as two straight chords. Each builder writes three points, all with z set to 0: the
 * previous vertex with its trimmed segment's bulge, the fillet's start with the fillet's bulge,
 * and the fillet's end with the following trimmed segment's bulge.
 */
#include "plfillet.h"

#include <cmath>
#include <memory>

#include "ge/gearc3d.h"
#include "ge/gelinear3d.h"
#include "geomutil.h"
#include "plwalker.h"

namespace plfillet_impl {
namespace {

// The fillet's own tolerance for meeting the segments.
const AcGeTol kFilletTol(0.0001, 0.0001);
// Below this radius a line-arc fillet stops shrinking.
constexpr double kMinShrinkRadius = 0.02;

// Into (-0.0001, 2pi - 0.0001].
double normalised(double a) {
  while (a - kTwoPi > -0.0001) a -= kTwoPi;
  while (a <= -0.0001) a += kTwoPi;
  return a;
}
// Into (-1e-6, 2pi - 1e-6].
double sweepRange(double s) {
  while (s - kTwoPi > -1e-6) s -= kTwoPi;
  while (s <= -1e-6) s += kTwoPi;
  return s;
}

// The sweeps below are measured counter-clockwise for an arc whose normal is +Z and the other way
// for any other normal.
bool isUp(const AcGeVector3d& n) { return n.isEqualTo(AcGeVector3d::kZAxis); }

// Whether the plan arc through a, b and c, in that order, turns clockwise; z is dropped.
bool clockwise3(const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& c) {
  return AcGeCircArc2d(a.convert2d(), b.convert2d(), c.convert2d()).isClockWise();
}

// Vertex i put on z = 0, so the distances and angles below stay in plan.
AcGePoint3d vertexAt(const AcDbPolyline* pl, int i) {
  AcGePoint3d p;
  pl->getPointAt(static_cast<unsigned>(i), p);
  return AcGePoint3d(p.x, p.y, 0.0);
}

// Code 11 and every corner that is not line-arc or arc-arc: the segments as
// the chords to the neighbouring vertices.
bool twoLines(const AcGePoint3d& V, const AcGePoint3d& P, const AcGePoint3d& Q, double r, bool allowShrink,
              stBulgePoint out[3]) {
  // d is the turn from the next leg to the previous one, brought into [0, 2pi]; near 0 or pi the
  // legs lie on one line or double back, and no fillet fits.
  const double t1 = GetAngle(V, P);
  const double t2 = GetAngle(V, Q);
  double d = t1 - t2;
  while (d < 0) d += kTwoPi;
  while (d > kTwoPi) d -= kTwoPi;
  if (std::fabs(d) < 0.001 || std::fabs(d - kPi) < 0.001) return false;
  // alpha is the interior angle, at most pi, and the tangent length is r / tan(alpha / 2): a right
  // corner with r = 2 gives l = 2, and a 60-degree corner gives 2 / tan(30°) ≈ 3.46.
  const double alpha = d <= kPi ? d : kTwoPi - d;
  double l = std::fabs(r / std::tan(alpha / 2));
  const double m = std::min(GetDist3d(V, P), GetDist3d(V, Q));
  // When the shorter leg cannot hold the tangent length, shrinking puts both tangent points
  // halfway along it; the fillet's radius then follows from l rather than from r.
  if (m - l < -1e-6) {
    if (!allowShrink) return false;
    l = m / 2;
  }
  const AcGePoint3d T1 = GetPolarPoint(V, t1, l);
  const AcGePoint3d T2 = GetPolarPoint(V, t2, l);
  // The fillet sweeps pi - alpha, and a bulge is tan(sweep / 4); its sign is the turn from T1,
  // past a point 0.1 beyond V on P's line, to T2.
  double b = std::fabs(std::tan((kPi - alpha) / 4));
  if (clockwise3(T1, GetPolarPoint(V, t1, -0.1), T2)) b = -b;
  // The segment from P stays straight, and the segment after T2 is the rest of the line to Q.
  out[0] = {P, 0.0};
  out[1] = {T1, b};
  out[2] = {T2, 0.0};
  return true;
}

// Codes 12 and 21.
bool lineAndArc(const AcDbPolyline* pl, int v, int p, int q, int code, double r, bool allowShrink,
                stBulgePoint out[3]) {
  // Code 21 has the arc as segment p, ending at v, with the line leaving v; code 12 has the line
  // arriving at v and the arc as segment v. F is the line's far end and E the arc's far end.
  const bool arcFirst = code == 21;
  const int arcIndex = arcFirst ? p : v;
  AcGeCircArc3d A;
  if (pl->getArcSegAt(static_cast<unsigned>(arcIndex), A) != Acad::eOk) return false;
  double betaA = 0.0;
  pl->getBulgeAt(static_cast<unsigned>(arcIndex), betaA);
  const AcGePoint3d V = vertexAt(pl, v);
  const AcGePoint3d F = vertexAt(pl, arcFirst ? q : p);
  const AcGePoint3d E = vertexAt(pl, arcFirst ? p : q);
  const AcGeLineSeg3d L(V, F);
  const AcGePoint3d K(A.center().x, A.center().y, 0.0);
  const double R = A.radius();

  // A line that continues the arc tangentially needs no fillet.
  if (IsLineTangentToArc(A, L)) return false;
  const double theta = GetAngle(V, F);
  // A probe 0.05 along the line tells whether the line heads into the arc's circle. Together with
  // the arc's normal and which segment comes first, this fixes the side phi to which the line is
  // offset.
  const AcGePoint3d Q = GetPolarPoint(V, theta, 0.05);
  const bool up = isUp(A.normal());
  const bool inside = A.isInside(AcGePoint3d(Q.x, Q.y, A.center().z));
  // The side of the line the fillet's centre lies on.
  const bool plus = inside == arcFirst ? up : !up;
  const double phi = normalised(theta + (plus ? kHalfPi : -kHalfPi));

  AcGePoint3d C, Ta, Tl;
  for (;;) {
    bool met = false;
    // The centre lies r from both curves: on the circle concentric with the arc (radius R - r
    // inside, R + r outside) and on the line moved r towards phi. Of two meetings, the one nearer
    // V1 is taken. Inside with r >= R, the concentric circle has no radius and the try fails.
    const AcGeCircArc3d O(K, AcGeVector3d::kZAxis, inside ? R - r : R + r);
    const AcGePoint3d V1 = GetPolarPoint(V, phi, r);
    const AcGePoint3d F1 = GetPolarPoint(F, phi, r);
    int n = 0;
    AcGePoint3d c1, c2;
    if (O.radius() > 0 && O.intersectWith(AcGeLine3d(V1, F1), n, c1, c2) && n == 2) {
      C = GetDist3d(c2, V1) > GetDist3d(c1, V1) ? c1 : c2;
      const AcGeCircArc3d fillet(C, AcGeVector3d::kZAxis, r);
      AcGePoint3d x1, x2;
      int na = 0, nl = 0;
      // The tangent points are the fillet circle's first meetings with the arc and with the line,
      // within kFilletTol.
      if (fillet.intersectWith(A, na, x1, x2, kFilletTol) && na >= 1) {
        Ta = x1;
        if (fillet.intersectWith(L, nl, x1, x2, kFilletTol) && nl >= 1) {
          Tl = x1;
          met = true;
        }
      }
    }
    if (met) break;
    // The test comes before the halving, so r = 0.03 still gets one try at 0.015, and then the
    // function gives up.
    if (r < kMinShrinkRadius || !allowShrink) return false;
    r /= 2;
  }

  // The fillet's sweep is the angle at C between its tangent points, at most a half turn; its sign
  // follows the side and the arc's bulge.
  double d = normalised(GetAngle(C, Ta) - GetAngle(C, Tl));
  if (d > kPi) d = kTwoPi - d;
  double b = std::tan(d / 4);
  if (inside ? betaA < 1e-6 : betaA > 0.00001) b = -b;

  // The trimmed arc keeps its far end E and now ends or starts at Ta; its sweep about K is read in
  // the arc's turning sense.
  const double a1 = GetAngle(K, Ta);
  const double a2 = GetAngle(K, E);
  if (arcFirst) {
    const double s = normalised(up ? a1 - a2 : a2 - a1);
    double b0 = std::tan(s / 4);
    if (inside ? betaA < 0.00001 : betaA < -0.00001) b0 = -b0;
    out[0] = {E, b0};
    out[1] = {Ta, b};
    out[2] = {Tl, 0.0};
  } else {
    const double s = normalised(up ? a2 - a1 : a1 - a2);
    double b2 = std::tan(s / 4);
    if (betaA < 0.00001) b2 = -b2;
    out[0] = {vertexAt(pl, p), 0.0};
    out[1] = {Tl, b};
    out[2] = {Ta, b2};
  }
  for (int i = 0; i < 3; ++i) out[i].pt.z = 0.0;
  return true;
}

// The first curve of an arc's offset by d about its own normal; null when
// there is none.
std::unique_ptr<AcGeCurve3d> offsetOf(const AcGeCircArc3d& arc, double d) {
  // The curves returned are owned here: the first is kept and the rest are freed at once.
  AcGeVoidPointerArray curves;
  arc.getTrimmedOffset(d, arc.normal(), curves, AcGe::kFillet);
  std::unique_ptr<AcGeCurve3d> first;
  for (int i = 0; i < curves.length(); ++i) {
    auto* c = static_cast<AcGeCurve3d*>(curves[i]);
    if (i == 0) first.reset(c);
    else delete c;
  }
  return first;
}

// Only two circular arcs count; n starts at 0 so that a failed test reports no meetings.
bool arcsMeet(const AcGeCurve3d* a, const AcGeCurve3d* b, int& n, AcGePoint3d& p1, AcGePoint3d& p2) {
  n = 0;
  const auto* arcA = dynamic_cast<const AcGeCircArc3d*>(a);
  const auto* arcB = dynamic_cast<const AcGeCircArc3d*>(b);
  return arcA && arcB && arcA->intersectWith(*arcB, n, p1, p2) && n > 0;
}

// kTouching sends the corner to the chord fillet; kFailed ends it with no fillet.
enum class ArcCorner { kFilleted, kFailed, kTouching };

// Code 22.
ArcCorner twoArcs(const AcDbPolyline* pl, int v, int p, int q, double r, stBulgePoint out[3]) {
  AcGeCircArc3d A1, A2;
  if (pl->getArcSegAt(static_cast<unsigned>(p), A1) != Acad::eOk ||
      pl->getArcSegAt(static_cast<unsigned>(v), A2) != Acad::eOk)
    return ArcCorner::kFailed;
  double beta1 = 0.0, beta2 = 0.0;
  pl->getBulgeAt(static_cast<unsigned>(p), beta1);
  pl->getBulgeAt(static_cast<unsigned>(v), beta2);
  const AcGePoint3d K1 = A1.center(), K2 = A2.center();
  // Circles apart or touching from outside (within 0.0001) have no arc-arc fillet, so the chords
  // are filleted instead.
  if (GetDist3d(K1, K2) - (A1.radius() + A2.radius()) >= -0.0001) return ArcCorner::kTouching;

  // Which side of each arc the fillet lies on: the first pair of small
  // offsets that meet.
  std::unique_ptr<AcGeCurve3d> probe1[2] = {offsetOf(A1, 0.01), offsetOf(A1, -0.01)};
  std::unique_ptr<AcGeCurve3d> probe2[2] = {offsetOf(A2, 0.01), offsetOf(A2, -0.01)};
  for (const auto& c : probe1)
    if (!c) return ArcCorner::kFailed;
  for (const auto& c : probe2)
    if (!c) return ArcCorner::kFailed;
  double s1 = 0, s2 = 0;
  // Pairs are tried as (+,+), (+,-), (-,+), (-,-); the outer loop stops once signs are set, and
  // those signs give the side to which each arc is offset by r.
  for (int i1 = 0; i1 < 2 && s1 == 0; ++i1)
    for (int i2 = 0; i2 < 2; ++i2) {
      int n = 0;
      AcGePoint3d x1, x2;
      if (arcsMeet(probe1[i1].get(), probe2[i2].get(), n, x1, x2)) {
        s1 = i1 == 0 ? 1 : -1;
        s2 = i2 == 0 ? 1 : -1;
        break;
      }
    }
  if (s1 == 0) return ArcCorner::kFailed;
  if (std::fabs(r) < 0.0001) return ArcCorner::kFailed;

  const std::unique_ptr<AcGeCurve3d> O1 = offsetOf(A1, s1 * r);
  const std::unique_ptr<AcGeCurve3d> O2 = offsetOf(A2, s2 * r);
  if (!O1 || !O2) return ArcCorner::kFailed;
  int n = 0;
  AcGePoint3d c1, c2;
  if (!arcsMeet(O1.get(), O2.get(), n, c1, c2)) return ArcCorner::kFailed;
  const AcGePoint3d V = vertexAt(pl, v);
  AcGePoint3d C = c1;
  // Of two meetings, the centre nearer the vertex is taken.
  if (n == 2 && GetDist3d(c2, V) < GetDist3d(c1, V)) C = c2;

  // The tangent points are the centre's nearest points on each arc.
  const AcGePoint3d T1 = A1.closestPointTo(C);
  const AcGePoint3d T2 = A2.closestPointTo(C);
  double d = normalised(GetAngle(C, T1) - GetAngle(C, T2));
  if (d > kPi) d = kTwoPi - d;
  double b = std::tan(d / 4);
  if (clockwise3(T1, V, T2)) b = -b;

  const AcGePoint3d P = vertexAt(pl, p), Q = vertexAt(pl, q);
  // The first arc keeps P and is cut at T1; the second starts at T2 and keeps Q. Each sweep is
  // read about its own centre in its arc's turning sense and signed like its old bulge.
  const double a = GetAngle(K1, P), t1 = GetAngle(K1, T1);
  double b0 = std::tan(sweepRange(isUp(A1.normal()) ? t1 - a : a - t1) / 4);
  if (beta1 < -1e-6) b0 = -b0;
  const double t2 = GetAngle(K2, T2), e = GetAngle(K2, Q);
  double b2 = std::tan(sweepRange(isUp(A2.normal()) ? e - t2 : t2 - e) / 4);
  if (beta2 < -1e-6) b2 = -b2;
  out[0] = {P, b0};
  out[1] = {AcGePoint3d(T1.x, T1.y, 0.0), b};
  out[2] = {AcGePoint3d(T2.x, T2.y, 0.0), b2};
  return ArcCorner::kFilleted;
}

}  // namespace
}  // namespace plfillet_impl

bool FilletPlineVertex(const AcDbPolyline* pl, int vertex, double radius, stBulgePoint result[3], bool allowShrink) {
  using namespace plfillet_impl;
  if (radius == 0.0 || pl == nullptr) return false;
  // The clone is owned by copy and freed on every return.
  std::unique_ptr<AcRxObject> copy(pl->clone());
  AcDbPolyline* c = AcDbPolyline::cast(copy.get());
  if (c == nullptr) return false;

  // Closing an open polyline adds the segment from the last vertex back to vertex 0, so both end
  // vertices have two neighbours.
  if (!c->isClosed()) {
    const unsigned n = c->numVerts();
    AcGePoint3d v1, last;
    if (n > 2 && c->getPointAt(1, v1) == Acad::eOk && c->getPointAt(n - 1, last) == Acad::eOk &&
        v1.isEqualTo(last)) {
      if (vertex == 0) return false;
      c->removeVertexAt(0);
      --vertex;
    }
    c->setClosed(true);
  }
  const int n = static_cast<int>(c->numVerts());
  if (vertex < 0 || vertex >= n || n < 2) return false;

  CPlineWalker walker(c);
  const int p = walker.PrevIndex(vertex);
  const int q = walker.NextIndex(vertex);
  const int code = walker.GetCornerCode(vertex);
  stBulgePoint out[3];
  bool done = false;
  if (code == 12 || code == 21) {
    done = lineAndArc(c, vertex, p, q, code, radius, allowShrink, out);
  } else {
    ArcCorner arcs = ArcCorner::kTouching;
    if (code == 22) arcs = twoArcs(c, vertex, p, q, radius, out);
    if (arcs == ArcCorner::kFilleted) done = true;
    else if (arcs == ArcCorner::kTouching)
      done = twoLines(vertexAt(c, vertex), vertexAt(c, p), vertexAt(c, q), radius, allowShrink, out);
  }
  if (!done) return false;
  // result is written only on success.
  for (int i = 0; i < 3; ++i) result[i] = out[i];
  return true;
}
