#include "ge/gebulge.h"

namespace dv {

bool geBulgeCircle(const AcGePoint2d& s, const AcGePoint2d& e, double bulge, AcGePoint2d& centre, double& radius,
                   const AcGeTol& tol) {
  const AcGeVector2d chord = e - s;
  const double len = std::sqrt(chord.x * chord.x + chord.y * chord.y);
  if (bulge == 0.0 || !std::isfinite(bulge) || len <= tol.equalPoint()) return false;
  centre = s + chord * 0.5 + chord.perpVector() * ((1.0 - bulge * bulge) / (4.0 * bulge));
  radius = len * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
  return true;
}

bool geArcFromBulge(const AcGePoint2d& start, const AcGePoint2d& end, double bulge, AcGeCircArc2d& arc,
                    const AcGeTol& tol) {
  AcGePoint2d c;
  double r = 0.0;
  if (!geBulgeCircle(start, end, bulge, c, r, tol)) return false;
  arc.set(c, r, 0.0, 4.0 * std::atan(std::fabs(bulge)), start - c, bulge < 0.0);
  return true;
}

bool geArcFromBulge(const AcGePoint3d& start, const AcGePoint3d& end, double bulge, AcGeCircArc3d& arc,
                    const AcGeTol& tol) {
  AcGePoint2d c;
  double r = 0.0;
  if (!geBulgeCircle(start.convert2d(), end.convert2d(), bulge, c, r, tol)) return false;
  const AcGePoint3d center(c, start.z);
  const AcGeVector3d normal(0, 0, bulge < 0.0 ? -1.0 : 1.0);
  arc.set(center, normal, start - center, r, 0.0, 4.0 * std::atan(std::fabs(bulge)));
  return true;
}

}  // namespace dv
