#include "ge/gearc3d.h"

#include <algorithm>

#include "ge/geconvert.h"
#include "ge/getol.h"

using namespace dv::ge;

namespace {

AcGeVector3d cleanNormal(const AcGeVector3d& n) {
  const double len = n.length();
  return std::isfinite(len) && len > 0.0 ? n / len : AcGeVector3d(0, 0, 1);
}

// refVec made perpendicular to the unit normal n and of unit length.
AcGeVector3d cleanRefVec(const AcGeVector3d& v, const AcGeVector3d& n) {
  const AcGeVector3d p = v - n * v.dotProduct(n);
  const double len = p.length();
  if (!std::isfinite(len) || len <= 1e-12 * std::max(1.0, v.length())) return n.perpVector();
  return p / len;
}
}  // namespace

AcGeCircArc3d& AcGeCircArc3d::set(const AcGePoint3d& center, const AcGeVector3d& normal, double radius) {
  const AcGeVector3d n = cleanNormal(normal);
  return set(center, n, n.perpVector(), radius, 0.0, kGeTwoPi);
}

AcGeCircArc3d& AcGeCircArc3d::set(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& refVec,
                                  double radius, double startAng, double endAng) {
  center_ = center;
  normal_ = cleanNormal(normal);
  refVec_ = cleanRefVec(refVec, normal_);
  radius_ = cleanRadius(radius);
  normalizeAngles(startAng, endAng);
  startAng_ = startAng;
  endAng_ = endAng;
  return *this;
}

AcGeCircArc3d& AcGeCircArc3d::set(const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3,
                                  const AcGeTol& tol) {
  const AcGeVector3d a = p2 - p1, b = p3 - p1;
  const AcGeVector3d n = a.crossProduct(b);  // its length is twice the triangle area
  const double longest = std::max({a.length(), b.length(), (p3 - p2).length()});
  const double area2 = n.length();
  if (longest <= tol.equalPoint() || area2 / longest <= tol.equalPoint() || !std::isfinite(area2)) {
    return set(p1, AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, 0.0, 0.0, 0.0);
  }
  const AcGePoint3d c = p1 + (n.crossProduct(a) * b.lengthSqrd() + b.crossProduct(n) * a.lengthSqrd()) /
                                 (2.0 * n.lengthSqrd());
  set(c, n, p1 - c, c.distanceTo(p1), 0.0, 0.0);
  endAng_ = arcAngleOf(localArc(*this), frameOf(*this).toLocal(p3));
  return *this;
}

AcGeCircArc3d& AcGeCircArc3d::setCenter(const AcGePoint3d& center) {
  center_ = center;
  return *this;
}

AcGeCircArc3d& AcGeCircArc3d::setRadius(double radius) {
  radius_ = cleanRadius(radius);
  return *this;
}

AcGeCircArc3d& AcGeCircArc3d::setAngles(double startAng, double endAng) {
  normalizeAngles(startAng, endAng);
  startAng_ = startAng;
  endAng_ = endAng;
  return *this;
}

AcGeCircArc3d& AcGeCircArc3d::setAxes(const AcGeVector3d& normal, const AcGeVector3d& refVec) {
  normal_ = cleanNormal(normal);
  refVec_ = cleanRefVec(refVec, normal_);
  return *this;
}

bool AcGeCircArc3d::isInside(const AcGePoint3d& pt, const AcGeTol& tol) const {
  const Frame3 f = frameOf(*this);
  if (!dv::withinTolerance(std::fabs(f.height(pt)), tol.equalPoint())) return false;
  return f.toLocal(pt).asVector().length() < radius_ - tol.equalPoint();
}

bool AcGeCircArc3d::isClosed(const AcGeTol& tol) const { return kGeTwoPi - (endAng_ - startAng_) <= tol.equalVector(); }

bool AcGeCircArc3d::intersectWith(const AcGeLinearEnt3d& line, int& numInt, AcGePoint3d& p1, AcGePoint3d& p2,
                                  const AcGeTol& tol) const {
  numInt = 0;
  const Frame3 f = frameOf(*this);
  const AcGePoint3d p0 = line.evalPoint(0.0);
  const AcGeVector3d v = line.evalPoint(1.0) - p0;
  const double len = v.length();
  AcGePoint3d pts[2];
  if (len <= tol.equalPoint()) {
    if (isOn(p0, tol)) pts[numInt++] = p0;
  } else if (std::fabs(v.dotProduct(f.z)) <= tol.equalVector() * len) {
    // In or parallel to the arc's plane.
    if (std::fabs(f.height(p0)) <= tol.equalPoint()) {
      AcGePoint2d local[2];
      numInt = intersectArcLine(localArc(*this), toLine2(f, line), local, tol);
      for (int i = 0; i < numInt; ++i) pts[i] = f.toWorld(local[i]);
    }
  } else {
    // Crossing the plane: only the piercing point can be common.
    const double t = -f.height(p0) / v.dotProduct(f.z);
    const bool within = (!line.boundedBelow() || t * len >= -tol.equalPoint()) &&
                        (!line.boundedAbove() || (t - 1.0) * len <= tol.equalPoint());
    const AcGePoint3d q = p0 + v * t;
    if (within && isOn(q, tol)) pts[numInt++] = q;
  }
  if (numInt > 0) p1 = pts[0];
  if (numInt > 1) p2 = pts[1];
  return numInt > 0;
}

bool AcGeCircArc3d::intersectWith(const AcGeCircArc3d& arc, int& numInt, AcGePoint3d& p1, AcGePoint3d& p2,
                                  const AcGeTol& tol) const {
  numInt = 0;
  const Frame3 f = frameOf(*this);
  AcGePoint3d pts[2];
  if (normal_.isParallelTo(arc.normal_, tol)) {
    if (!dv::withinTolerance(std::fabs(f.height(arc.center_)), tol.equalPoint())) return false;  // parallel planes
    Arc2 other{f.toLocal(arc.center_), arc.radius_, f.toLocal(arc.refVec_).normal(), arc.startAng_, arc.endAng_,
               normal_.dotProduct(arc.normal_) < 0.0};
    AcGePoint2d local[2];
    numInt = intersectArcs(localArc(*this), other, local, tol);
    for (int i = 0; i < numInt; ++i) pts[i] = f.toWorld(local[i]);
  } else {
    // Crossing planes: the common points lie on the planes' common line.
    const AcGeVector3d dir = normal_.crossProduct(arc.normal_);
    const double d1 = center_.asVector().dotProduct(normal_), d2 = arc.center_.asVector().dotProduct(arc.normal_);
    const AcGePoint3d onBoth =
        AcGePoint3d::kOrigin + (arc.normal_ * d1 - normal_ * d2).crossProduct(dir) / dir.lengthSqrd();
    int n = 0;
    AcGePoint3d q[2];
    intersectWith(AcGeLine3d(onBoth, dir), n, q[0], q[1], tol);
    for (int i = 0; i < n; ++i)
      if (arc.isOn(q[i], tol)) pts[numInt++] = q[i];
  }
  if (numInt > 0) p1 = pts[0];
  if (numInt > 1) p2 = pts[1];
  return numInt > 0;
}

AcGeEntity3d& AcGeCircArc3d::transformBy(const AcGeMatrix3d& m) {
  // Carry refVec and the direction a quarter turn further along the arc;
  // their images give the new plane and sense (a mirror flips the normal).
  AcGeVector3d ref = refVec_, ahead = normal_.crossProduct(refVec_);
  ref.transformBy(m);
  ahead.transformBy(m);
  center_.transformBy(m);
  const double scale = ref.length();
  radius_ = cleanRadius(radius_ * scale);
  const AcGeVector3d n = ref.crossProduct(ahead);
  if (scale > 0.0 && n.length() > 0.0) {
    normal_ = n.normal();
    refVec_ = cleanRefVec(ref, normal_);
  }
  return *this;
}

AcGePoint3d AcGeCircArc3d::evalPoint(double param) const {
  return frameOf(*this).toWorld(arcEval(localArc(*this), param));
}

double AcGeCircArc3d::paramOf(const AcGePoint3d& pt, const AcGeTol& tol) const {
  return arcParamOf(localArc(*this), frameOf(*this).toLocal(pt), tol);
}

double AcGeCircArc3d::closestParamTo(const AcGePoint3d& pt) const {
  return arcClosestParam(localArc(*this), frameOf(*this).toLocal(pt));
}

void AcGeCircArc3d::getTrimmedOffset(double distance, const AcGeVector3d& planeNormal,
                                     AcGeVoidPointerArray& offsetCurves, AcGe::OffsetCrvExtType,
                                     const AcGeTol& tol) const {
  if (!planeNormal.isParallelTo(normal_, tol)) return;
  const double r = planeNormal.dotProduct(normal_) > 0.0 ? radius_ - distance : radius_ + distance;
  if (!(r > tol.equalPoint())) return;
  auto* arc = new AcGeCircArc3d(*this);
  arc->radius_ = r;
  offsetCurves.append(static_cast<AcGeCurve3d*>(arc));
}
