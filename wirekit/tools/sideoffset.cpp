/*
 * Moves the side of a polyline contour between two picked points P1 and P2 out to an offset at
 * depth t. The picked stretch is spliced with the matching stretch of an outward offset and joined
 * by steps that are rounded with radius r, or square when r is 0. An open path is accepted only if
 * it returns to its second vertex: it is closed for the work and reopened afterwards. The result
 * replaces the picked polyline's vertices.
 */
#include "tools/sideoffset.h"

#include <cmath>
#include <limits>

#include "ads/ads.h"
#include "db/dbopened.h"
#include "ge/gearc2d.h"
#include "ge/gelinear2d.h"
#include "geomutil.h"
#include "picks.h"
#include "entry/lispargs.h"
#include "tools/contourargs.h"
#include "tools/offsetcopy.h"
#include "workers.h"

namespace {


// A step radius below half the depth is raised to it. The depth is taken
// as |t|, so that an inward stretch gets the same steps as an outward one.
double StepRadius(double t, double r) { return r != 0.0 && r < std::fabs(t) / 2 ? std::fabs(t) / 2 : r; }

// Along the contour, each half of a rounded step takes h.
double StepHalfLength(double t, double r) {
  // With t 2 and r 1.5, e is 0.5 and h is sqrt(2.25 - 0.25), about 1.414. With r equal to |t|/2, e
  // is 0 and h equals r. StepRadius keeps e at or above 0, so the root is real.
  const double e = r - std::fabs(t) / 2;
  return std::sqrt(r * r - e * e);
}

double SegDirection(const stPlineSeg& seg) { return GetAngle(seg.start, seg.end); }

void AddVertex(AcDbPolyline* pl, const AcGePoint3d& p, double bulge) {
  pl->addVertexAt(pl->numVerts(), p.convert2d(), bulge);
}

// Vertices from..to (inclusive) of pl with their bulges.
void AddVertices(AcDbPolyline* out, const AcDbPolyline* pl, int from, int to) {
  for (int i = from; i <= to; ++i) {
    AcGePoint2d p;
    double b = 0.0;
    pl->getPointAt(i, p);
    pl->getBulgeAt(i, b);
    out->addVertexAt(out->numVerts(), p, b);
  }
}

// The step leaving one curve at x (its segment running along u) and
// entering the other at y (along v).
void AddStep(AcDbPolyline* out, const AcGePoint3d& x, double u, const AcGePoint3d& y, double v, double r, double t) {
  if (r == 0.0) {
    AddVertex(out, x, 0.0);
    AddVertex(out, y, 0.0);
    return;
  }
  const double h = StepHalfLength(t, r);
  const double e = r - std::fabs(t) / 2;
  // The bulge is tan of a quarter of the arc's angle acos(e/r); for e 0 this is tan(22.5 degrees),
  // about 0.414, so each of the two arcs turns 90 degrees.
  double beta = std::tan(std::acos(e / r) / 4);
  // a lies h back from x along u, m is halfway between the two curves, and b lies h on past y
  // along v. The arcs a to m and m to b bend in opposite senses.
  const AcGePoint3d a = GetPolarPoint(x, u, -h);
  const AcGePoint3d m((x.x + y.x) / 2, (x.y + y.y) / 2, 0.0);
  const AcGePoint3d b = GetPolarPoint(y, v, h);
  // Turning right off the first curve makes the first arc clockwise.
  const AcGeCircArc2d turn(a.convert2d(), m.convert2d(), y.convert2d());
  // The sign of the bulge follows the turn through a, m and y, so the step bends toward the other
  // curve whichever side it lies on.
  if (turn.isClockWise()) beta = -beta;
  AddVertex(out, a, beta);
  AddVertex(out, m, -beta);
  AddVertex(out, b, 0.0);
}

}  // namespace

bool IntersectWithTempLine(const stPlineSeg& seg, const AcDbPolyline* offset, const AcGePoint3d& p, double t,
                           AcGePoint3d& across) {
  // The temporary line runs at right angles to the segment through p, with its direction wrapped
  // below 2 pi.
  double a = SegDirection(seg) + kHalfPi;
  if (a >= kTwoPi) a -= kTwoPi;
  const AcGePoint2d base = p.convert2d();
  const AcGeLine2d line(base, AcGeVector2d(std::cos(a), std::sin(a)));
  // Only crossings nearer than |t| + 10 to p count, and the nearest one wins; false means none was
  // found.
  double best = std::fabs(t) + 10;
  bool found = false;
  auto consider = [&](const AcGePoint2d& q) {
    const double d = q.distanceTo(base);
    if (d < best) {
      best = d;
      across.set(q.x, q.y, 0.0);
      found = true;
    }
  };
  const unsigned int n = offset->numVerts();
  // An open offset has one segment fewer than vertices.
  const unsigned int segs = offset->isClosed() ? n : (n > 0 ? n - 1 : 0);
  for (unsigned int i = 0; i < segs; ++i) {
    if (offset->segType(i) == AcDbPolyline::kLine) {
      AcGeLineSeg2d piece;
      offset->getLineSegAt(i, piece);
      AcGePoint2d q;
      if (piece.intersectWith(line, q)) consider(q);
    } else if (offset->segType(i) == AcDbPolyline::kArc) {
      AcGeCircArc2d piece;
      offset->getArcSegAt(i, piece);
      int count = 0;
      AcGePoint2d q1, q2;
      if (piece.intersectWith(line, count, q1, q2)) {
        if (count > 0) consider(q1);
        if (count > 1) consider(q2);
      }
    }
  }
  return found;
}

std::unique_ptr<AcDbPolyline> SpliceOffsetSide(const AcDbPolyline* contour, const AcDbPolyline* offset, bool forward,
                                               const AcGePoint3d& p1, const AcGePoint3d& p2, double t, double r) {
  // The radius is raised as in OffsetPolylineSide, so a direct call gets the same steps.
  r = StepRadius(t, r);
  stPlineSeg s1, s2, o1, o2;
  GetSegAtPoint(contour, p1, s1);
  GetSegAtPoint(contour, p2, s2);
  AcGePoint3d q1, q2;
  if (s1.kind != 1 || s2.kind != 1 || !IntersectWithTempLine(s1, offset, p1, t, q1) ||
      !IntersectWithTempLine(s2, offset, p2, t, q2))
    return nullptr;
  GetSegAtPoint(offset, q1, o1);
  GetSegAtPoint(offset, q2, o2);
  // Null is returned when either crossing point lies on no segment of the offset.
  if (o1.kind == 0 || o2.kind == 0) return nullptr;
  const int i1 = s1.index, i2 = s2.index, j1 = o1.index, j2 = o2.index;
  const int lastC = static_cast<int>(contour->numVerts()) - 1, lastO = static_cast<int>(offset->numVerts()) - 1;

  auto out = std::make_unique<AcDbPolyline>();
  // Forward keeps the contour outside P1 to P2 and takes the offset between them; otherwise the
  // contour between them is kept and the rest comes from the offset. Both branches expect i1 to be
  // at most i2, as the caller's swap ensures.
  if (forward) {
    AddVertices(out.get(), contour, 0, i1);
    AddStep(out.get(), p1, SegDirection(s1), q1, SegDirection(o1), r, t);
    AddVertices(out.get(), offset, j1 + 1, j2);
    AddStep(out.get(), q2, SegDirection(o2), p2, SegDirection(s2), r, t);
    AddVertices(out.get(), contour, i2 + 1, lastC);
  } else {
    AddVertices(out.get(), offset, 0, j1);
    AddStep(out.get(), q1, SegDirection(o1), p1, SegDirection(s1), r, t);
    AddVertices(out.get(), contour, i1 + 1, i2);
    AddStep(out.get(), p2, SegDirection(s2), q2, SegDirection(o2), r, t);
    AddVertices(out.get(), offset, j2 + 1, lastO);
  }
  return out;
}

void OffsetPolylineSide(const resbuf* args) {
  AcGePoint3d p1, p2, p3;
  double t = 0.0, r = 0.0;
  dv::entry::ArgCursor arg(args);
  if (!arg.point(p1) || !arg.point(p2) || !arg.point(p3) || !arg.number(t) || !arg.number(r)) {
    acutPrintf(L"\n Parameters error!");
    return;
  }
  r = StepRadius(t, r);

  // The polyline at P1.
  ads_name ss = {0, 0};
  AcDbObjectId sourceId;
  // The first entity at P1 that opens as a polyline is the source.
  const long found = SelectAtPoint(p1, ss);
  for (long k = 0; k < found && sourceId.isNull(); ++k) {
    ads_name ent = {0, 0};
    AcDbObjectId id;
    dv::Opened<AcDbPolyline> pl;
    if (acedSSName(ss, k, ent) == RTNORM && acdbGetObjectId(id, ent) == Acad::eOk &&
        pl.open(id, AcDb::kForRead) == Acad::eOk) {
      sourceId = id;
      pl.close();
    }
  }
  // The selection set is freed only when something was found.
  if (found > 0) acedSSFree(ss);
  if (sourceId.isNull()) return;

  std::unique_ptr<AcDbPolyline> contour;
  AcGePoint2d start;
  {
    dv::Opened<AcDbPolyline> source(sourceId, AcDb::kForRead);
    if (!source) return;
    // The work is done on a clone, so the drawing changes only at the final write.
    contour.reset(AcDbPolyline::cast(source->clone()));
    source.close();
  }
  if (!contour) return;
  const bool path = !contour->isClosed();
  if (path) {
    const unsigned int n = contour->numVerts();
    if (n < 3) return;
    // An open path must return to its second vertex; removing vertex 0 then closing leaves a loop,
    // and start is put back at the end.
    if (!wirekit::contour::Vertex(contour.get(), 1).isEqualTo(wirekit::contour::Vertex(contour.get(), n - 1))) {
      acutPrintf(L"Can't handle the polyline!");
      return;
    }
    start = wirekit::contour::Vertex(contour.get(), 0);
    contour->removeVertexAt(0);
    contour->setClosed(true);
  }

  stPlineSeg seg1, seg2;
  GetSegAtPoint(contour.get(), p1, seg1);
  GetSegAtPoint(contour.get(), p2, seg2);
  if (seg1.kind != 1 || seg2.kind != 1) {
    acutPrintf(L"\n Now the version can't handle that the point in arc. ");
    return;
  }
  if (r != 0.0) {
    const double h = StepHalfLength(t, r);
    for (auto [p, seg] : {std::pair<AcGePoint3d*, const stPlineSeg*>{&p1, &seg1}, {&p2, &seg2}}) {
      const double a = SegDirection(*seg);
      // Each step needs 2h along its side: a side of length 10 with h 1.414 passes, and a point
      // 0.5 from the start is moved to 1.414 from it.
      if (2 * h > GetDist3d(seg->start, seg->end)) {
        acutPrintf(L"\nThe Selected side is too short lead to can't handle ");
        return;
      }
      if (GetDist3d(*p, seg->start) < h) *p = GetPolarPoint(seg->start, a, h);
      else if (GetDist3d(*p, seg->end) < h) *p = GetPolarPoint(seg->end, a, -h);
    }
  }
  // Ordering the picks by segment index makes seg1 come first for the splice.
  if (seg2.index < seg1.index) {
    std::swap(p1, p2);
    std::swap(seg1, seg2);
  }

  std::unique_ptr<AcDbPolyline> offset = OffsetClosedOutward(contour.get(), t);
  if (!offset) {
    acutPrintf(L"The polyline hasn't offset .so can't handle!");
    return;
  }

  bool forward = true;
  if (!path) {
    stPlineSeg side;
    GetSegAtPoint(contour.get(), p3, side);
    if (side.kind == 0) {
      acutPrintf(L"\nThe side point is not on the polyline; nothing is changed.");
      return;
    }
    const int f = seg1.index, e = seg2.index, g = side.index;
    // When P3 lies on P1's segment, forward holds if P3 is farther from the segment's start than
    // P1; on P2's segment, if it is nearer than P2; otherwise, if P3's segment lies strictly
    // between the two.
    if (g == f) forward = GetDist3d(p3, seg1.start) > GetDist3d(p1, seg1.start);
    else if (g == e) forward = GetDist3d(p3, seg2.start) < GetDist3d(p2, seg2.start);
    else forward = f < g && g < e;
  }

  std::unique_ptr<AcDbPolyline> result = SpliceOffsetSide(contour.get(), offset.get(), forward, p1, p2, t, r);
  if (!result) {
    acutPrintf(L"\nNo point of the offset lies across a picked point; nothing is changed.");
    return;
  }
  if (!path) {
    result->setClosed(true);
  } else {
    // The removed first vertex returns, and vertex 1 is appended at the end if the last vertex no
    // longer equals it.
    result->addVertexAt(0, start);
    const unsigned int n = result->numVerts();
    if (!wirekit::contour::Vertex(result.get(), 1).isEqualTo(wirekit::contour::Vertex(result.get(), n - 1)))
      result->addVertexAt(n, wirekit::contour::Vertex(result.get(), 1));
  }

  dv::Opened<AcDbPolyline> target(sourceId, AcDb::kForWrite);
  if (!target) return;
  // All vertices of the source are removed, then the result's vertices are written with their
  // bulges.
  target->reset(false, 0);
  for (unsigned int i = 0; i < result->numVerts(); ++i) {
    double b = 0.0;
    result->getBulgeAt(i, b);
    target->addVertexAt(i, wirekit::contour::Vertex(result.get(), i), b);
  }
  target.close();
}
