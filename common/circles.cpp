/*
 * Draws circles of a given radius on a named layer: the two through two points, or one through a
 * point and tangent to the circle, arc, line or polyline segment at a pick. The Cmd entry points
 * read LISP arguments into stCircleArgs through readArgs and pass them on. The tangent form picks
 * its target with a growing pickbox and turns it into a Target with targetOf. It then solves the
 * centre from circle intersections (meet) or an offset line, and nearer chooses between two
 * candidates. Each failure shows a message box or returns without drawing.
 */
#include "circles.h"

#include <cmath>
#include <optional>

#include "ads/ads.h"
#include "ads/selset.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "dbxdata.h"
#include "ge/gearc3d.h"
#include "ge/gelinear3d.h"
#include "geomutil.h"
#include "entry/lispargs.h"
#include "mfc/afxmsgbox.h"
#include "plseg.h"

namespace circles_impl {
namespace {

// Radii closer than this are equal.
constexpr double kRadiusTol = 1e-8;

void drawCircle(const AcGePoint3d& centre, double radius, const CString& layer) {
  auto* circle = new AcDbCircle(centre, AcGeVector3d::kZAxis, radius);
  circle->setLayer(layer.GetString(), true, false);
  // A null id means the append failed, and the circle is deleted then.
  if (AppendToModelSpace(circle).isNull()) delete circle;
}

// The intersections of two circles in the plane z = centre1.z.
int meet(const AcGePoint3d& c1, double r1, const AcGePoint3d& c2, double r2, AcGePoint3d& p1, AcGePoint3d& p2) {
  if (r1 <= 0 || r2 <= 0) return 0;
  const AcGeCircArc3d a(c1, AcGeVector3d::kZAxis, r1);
  // The second centre is moved into the first circle's plane, so both arcs lie in one plane and
  // only the x and y of c2 count.
  const AcGeCircArc3d b(AcGePoint3d(c2.x, c2.y, c1.z), AcGeVector3d::kZAxis, r2);
  int n = 0;
  if (!a.intersectWith(b, n, p1, p2)) return 0;
  return n;
}

// Of the candidate centres, the one whose touching point T lies nearer to
// the pick point (the second only when strictly nearer); T(P) lies at
// `along` from P towards or away from the target's centre K.
struct Choice {
  AcGePoint3d centre;
  double dist = 0.0;
};
std::optional<Choice> nearer(int n, const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& K, double along,
                             const AcGePoint3d& pick) {
  if (n < 1) return std::nullopt;
  // touch steps from a candidate centre along the ray from K by `along`. For an inside tangent
  // (along = r), a centre at R - r from K lands on the target at R. For an outside one (along =
  // -r), a centre at R + r steps back by r to R.
  auto touch = [&](const AcGePoint3d& p) { return GetDist3d(GetPolarPoint(p, GetAngle(K, p), along), pick); };
  Choice c{a, touch(a)};
  if (n > 1 && touch(b) < c.dist) c = {b, touch(b)};
  return c;
}

void box(const ACHAR* text) { AfxMessageBox(text, MB_OK); }

// The target under the pick: a circle (centre, radius) or a line (two points).
struct Target {
  bool circle = false;
  AcGePoint3d centre;
  double radius = 0.0;
  AcGeVector3d normal = AcGeVector3d::kZAxis;
  AcGePoint3d start, end;
};

bool targetOf(const AcDbEntity* ent, const AcGePoint3d& pick, Target& t) {
  if (const AcDbCircle* c = AcDbCircle::cast(ent)) {
    t = {true, c->center(), c->radius(), c->normal(), {}, {}};
    return true;
  }
  if (const AcDbArc* a = AcDbArc::cast(ent)) {
    t = {true, a->center(), a->radius(), a->normal(), {}, {}};
    return true;
  }
  if (const AcDbLine* l = AcDbLine::cast(ent)) {
    t.circle = false;
    t.start = l->startPoint();
    t.end = l->endPoint();
    // A zero-length line has no direction, so it is not a usable target.
    return !t.start.isEqualTo(t.end);
  }
  if (const AcDbPolyline* pl = AcDbPolyline::cast(ent)) {
    stPlineSegInfo seg;
    // Only the segment under the pick counts: an arc segment becomes a circle target, a straight
    // one a line.
    if (!GetSegInfoOnPoint(pl, pick, seg)) return false;
    if (seg.segType == AcDbPolyline::kArc) {
      t = {true, seg.arc.center(), seg.arc.radius(), seg.arc.normal(), {}, {}};
      return true;
    }
    t.circle = false;
    t.start = seg.start;
    t.end = seg.end;
    return !t.start.isEqualTo(t.end);
  }
  return false;
}

bool readArgs(const resbuf* args, stCircleArgs& out) {
  dv::entry::ArgCursor a(args);
  // The arguments are read in this order, and the && stops at the first one missing or mistyped.
  return a.point(out.pt1) && a.point(out.pt2) && a.number(out.radius, dv::entry::TextNumber::integer) &&
         a.text(out.layer);
}

}  // namespace
}  // namespace circles_impl

void CirclesThroughTwoPoints(const stCircleArgs& args) {
  using namespace circles_impl;
  if (args.pt1.isEqualTo(args.pt2)) {
    box(L"Sorry!!! Same points");
    return;
  }
  const double d = GetDist3d(args.pt1, args.pt2);
  // This also rejects d = 2r within the tolerance, so the sqrt below never gets a negative value.
  if (2 * args.radius - d <= kRadiusTol) {
    box(L"Sorry!!! Radius Less ");
    return;
  }
  // Example: pt1 (0,0), pt2 (6,0), r 5 give d 6, h 4, midpoint (3,0) and a perpendicular at 90
  // degrees, so the centres are (3,4) and (3,-4).
  const double h = std::sqrt(args.radius * args.radius - d * d / 4);
  const AcGePoint3d m((args.pt1.x + args.pt2.x) / 2, (args.pt1.y + args.pt2.y) / 2, (args.pt1.z + args.pt2.z) / 2);
  const double a = GetAngle(args.pt1, args.pt2) + kHalfPi;
  drawCircle(GetPolarPoint(m, a, h), args.radius, args.layer);
  drawCircle(GetPolarPoint(m, a, -h), args.radius, args.layer);
}

void CirclesThroughTwoPointsCmd(const resbuf* args) {
  using namespace circles_impl;
  stCircleArgs request;
  if (!readArgs(args, request)) {
    acutPrintf(L"\n Parameters error!");
    return;
  }
  CirclesThroughTwoPoints(request);
}

namespace dv {

void circlesThroughPointTangent(const stCircleArgs& args, PickboxRange range) {
  using namespace circles_impl;
  const AcGePoint3d& p = args.pt1;
  const AcGePoint3d& pick = args.pt2;
  const double r = args.radius;

  Target t;
  {
    ads_name ss;
    const long count = selectAtPointGrowPickbox(pick, ss, range);
    if (count < 1) return;
    bool found = false;
    for (long i = 0; i < count && !found; ++i) {
      ads_name name;
      AcDbObjectId id;
      dv::Opened<AcDbEntity> ent;
      if (acedSSName(ss, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk ||
          ent.open(id, AcDb::kForRead) != Acad::eOk)
        continue;
      // The first selected entity that opens decides. If it is not usable, nothing is drawn, even
      // when a later entity would be.
      found = true;
      const bool usable = targetOf(ent, pick, t);
      ent.close();
      if (!usable) {
        acedSSFree(ss);
        return;
      }
    }
    acedSSFree(ss);
    if (!found) return;
  }

  // No circle has a radius of 0 or less.
  if (!(r > 0)) {
    box(L"Sorry!!! Radius Less");
    return;
  }
  AcGePoint3d centre;
  if (t.circle) {
    const AcGePoint3d& K = t.centre;
    const double R = t.radius;
    const AcGeCircArc3d target(K, t.normal, R);
    AcGePoint3d a, b;
    if (target.isOn(p)) {
      const double angle = GetAngle(K, p);
      if (std::fabs(R - r) < kRadiusTol) {
        box(L"Sorry!!! Overlap");
        return;
      }
      // With p on the target, the centre lies on the radius through p, at R - r when the new
      // circle is smaller and at R + r otherwise, so the new circle touches the target at p.
      centre = GetPolarPoint(K, angle, R > r ? R - r : R + r);
    } else if (target.isInside(AcGePoint3d(p.x, p.y, K.z))) {
      if (R - r <= kRadiusTol) {
        box(L"Sorry!!! Radius Less");
        return;
      }
      // With p inside, the centre is at R - r from K and at r from p, which is an intersection of
      // those two circles.
      const std::optional<Choice> c = nearer(meet(K, R - r, p, r, a, b), a, b, K, r, pick);
      if (!c) return;
      centre = c->centre;
    } else {
      std::optional<Choice> c = nearer(meet(K, R + r, p, r, a, b), a, b, K, -r, pick);
      if (r - R > kRadiusTol) {
        // When r exceeds R, a circle can also enclose the target, with its centre at r - R from K.
        // It replaces the outside candidate only if its touch point is nearer the pick.
        const std::optional<Choice> around = nearer(meet(K, r - R, p, r, a, b), a, b, K, -r, pick);
        if (around && (!c || around->dist < c->dist)) c = around;
      }
      if (!c) {
        box(L"Sorry!!! Radius Less");
        return;
      }
      centre = c->centre;
    }
  } else {
    const AcGeLine3d line(t.start, t.end);
    const AcGePoint3d foot = line.closestPointTo(p);
    if (foot.isEqualTo(p)) {
      // On the line itself: the circle touching it there, on its left.
      centre = GetPolarPoint(p, GetAngle(t.start, t.end) + kHalfPi, r);
    } else {
      const double side = GetAngle(foot, p);
      // The centre lies on the line shifted by r towards p's side and at r from p. Example: line
      // (0,0)-(10,0), p (5,2) and r 5 give the shifted line y = 5 and centres (1,5) and (9,5).
      const AcGeLine3d offset(GetPolarPoint(t.start, side, r), GetPolarPoint(t.end, side, r));
      const AcGeCircArc3d around(p, AcGeVector3d::kZAxis, r);
      int n = 0;
      AcGePoint3d a, b;
      if (!around.intersectWith(offset, n, a, b) || n == 0) {
        box(L"Sorry!!! Radius Less");
        return;
      }
      // Here the candidate centres themselves are measured against the pick, not touch points.
      centre = (n > 1 && GetDist3d(b, pick) < GetDist3d(a, pick)) ? b : a;
    }
  }
  // A centre that is not finite draws nothing and shows no message.
  if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) return;
  drawCircle(centre, r, args.layer);
}

void circlesThroughPointTangentCmd(const resbuf* args, PickboxRange range) {
  using namespace circles_impl;
  stCircleArgs request;
  if (!readArgs(args, request)) {
    acutPrintf(L"\n Parameters error!");
    return;
  }
  circlesThroughPointTangent(request, range);
}

}  // namespace dv
