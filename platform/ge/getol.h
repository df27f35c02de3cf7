#pragma once
// Tolerances of the geometry library.
//
// AcGeTol carries two values: equalPoint (two points are equal when their
// distance is at most this) and equalVector (two unit directions are equal,
// parallel or perpendicular when the relevant cross or dot product is at most
// this). AcGeContext::gTol is the global tolerance every call uses when none
// is passed: equal point 1e-10, equal vector 1e-12. It is settable; tests and
// callers that change it put it back.

class AcGeTol {
 public:
  static constexpr double kDefaultEqualPoint = 1e-10;
  static constexpr double kDefaultEqualVector = 1e-12;

  AcGeTol() = default;
  AcGeTol(double equalPoint, double equalVector) : point_(equalPoint), vector_(equalVector) {}

  double equalPoint() const { return point_; }
  double equalVector() const { return vector_; }
  void setEqualPoint(double value) { point_ = value; }
  void setEqualVector(double value) { vector_ = value; }

 private:
  double point_ = kDefaultEqualPoint;
  double vector_ = kDefaultEqualVector;
};

struct AcGeContext {
  static AcGeTol gTol;
};

namespace dv {
// A distance within a tolerance: a number no greater than it. A distance
// that is no number (NaN, from coordinates whose squares overflow or from
// NaN input) is within none, so a test that rejects is written
// !withinTolerance(d, tol), never d > tol, which would let NaN through.
inline bool withinTolerance(double distance, double tol) { return distance <= tol; }
}  // namespace dv

namespace AcGe {
// How getTrimmedOffset joins the offsets of neighbouring pieces of a
// composite curve. The kernel's curves are single pieces, so every value
// gives the same result; kNoExtension is the "no extension" choice.
enum OffsetCrvExtType { kFillet = 0, kChamfer = 1, kExtend = 2, kNoExtension = 3 };
}
