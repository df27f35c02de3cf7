#include "ge/gearc2d.h"

#include <algorithm>

#include "ge/geconvert.h"

using namespace dv::ge;

namespace {

AcGeVector2d cleanRefVec(const AcGeVector2d& v) {
  const double len = v.length();
  return std::isfinite(len) && len > 0.0 ? v / len : AcGeVector2d(1, 0);
}
}  // namespace

AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& center, double radius) {
  return set(center, radius, 0.0, kGeTwoPi, AcGeVector2d::kXAxis, false);
}

AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& center, double radius, double startAng, double endAng,
                                  const AcGeVector2d& refVec, bool isClockWise) {
  center_ = center;
  radius_ = cleanRadius(radius);
  refVec_ = cleanRefVec(refVec);
  normalizeAngles(startAng, endAng);
  startAng_ = startAng;
  endAng_ = endAng;
  clockwise_ = isClockWise;
  return *this;
}

AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& p1, const AcGePoint2d& p2, const AcGePoint2d& p3,
                                  const AcGeTol& tol) {
  const AcGeVector2d a = p2 - p1, b = p3 - p1;
  const double cross = a.crossProduct(b);  // twice the signed triangle area
  const double longest = std::max({a.length(), b.length(), (p3 - p2).length()});
  if (longest <= tol.equalPoint() || std::fabs(cross) / longest <= tol.equalPoint() || !std::isfinite(cross)) {
    // No circle passes through three points on one line.
    return set(p1, 0.0, 0.0, 0.0);
  }
  const double d = 2.0 * cross;
  const double aa = a.lengthSqrd(), bb = b.lengthSqrd();
  const AcGePoint2d c = p1 + AcGeVector2d((b.y * aa - a.y * bb) / d, (a.x * bb - b.x * aa) / d);
  const double r = c.distanceTo(p1);
  set(c, r, 0.0, 0.0, p1 - c, cross < 0.0);
  endAng_ = arcAngleOf(toArc2(*this), p3);
  return *this;
}

AcGeCircArc2d& AcGeCircArc2d::setCenter(const AcGePoint2d& center) {
  center_ = center;
  return *this;
}

AcGeCircArc2d& AcGeCircArc2d::setRadius(double radius) {
  radius_ = cleanRadius(radius);
  return *this;
}

AcGeCircArc2d& AcGeCircArc2d::setAngles(double startAng, double endAng) {
  normalizeAngles(startAng, endAng);
  startAng_ = startAng;
  endAng_ = endAng;
  return *this;
}

AcGeCircArc2d& AcGeCircArc2d::setRefVec(const AcGeVector2d& refVec) {
  refVec_ = cleanRefVec(refVec);
  return *this;
}

bool AcGeCircArc2d::isInside(const AcGePoint2d& pt, const AcGeTol& tol) const {
  return pt.distanceTo(center_) < radius_ - tol.equalPoint();
}

bool AcGeCircArc2d::isClosed(const AcGeTol& tol) const { return kGeTwoPi - (endAng_ - startAng_) <= tol.equalVector(); }

bool AcGeCircArc2d::intersectWith(const AcGeLinearEnt2d& line, int& numInt, AcGePoint2d& p1, AcGePoint2d& p2,
                                  const AcGeTol& tol) const {
  AcGePoint2d pts[2];
  numInt = intersectArcLine(toArc2(*this), toLine2(line), pts, tol);
  if (numInt > 0) p1 = pts[0];
  if (numInt > 1) p2 = pts[1];
  return numInt > 0;
}

bool AcGeCircArc2d::intersectWith(const AcGeCircArc2d& arc, int& numInt, AcGePoint2d& p1, AcGePoint2d& p2,
                                  const AcGeTol& tol) const {
  AcGePoint2d pts[2];
  numInt = intersectArcs(toArc2(*this), toArc2(arc), pts, tol);
  if (numInt > 0) p1 = pts[0];
  if (numInt > 1) p2 = pts[1];
  return numInt > 0;
}

AcGeEntity2d& AcGeCircArc2d::transformBy(const AcGeMatrix2d& m) {
  // Carry the reference direction and the direction a quarter turn further
  // along the arc; their images give the new orientation (a mirror flips it).
  AcGeVector2d ref = refVec_, ahead = clockwise_ ? -refVec_.perpVector() : refVec_.perpVector();
  ref.transformBy(m);
  ahead.transformBy(m);
  center_.transformBy(m);
  const double scale = ref.length();
  radius_ = cleanRadius(radius_ * scale);
  refVec_ = cleanRefVec(ref);
  if (scale > 0.0) clockwise_ = ref.crossProduct(ahead) < 0.0;
  return *this;
}

AcGePoint2d AcGeCircArc2d::evalPoint(double param) const { return arcEval(toArc2(*this), param); }

double AcGeCircArc2d::paramOf(const AcGePoint2d& pt, const AcGeTol& tol) const {
  return arcParamOf(toArc2(*this), pt, tol);
}

double AcGeCircArc2d::closestParamTo(const AcGePoint2d& pt) const { return arcClosestParam(toArc2(*this), pt); }

void AcGeCircArc2d::getTrimmedOffset(double distance, AcGeVoidPointerArray& offsetCurves, AcGe::OffsetCrvExtType,
                                     const AcGeTol& tol) const {
  const double r = clockwise_ ? radius_ + distance : radius_ - distance;
  if (!(r > tol.equalPoint())) return;
  auto* arc = new AcGeCircArc2d(*this);
  arc->radius_ = r;
  offsetCurves.append(static_cast<AcGeCurve2d*>(arc));
}
