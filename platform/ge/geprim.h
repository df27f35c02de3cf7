#pragma once
// The kernel's 2D core, shared by the 2D classes and by the 3D ones (which
// work in the plane of an arc). Not for module code: modules use the AcGe
// classes.
//
// Line2 is point + t * vector, bounded below at t = 0 and above at t = 1 as
// flagged. Arc2 follows the arc rules of gearc2d.h (angles from ref in the
// arc's direction, sa <= ea).

#include "ge/gevec.h"

namespace dv::ge {

struct Line2 {
  AcGePoint2d p;
  AcGeVector2d v;
  bool boundedBelow = false;
  bool boundedAbove = false;
};

struct Arc2 {
  AcGePoint2d c;
  double r = 0.0;
  AcGeVector2d ref{1, 0};
  double sa = 0.0;
  double ea = kGeTwoPi;
  bool cw = false;
};

// A segment or point is degenerate when its vector is no longer than the
// point tolerance.
bool isDegenerate(const Line2& l, const AcGeTol& tol);
double lineParamOf(const Line2& l, const AcGePoint2d& p);
double lineClosestParam(const Line2& l, const AcGePoint2d& p);
// Whether the parameter lies within the bounds, allowing tol.equalPoint()
// of distance past either end.
bool lineHasParam(const Line2& l, double t, const AcGeTol& tol);
inline AcGePoint2d lineEval(const Line2& l, double t) { return l.p + l.v * t; }

AcGePoint2d arcEval(const Arc2& a, double param);
// Angle of p's direction from the centre, in [0, 2pi), in the arc's sense.
double arcAngleOf(const Arc2& a, const AcGePoint2d& p);
double arcParamOf(const Arc2& a, const AcGePoint2d& p, const AcGeTol& tol);
double arcClosestParam(const Arc2& a, const AcGePoint2d& p);
bool arcIsOn(const Arc2& a, const AcGePoint2d& p, const AcGeTol& tol);

// Intersections; arc results are sorted by the parameter of the arc given
// first and each point appears once.
bool intersectLines(const Line2& a, const Line2& b, AcGePoint2d& pt, const AcGeTol& tol);
int intersectArcLine(const Arc2& a, const Line2& l, AcGePoint2d out[2], const AcGeTol& tol);
int intersectArcs(const Arc2& a, const Arc2& b, AcGePoint2d out[2], const AcGeTol& tol);

double distanceLines(const Line2& a, const Line2& b, const AcGeTol& tol);
double distanceArcLine(const Arc2& a, const Line2& l, const AcGeTol& tol);
double distanceArcs(const Arc2& a, const Arc2& b, const AcGeTol& tol);

// Sweep normalisation shared by the arc setters: raises ea past sa and caps
// the sweep at 2pi; non-finite angles become 0.
void normalizeAngles(double& sa, double& ea);

}  // namespace dv::ge
