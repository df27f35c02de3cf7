#pragma once
// Point, distance, angle, polar-point, rounding and bulge helpers on which
// every geometric routine of the library rests.
//
// Angle conventions (callers compare results with fixed thresholds):
// - Directions are radians counter-clockwise from +X in the XY plane.
// - GetAngle and GetAngleDeg answer the "direction range": exactly 0, or a
//   value above 1e-6 and not above 2pi - 1e-6. A direction within 1e-6 of 0
//   or of 2pi snaps to 0 (AngleSnap::kSnapZero). The other rule,
//   AngleSnap::kNoSnap, only takes 2pi off while the angle is above 2pi.
//   The planar direction of two 2D points (a module's GetAngle2d) follows
//   the rule its module states (<module>/commonrules.h).
// - GetPolarPoint and GetPolarPointTo bring the angle into the "polar range"
//   [-1e-4, 2pi] first: an angle between -1e-4 and 0 is used as it is, and
//   exactly 2pi is not reduced. An angle beyond kPolarStepLimit is first
//   reduced by fmod; one that is not finite gives a point that is not
//   finite (which the database refuses), never a hang.
// - Bulge = tan(sweep / 4), positive for a counter-clockwise arc seen from +Z.
// - RoundTo rounds halves away from zero, in double precision, so it holds
//   for any magnitude (no 32-bit intermediate).

#include "db/dbents.h"
#include "ge/gearc2d.h"
#include "ge/gevec.h"

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kHalfPi = 1.5707963267948966;
// Beyond this many radians the polar range is reached by fmod, not by
// whole turns one at a time.
inline constexpr double kPolarStepLimit = 1e6;

AcGePoint3d& MakePoint3d(AcGePoint3d& pt, double x, double y);
AcGePoint2d& MakePoint2d(AcGePoint2d& pt, double x, double y);
void Point2dTo3d(const AcGePoint2d& in, AcGePoint3d& out);
namespace dv {
// The 2D point at z = 0.
inline AcGePoint3d onXY(const AcGePoint2d& p) { return AcGePoint3d(p.x, p.y, 0.0); }
}  // namespace dv

double GetDist3d(double x1, double y1, double z1, double x2, double y2, double z2);
double GetDist2d(double x1, double y1, double x2, double y2);

double GetAngle(double x1, double y1, double z1, double x2, double y2, double z2);
double GetAngleDeg(double x1, double y1, double z1, double x2, double y2, double z2);
double GetAngleBySine(double x1, double y1, double z1, double x2, double y2, double z2);

AcGePoint3d GetPolarPoint(double x, double y, double z, double angle, double dist);
AcGePoint3d& GetPolarPointTo(double x, double y, double z, double angle, double dist, AcGePoint3d& out);

double RoundTo(double x, int n);

// The arc's bulge seen from +Z (negative when its normal points down).
double GetArcBulge(const AcDbArc* arc);
double GetArc2dBulge(const AcGeCircArc2d& arc);
// Bulge of the part of arc from its start to (x, y) (fromStart) or from
// (x, y) to its end; the point is used as given, not projected.
double GetPartialArcBulge(const AcGeCircArc2d& arc, double x, double y, bool fromStart);
// Direction of travel of arc at its start or end: 0, or above 1e-4 and not
// above 2pi - 1e-4.
double GetArcEndTangent(const AcGeCircArc2d& arc, bool atStart);

// Short forms on points (the same rules as the coordinate forms).
inline double GetAngle(const AcGePoint3d& a, const AcGePoint3d& b) { return GetAngle(a.x, a.y, a.z, b.x, b.y, b.z); }
inline double GetDist3d(const AcGePoint3d& a, const AcGePoint3d& b) { return GetDist3d(a.x, a.y, a.z, b.x, b.y, b.z); }
inline AcGePoint3d GetPolarPoint(const AcGePoint3d& base, double angle, double dist) {
  return GetPolarPoint(base.x, base.y, base.z, angle, dist);
}
inline AcGePoint2d GetPolarPoint2d(const AcGePoint2d& base, double angle, double dist) {
  return GetPolarPoint(base.x, base.y, 0.0, angle, dist).convert2d();
}

namespace dv {
// acutAngle of two points: the plain XY direction in [0, 2pi), never snapped.
double adsAngle(const AcGePoint2d& a, const AcGePoint2d& b);
double adsAngle(const AcGePoint3d& a, const AcGePoint3d& b);

enum class AngleSnap { kSnapZero, kNoSnap };
// acutAngle of the two points brought into the direction range by the rule.
double directionAngle(double x1, double y1, double z1, double x2, double y2, double z2, AngleSnap snap);
// The direction from (x1, y1) to (x2, y2) in the plane z = 0, by the rule.
inline double planarAngle(double x1, double y1, double x2, double y2, AngleSnap snap) {
  return directionAngle(x1, y1, 0.0, x2, y2, 0.0, snap);
}
}  // namespace dv
