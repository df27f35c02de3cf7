#pragma once
// Common ground of the curve classes: the kinds of geometric entity (for
// type() and isKindOf()) and the parameter interval of a curve.

#include <cmath>
#include <limits>

namespace AcGe {
enum EntityId {
  kEntity2d,
  kEntity3d,
  kCurve2d,
  kCurve3d,
  kLinearEnt2d,
  kLinearEnt3d,
  kLine2d,
  kLine3d,
  kLineSeg2d,
  kLineSeg3d,
  kRay2d,
  kRay3d,
  kCircArc2d,
  kCircArc3d,
};
}  // namespace AcGe

// A parameter range, bounded or unbounded at either end. The default
// interval is unbounded at both ends.
class AcGeInterval {
 public:
  AcGeInterval() = default;
  AcGeInterval(double lower, double upper) { set(lower, upper); }

  // A bounded interval; the bounds are swapped when given in reverse.
  void set(double lower, double upper) {
    lower_ = std::fmin(lower, upper);
    upper_ = std::fmax(lower, upper);
    boundedBelow_ = boundedAbove_ = true;
  }
  // Bounded at one end only: below at bound when boundedBelow, else above.
  void set(bool boundedBelow, double bound) {
    boundedBelow_ = boundedBelow;
    boundedAbove_ = !boundedBelow;
    lower_ = boundedBelow ? bound : -std::numeric_limits<double>::infinity();
    upper_ = boundedBelow ? std::numeric_limits<double>::infinity() : bound;
  }
  // Unbounded at both ends.
  void set() { *this = AcGeInterval(); }

  // Unbounded ends read as -infinity and +infinity.
  double lowerBound() const { return lower_; }
  double upperBound() const { return upper_; }
  void getBounds(double& lower, double& upper) const {
    lower = lower_;
    upper = upper_;
  }
  bool isBoundedBelow() const { return boundedBelow_; }
  bool isBoundedAbove() const { return boundedAbove_; }
  bool isBounded() const { return boundedBelow_ && boundedAbove_; }
  // upper - lower for a bounded interval; -1 when unbounded.
  double length() const { return isBounded() ? upper_ - lower_ : -1.0; }
  bool contains(double value) const {
    return (!boundedBelow_ || value >= lower_) && (!boundedAbove_ || value <= upper_);
  }

 private:
  double lower_ = -std::numeric_limits<double>::infinity();
  double upper_ = std::numeric_limits<double>::infinity();
  bool boundedBelow_ = false;
  bool boundedAbove_ = false;
};
