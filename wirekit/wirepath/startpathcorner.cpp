/*
 * Re-makes the rounded corners of a path already in the drawing. PostProcessPathSegs walks the
 * vertices; an arc tangent to both neighbours and within the convex or concave arc limit gets that
 * side's radius. The side is chosen by testing a point just past the arc against a closed copy of
 * the path. FilletPathCorner then meets the two neighbouring segments, read by GetSegAtIndex, at a
 * point X, and either joins them there (radius 0) or fillets X through a temporary three-vertex
 * polyline. The pass keeps the path open for read and closes it before each fillet, which opens
 * the path itself.
 */
#include "startpathcorner.h"

#include <cmath>
#include <memory>

#include "commonrules.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "geomutil.h"
#include "ge/gearc2d.h"
#include "ge/gearc3d.h"
#include "ge/gelinear2d.h"
#include "ge/gelinear3d.h"
#include "plfillet.h"
#include "pldir.h"
#include "tangent.h"

namespace {

constexpr double kArcLimitTol = 0.0001;  // added to the arc limits; also the "already that radius" test
constexpr double kCornerPassLineBulge = 0.0001;    // below this a segment is a line for the pass
constexpr double kFlatBulge = 0.001;     // arcs at most this flat are left alone
constexpr double kArcProbeStep = 0.05;      // test point just past an arc's start
// A sharp corner made a second time at one index is no progress; the pass
// goes on with the next index after this many.
constexpr int kMaxRepeats = 8;

double ang2(const AcGePoint2d& a, const AcGePoint2d& b) { return GetAngle(dv::onXY(a), dv::onXY(b)); }

// The sweep reduced below 2pi - 0.0001 and raised above -lower.
double normaliseSweep(double w, double lower = 0.0001) {
  while (w > kTwoPi - 0.0001) w -= kTwoPi;
  while (w <= -lower) w += kTwoPi;
  // With the default lower, a sweep of -0.5 becomes 2pi - 0.5 and one of 7 becomes 7 - 2pi; a
  // negative lower also raises sweeps up to its size by a full turn.
  return w;
}

// The bulge of the part of arc a from P to Q, both on its circle.
double partBulge(const AcGeCircArc2d& a, const AcGePoint2d& P, const AcGePoint2d& Q, double lower = 0.0001) {
  const AcGePoint2d c = a.center();
  const bool cw = a.isClockWise();
  // The sweep runs in the arc's own direction: a counter-clockwise arc from angle 0 to pi/2 gives
  // w = pi/2 and bulge tan(pi/8), about 0.414; a clockwise one from pi/2 to 0 gives -0.414.
  const double w = normaliseSweep(cw ? ang2(c, P) - ang2(c, Q) : ang2(c, Q) - ang2(c, P), lower);
  const double b = std::tan(w / 4.0);
  return cw ? -b : b;
}

AcGePoint2d p2(const AcGePoint3d& p) { return p.convert2d(); }

// The included angle at X between A and C (Wirekit's angle rule).
double includedAt(const AcGePoint2d& A, const AcGePoint2d& X, const AcGePoint2d& C) {
  return wirekit::Forms::GetIncludedAngle(A.x, A.y, X.x, X.y, C.x, C.y);
}

// The line through p along direction a.
AcGeLine2d lineAlong(const AcGePoint2d& p, double a) { return AcGeLine2d(p, AcGeVector2d(std::cos(a), std::sin(a))); }

// Of the meeting points of a linear entity and a circle, the one nearer
// `near` (on a tie the second); false for none.
bool meetCircle(const AcGeCircArc2d& circle, const AcGeLinearEnt2d& line, const AcGePoint2d& near, AcGePoint2d& X) {
  int count = 0;
  AcGePoint2d a, b;
  if (!circle.intersectWith(line, count, a, b) || count < 1) return false;
  X = (count == 2 && !(near.distanceTo(a) < near.distanceTo(b))) ? b : a;
  return true;
}

// The path opened for write for one fillet's edit, once the edit is known.
class PathEdit {
 public:
  explicit PathEdit(AcDbObjectId id) : id_(id) {}
  bool open() { return pl.open(id_, AcDb::kForWrite) == Acad::eOk; }
  void close() { pl.close(); }
  // Removes vertex k2 m times (nothing for m of 0 or less).
  void removeAt(int k2, int m) {
    // Each removal shifts later vertices onto k2, so m consecutive vertices go; it stops early
    // once k2 passes the last vertex.
    for (int j = 0; j < m && k2 < static_cast<int>(pl->numVerts()); ++j) pl->removeVertexAt(static_cast<unsigned>(k2));
  }
  dv::Opened<AcDbPolyline> pl;

 private:
  AcDbObjectId id_;
};

}  // namespace

bool GetSegAtIndex(const AcDbPolyline* pl, int i, stPlineSeg& seg) {
  const int n = static_cast<int>(pl->numVerts());
  if (i < 0 || i >= n) return false;
  AcGePoint2d a, b;
  pl->getPointAt(static_cast<unsigned>(i), a);
  // The last segment wraps to vertex 0 whether or not the polyline is closed.
  pl->getPointAt(static_cast<unsigned>(i + 1 >= n ? 0 : i + 1), b);
  seg.start = dv::onXY(a);
  seg.end = dv::onXY(b);
  seg.index = i;
  double bulge = 0.0;
  pl->getBulgeAt(static_cast<unsigned>(i), bulge);
  if (std::fabs(bulge) < 1e-6) {
    seg.kind = 1;
    return true;
  }
  AcGeCircArc2d arc;
  if (pl->getArcSegAt(static_cast<unsigned>(i), arc) != Acad::eOk) return false;
  seg.center = dv::onXY(arc.center());
  seg.kind = 2;
  return true;
}

bool FilletPathCorner(AcDbObjectId pathId, double s, const stPlineSeg& seg1, const stPlineSeg& seg2,
                      AcGePoint2d& corner, bool lines) {
  dv::Opened<AcDbPolyline> rd(pathId, AcDb::kForRead);
  if (!rd) return false;
  const int n = static_cast<int>(rd->numVerts());
  AcGeCircArc2d A1, A2;
  const bool arc1 = seg1.kind == 2 && rd->getArcSegAt(static_cast<unsigned>(seg1.index), A1) == Acad::eOk;
  const bool arc2 = seg2.kind == 2 && rd->getArcSegAt(static_cast<unsigned>(seg2.index), A2) == Acad::eOk;
  // The read is closed before any write, since the edits below open the same path.
  rd.close();
  if (seg1.index == seg2.index) return false;
  // k starts the segment after seg1 and k2 is the vertex after k, both wrapping to 0.
  int k = seg1.index + 1;
  if (k >= n) k = 0;
  int k2 = k + 1;
  if (k2 >= n) k2 = 0;

  const AcGePoint2d s1s = p2(seg1.start), s1e = p2(seg1.end), s2s = p2(seg2.start), s2e = p2(seg2.end);
  PathEdit edit(pathId);
  AcGePoint2d X;
  double bulge1 = 0.0, bulgeX = 0.0;  // the fillet's three points: seg1.start, X, seg2.end

  if (seg1.kind == 1 && seg2.kind == 1) {
    // Nothing lies between the two lines: success, no edit, corner unchanged.
    if (k == seg2.index) return true;
    bool met = false;
    // With lines, the full lines are met; otherwise rays from seg1's start through its end and
    // from seg2's end through its start.
    if (lines) met = AcGeLine2d(s1s, s1e).intersectWith(AcGeLine2d(s2e, s2s), X);
    else met = AcGeRay2d(s1s, s1e).intersectWith(AcGeRay2d(s2e, s2s), X);
    if (!met) return false;
    corner = X;
    // Radius 0 joins at X: with seg1 3 and seg2 5, vertex 4 moves to X as a line start and vertex
    // 5 is removed, so X links vertex 3 to the old vertex 6. A seg2 that wraps below k removes
    // nothing.
    if (s == 0.0) {
      if (!edit.open()) return false;
      edit.pl->setPointAt(static_cast<unsigned>(k), X);
      edit.pl->setBulgeAt(static_cast<unsigned>(k), 0.0);
      edit.removeAt(k2, seg2.index - k);
      return true;
    }
  } else if (seg1.kind == 1 && seg2.kind == 2) {
    if (!arc2) return false;
    const AcGeCircArc2d K2(A2.center(), A2.radius());
    if (!meetCircle(K2, AcGeRay2d(s1s, s1e), s1e, X)) return false;
    corner = X;
    bulgeX = partBulge(A2, X, A2.endPoint());
    if (s == 0.0) {
      const AcGeCircArc2d via(X, A2.startPoint(), A2.endPoint());
      // A g below pi/2 (a sharp join) keeps seg2's arc whole and reaches it through Y, where the
      // tangent at its start meets seg1's ray.
      const double g = includedAt(GetArcNearEndPoint(via, true), X, s1s);
      if (g < kHalfPi) {
        AcGePoint2d Y;
        if (!lineAlong(A2.startPoint(), GetArcTangentAt(A2, A2.startPoint())).intersectWith(AcGeRay2d(s1s, s1e), Y))
          return false;
        if (!edit.open()) return false;
        edit.pl->setPointAt(static_cast<unsigned>(k), Y);
        edit.pl->setBulgeAt(static_cast<unsigned>(k), 0.0);
        // One fewer removal than at X keeps seg2's start: with seg1 3 and seg2 5, vertex 4 becomes
        // Y and nothing is removed.
        edit.removeAt(k2, seg2.index - k - 1);
        corner = Y;
        return true;
      }
      if (!edit.open()) return false;
      edit.pl->setPointAt(static_cast<unsigned>(k), X);
      edit.pl->setBulgeAt(static_cast<unsigned>(k), bulgeX);
      // Otherwise seg2's arc is trimmed to start at X, which carries bulgeX.
      edit.removeAt(k2, seg2.index - k);
      return true;
    }
  } else if (seg1.kind == 2 && seg2.kind == 1) {
    if (!arc1) return false;
    const AcGeCircArc2d K1(A1.center(), A1.radius());
    // Mirror of the line-arc case: seg2's reversed ray meets seg1's circle near seg1's end, and
    // bulge1 trims seg1's arc to X.
    if (!meetCircle(K1, AcGeRay2d(s2e, s2s), s1e, X)) return false;
    corner = X;
    bulge1 = partBulge(A1, A1.startPoint(), X);
    if (s == 0.0) {
      const AcGeCircArc2d via(A1.startPoint(), A1.endPoint(), X);
      const double g = includedAt(GetArcNearEndPoint(via, false), X, s2e);
      if (g < kHalfPi) {
        AcGePoint2d Y;
        if (!lineAlong(A1.endPoint(), GetArcTangentAt(A1, A1.endPoint())).intersectWith(AcGeRay2d(s2e, s2s), Y))
          return false;
        if (!edit.open()) return false;
        edit.pl->setBulgeAt(static_cast<unsigned>(k), 0.0);
        // Sharp case: the middle segment turns straight and seg2's start vertex moves to Y on the
        // tangent at seg1's arc end.
        edit.pl->setPointAt(static_cast<unsigned>(k2), Y);
        edit.removeAt(k2, seg2.index - k - 1);
        corner = Y;
        return true;
      }
      if (!edit.open()) return false;
      edit.pl->setPointAt(static_cast<unsigned>(k), X);
      edit.pl->setBulgeAt(static_cast<unsigned>(seg1.index), bulge1);
      edit.pl->setBulgeAt(static_cast<unsigned>(k), 0.0);
      edit.removeAt(k2, seg2.index - k);
      return true;
    }
  } else if (seg1.kind == 2 && seg2.kind == 2) {
    if (!arc1 || !arc2) return false;
    const AcGeCircArc2d K1(A1.center(), A1.radius()), K2(A2.center(), A2.radius());
    int count = 0;
    AcGePoint2d a, b;
    if (!K1.intersectWith(K2, count, a, b) || count < 1) return false;
    const bool second = count == 2 && s1e.distanceTo(b) < s1e.distanceTo(a);
    X = second ? b : a;
    corner = X;
    // A negative lower raises sweeps from seg1's start to X of up to 1e-5 (second point) or 1e-10
    // (first point) by a full turn; a single meeting point uses the default.
    bulge1 = count == 2 ? partBulge(A1, A1.startPoint(), X, second ? -1e-5 : -1e-10)
                        : partBulge(A1, A1.startPoint(), X);
    bulgeX = partBulge(A2, X, A2.endPoint());
    if (s == 0.0) {
      const AcGeCircArc2d via1(A1.startPoint(), A1.endPoint(), X), via2(X, A2.startPoint(), A2.endPoint());
      const double g = includedAt(GetArcNearEndPoint(via1, false), X, GetArcNearEndPoint(via2, true));
      AcGePoint2d Y;
      // A sharp join whose end tangents meet keeps both arcs whole: the middle segment becomes a
      // line and Y is inserted after it.
      if (g < kHalfPi && lineAlong(A1.endPoint(), GetArcTangentAt(A1, A1.endPoint()))
                             .intersectWith(lineAlong(A2.startPoint(), GetArcTangentAt(A2, A2.startPoint())), Y)) {
        if (!edit.open()) return false;
        edit.pl->setBulgeAt(static_cast<unsigned>(k), 0.0);
        edit.pl->addVertexAt(static_cast<unsigned>(k2), Y, 0.0, -1, -1);
        corner = Y;
        return true;
      }
      if (!edit.open()) return false;
      edit.pl->setPointAt(static_cast<unsigned>(k), X);
      edit.pl->setBulgeAt(static_cast<unsigned>(seg1.index), bulge1);
      edit.pl->setBulgeAt(static_cast<unsigned>(k), bulgeX);
      edit.removeAt(k2, seg2.index - k);
      return true;
    }
  } else {
    // Any other kind pair is reported as success with no edit.
    return true;
  }

  // A fillet of radius s at X, computed on a temporary three-point polyline.
  AcDbPolyline tmp;
  // Line-line corners come here with both bulges 0; the closing side from seg2's end back to
  // seg1's start is straight.
  tmp.addVertexAt(0, s1s, bulge1, -1, -1);
  tmp.addVertexAt(1, X, bulgeX, -1, -1);
  tmp.addVertexAt(2, s2e, 0.0, -1, -1);
  tmp.setClosed(true);
  stBulgePoint result[3];
  // A failed fillet or open still reports success with the path unchanged, so the pass moves past
  // this vertex.
  if (!FilletPlineVertex(&tmp, 1, s, result, false)) return true;
  if (!edit.open()) return true;
  // No vertex is added or removed: the three results overwrite seg1's bulge and the points and
  // bulges of vertices k and k2.
  edit.pl->setBulgeAt(static_cast<unsigned>(seg1.index), result[0].bulge);
  edit.pl->setPointAt(static_cast<unsigned>(k), p2(result[1].pt));
  edit.pl->setBulgeAt(static_cast<unsigned>(k), result[1].bulge);
  edit.pl->setPointAt(static_cast<unsigned>(k2), p2(result[2].pt));
  edit.pl->setBulgeAt(static_cast<unsigned>(k2), result[2].bulge);
  return true;
}

bool PostProcessPathSegs(AcDbObjectId pathId, const stStartPathParam* param, std::vector<AcGePoint3d>& starts,
                         bool lines) {
  dv::Opened<AcDbPolyline> pl(pathId, AcDb::kForRead);
  if (!pl) return false;
  if (pl->numVerts() < 3) {
    pl.close();
    return false;
  }
  AcRxObject* copy = pl->clone();
  // The clone is owned here and never added to the drawing.
  if (copy == nullptr || !copy->isA()->isDerivedFrom(AcDbPolyline::desc())) {
    delete copy;
    pl.close();
    return false;
  }
  std::unique_ptr<AcDbPolyline> test(static_cast<AcDbPolyline*>(copy));
  // The copy is made once and is not updated by the edits below, so it serves only the side test;
  // an open copy whose vertex 1 equals its last vertex drops vertex 0 before closing.
  if (!test->isClosed()) {
    AcGePoint3d v1, last;
    test->getPointAt(1, v1);
    test->getPointAt(test->numVerts() - 1, last);
    if (v1.isEqualTo(last, AcGeContext::gTol)) test->removeVertexAt(0);
    test->setClosed(true);
  }

  int repeats = 0;
  for (int n = 0; n < static_cast<int>(pl->numVerts());) {
    // The count is re-read each round because joins add and remove vertices.
    const int count = static_cast<int>(pl->numVerts());
    bool again = false;
    [&] {
      // An open path's first vertex and last two vertices are never processed.
      if (!pl->isClosed() && (n == 0 || n >= count - 2)) return;
      double b = 0.0;
      pl->getBulgeAt(static_cast<unsigned>(n), b);
      // Lines and semicircles are skipped: bulge 0.99995 is skipped, 0.5 goes on.
      if (std::fabs(b) < kCornerPassLineBulge || std::fabs(std::fabs(b) - 1.0) < kCornerPassLineBulge) return;
      AcGeCircArc3d arc;
      AcGeCircArc2d arc2;
      if (pl->getArcSegAt(static_cast<unsigned>(n), arc) != Acad::eOk ||
          pl->getArcSegAt(static_cast<unsigned>(n), arc2) != Acad::eOk)
        return;
      const double r = arc.radius();
      if (r > param->concaveArcMax + kArcLimitTol && r > param->convexArcMax + kArcLimitTol) return;
      const int prev = n == 0 ? count - 1 : n - 1;
      const int next = n + 1 >= count ? 0 : n + 1;
      const auto tPrev = pl->segType(static_cast<unsigned>(prev)), tNext = pl->segType(static_cast<unsigned>(next));
      AcGeLineSeg3d lp, ln;
      AcGeCircArc3d ap, an;
      bool tangent = false;
      if (tPrev == AcDbPolyline::kLine && tNext == AcDbPolyline::kLine) {
        pl->getLineSegAt(static_cast<unsigned>(prev), lp);
        pl->getLineSegAt(static_cast<unsigned>(next), ln);
        tangent = IsLineTangentToArc(arc, lp) && IsLineTangentToArc(arc, ln);
      } else if (tPrev == AcDbPolyline::kArc && tNext == AcDbPolyline::kArc) {
        pl->getArcSegAt(static_cast<unsigned>(prev), ap);
        pl->getArcSegAt(static_cast<unsigned>(next), an);
        tangent = IsArcTangentToArc(ap, arc) && IsArcTangentToArc(an, arc);
      } else if (tPrev == AcDbPolyline::kLine && tNext == AcDbPolyline::kArc) {
        pl->getLineSegAt(static_cast<unsigned>(prev), lp);
        pl->getArcSegAt(static_cast<unsigned>(next), an);
        tangent = IsLineTangentToArc(arc, lp) && IsArcTangentToArc(an, arc);
      } else if (tPrev == AcDbPolyline::kArc && tNext == AcDbPolyline::kLine) {
        pl->getArcSegAt(static_cast<unsigned>(prev), ap);
        pl->getLineSegAt(static_cast<unsigned>(next), ln);
        tangent = IsLineTangentToArc(arc, ln) && IsArcTangentToArc(ap, arc);
      }
      // Bulges from 0.0001 up to 0.001 pass the earlier test but stop here.
      if (!tangent || std::fabs(b) <= kFlatBulge) return;

      AcGeLineSeg2d chord;
      GetArcEndChord(arc2, true, chord);
      const AcGePoint3d cs = dv::onXY(chord.startPoint()), ce = dv::onXY(chord.endPoint());
      const AcGePoint3d X = GetPolarPoint(ce, GetAngle(cs, ce), kArcProbeStep);
      double s = 0.0;
      bool convex = false;
      // Result 0 selects the concave limit and radius, 1 the convex ones, and anything else skips.
      // E.g. with convexArcMax 2 and r 1.5, convexRadius 0.5 re-makes the arc at 0.5, while
      // convexRadius 1.5 leaves it.
      switch (TestPointInPline(test.get(), X)) {
        case 0:
          if (r > param->concaveArcMax + kArcLimitTol) return;
          s = param->concaveRadius;
          break;
        case 1:
          if (r > param->convexArcMax + kArcLimitTol) return;
          s = param->convexRadius;
          convex = true;
          break;
        default: return;
      }
      if (std::fabs(s - r) < kArcLimitTol) return;
      stPlineSeg seg1, seg2;
      if (!GetSegAtIndex(pl, prev, seg1) || !GetSegAtIndex(pl, next, seg2)) return;
      pl.close();
      AcGePoint2d corner;
      // Only a successful radius-0 join counts as progress; a convex one records its corner as a
      // start point.
      if (FilletPathCorner(pathId, s, seg1, seg2, corner, lines) && s == 0.0) {
        again = true;
        if (convex) starts.push_back(dv::onXY(corner));
      }
    }();
    // pl is null only after a fillet closed it; a failed reopen fails the pass.
    if (pl == nullptr && pl.open(pathId, AcDb::kForRead) != Acad::eOk) return false;
    // After a join the same index is re-examined up to 7 times in a row; the eighth consecutive
    // join moves n on.
    if (again && ++repeats < kMaxRepeats) continue;
    repeats = 0;
    ++n;
  }
  pl.close();
  return true;
}
