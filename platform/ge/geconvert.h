#pragma once
// Bridges from the AcGe classes to the 2D core (geprim.h): a 2D entity as
// its core value, and a 3D arc's plane as a 2D frame in which 3D curves are
// worked on. Internal to the kernel.

#include <cmath>

#include "ge/gearc2d.h"
#include "ge/gearc3d.h"
#include "ge/gelinear2d.h"
#include "ge/gelinear3d.h"
#include "ge/geprim.h"

namespace dv::ge {

// A radius as arcs keep it: a value that is not a finite positive number
// makes the degenerate arc of radius 0.
inline double cleanRadius(double r) { return std::isfinite(r) && r > 0.0 ? r : 0.0; }

inline Line2 toLine2(const AcGeLinearEnt2d& l) {
  const AcGePoint2d p = l.evalPoint(0.0);
  return {p, l.evalPoint(1.0) - p, l.boundedBelow(), l.boundedAbove()};
}

inline Arc2 toArc2(const AcGeCircArc2d& a) {
  return {a.center(), a.radius(), a.refVec(), a.startAng(), a.endAng(), a.isClockWise()};
}

// An orthonormal frame: origin o, axes x, y in the plane, z = x cross y.
struct Frame3 {
  AcGePoint3d o;
  AcGeVector3d x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};

  AcGePoint2d toLocal(const AcGePoint3d& p) const {
    const AcGeVector3d d = p - o;
    return {d.dotProduct(x), d.dotProduct(y)};
  }
  AcGeVector2d toLocal(const AcGeVector3d& v) const { return {v.dotProduct(x), v.dotProduct(y)}; }
  AcGePoint3d toWorld(const AcGePoint2d& p) const { return o + x * p.x + y * p.y; }
  double height(const AcGePoint3d& p) const { return (p - o).dotProduct(z); }
};

// The arc's own frame: origin at the centre, x along refVec, z the normal.
// In it the arc is counter-clockwise about the origin with ref +X.
inline Frame3 frameOf(const AcGeCircArc3d& a) {
  Frame3 f;
  f.o = a.center();
  f.z = a.normal();
  f.x = a.refVec();
  f.y = f.z.crossProduct(f.x);
  return f;
}

inline Arc2 localArc(const AcGeCircArc3d& a) {
  return {AcGePoint2d(0, 0), a.radius(), AcGeVector2d(1, 0), a.startAng(), a.endAng(), false};
}

// A 3D linear entity projected into the frame's plane (callers check that
// it lies in the plane).
inline Line2 toLine2(const Frame3& f, const AcGeLinearEnt3d& l) {
  const AcGePoint3d p = l.evalPoint(0.0);
  return {f.toLocal(p), f.toLocal(l.evalPoint(1.0) - p), l.boundedBelow(), l.boundedAbove()};
}

}  // namespace dv::ge
