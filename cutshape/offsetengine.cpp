/*
 * Builds the offset rules for a corner mode and offsets a polyline's path through the library
 * core, choosing the distance's sign from the source's direction.
 */
#include "offsetengine.h"

#include "pldir.h"

namespace cutshape {

AcGeTol& OffsetEngineTol() {
  static AcGeTol tol(kOffsetTol, kOffsetTol);
  return tol;
}

dv::GeOffsetRules OffsetRules(CornerMode mode) {
  dv::GeOffsetRules rules;
  rules.tol = OffsetEngineTol().equalPoint();
  rules.join = mode == CornerMode::kSharp ? dv::GeOffsetRules::Join::kSharp : dv::GeOffsetRules::Join::kRound;
  rules.nearSlack = OffsetEngineTol().equalPoint();
  rules.merge = dv::GeOffsetRules::Merge::kAll;
  return rules;
}

// The reach is taken from the round-corner rules, whatever mode a run uses.
double OffsetReach() { return dv::geOffsetReach(OffsetRules(CornerMode::kRound)); }

bool IsSourceClockwise(const AcDbPolyline* source) {
  bool clockwise = false;
  // A nonzero result means the ray test was undecided, so a negative signed area counts as
  // clockwise.
  if (dv::rayOrientation(source, clockwise) == 0) return clockwise;
  return source->path().signedArea() < 0.0;
}

dv::GeOffsetStatus OffsetPolyline(const AcDbPolyline* source, double d, CornerMode mode,
                                  std::vector<dv::GePolyline2d>& results) {
  results.clear();
  // For example, d = 2 on a counter-clockwise source gives x = -2.
  const double x = IsSourceClockwise(source) ? d : -d;
  return dv::geOffset(source->path().shape(), x, OffsetRules(mode), results);
}

}  // namespace cutshape
