#include "ge/gebulge.h"

namespace dv {

namespace {
// Centre of the arc from start to end with the given bulge: on the chord's
// perpendicular bisector, (1 - b^2) / (4b) chord lengths to the left of the
// chord (to the right for negative values), radius (1 + b^2) / (4|b|) chords.
bool bulgeCircle(const AcGePoint2d& s, const AcGePoint2d& e, double bulge, const AcGeTol& tol, AcGePoint2d& center,
                 double& radius) {
  const AcGeVector2d chord = e - s;
  const double len = chord.length();
  if (bulge == 0.0 || !std::isfinite(bulge) || len <= tol.equalPoint()) return false;
  const AcGePoint2d mid = s + chord * 0.5;
  center = mid + chord.perpVector() * ((1.0 - bulge * bulge) / (4.0 * bulge));
  radius = len * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
  return true;
}
}  // namespace

bool geArcFromBulge(const AcGePoint2d& start, const AcGePoint2d& end, double bulge, AcGeCircArc2d& arc,
                    const AcGeTol& tol) {
  AcGePoint2d c;
  double r = 0.0;
  if (!bulgeCircle(start, end, bulge, tol, c, r)) return false;
  arc.set(c, r, 0.0, 4.0 * std::atan(std::fabs(bulge)), start - c, bulge < 0.0);
  return true;
}

bool geArcFromBulge(const AcGePoint3d& start, const AcGePoint3d& end, double bulge, AcGeCircArc3d& arc,
                    const AcGeTol& tol) {
  AcGePoint2d c;
  double r = 0.0;
  if (!bulgeCircle(start.convert2d(), end.convert2d(), bulge, tol, c, r)) return false;
  const AcGePoint3d center(c, start.z);
  const AcGeVector3d normal(0, 0, bulge < 0.0 ? -1.0 : 1.0);
  arc.set(center, normal, start - center, r, 0.0, 4.0 * std::atan(std::fabs(bulge)));
  return true;
}

}  // namespace dv
