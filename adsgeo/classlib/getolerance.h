#pragma once
// The one comparison tolerance of the class library and what is built on it.
//
// - CTolerance: the library tolerance (1e-06), against which lengths,
//   distances, coordinates and (while an arc pushes its own value) angles
//   are compared, and the bulge threshold (0.01) below which a polyline
//   segment counts as straight. Both live as long as the module.
// - CTolDouble: a double whose comparisons mean "within the tolerance in
//   force at the moment of the comparison": == is abs(a - b) < tolerance
//   (strictly less), and < / > hold only for values that are not equal.
// - CPushVar: changes the tolerance, or an integer or string system
//   variable, for the life of the object and puts the old value back when it
//   ends. Pushes nest last in, first out.
// - CGeBase: the root of the geometry value classes, with the quadratic
//   solver behind every line-circle and circle-circle intersection.

#include <cmath>

#include "mfc/cobject.h"
#include "mfc/cstring.h"

class CGeBase : public CObject {
 public:
  CGeBase() = default;
  CGeBase(const CGeBase&) = default;
  CGeBase& operator=(const CGeBase&) = default;
  ~CGeBase() override = default;

  // Solves a*x^2 + b*x + c = 0: 1 with both roots written (root1 the one
  // with +sqrt), 0 with the out-parameters untouched when there is none. A
  // discriminant within kDoubleRootBound of 0 is one double root; a within
  // the tolerance of 0 makes the equation linear, and with b also within
  // it there is no root.
  static int QuadraticEquation(double a, double b, double c, double& root1, double& root2);

  // The absolute bound on the discriminant under which two roots count as
  // one (near-tangent lines and circles meet in one point). Fixed; not the
  // library tolerance.
  static constexpr double kDoubleRootBound = 0.002;
};

class CTolerance : public CGeBase {
 public:
  // Inline: every tolerance comparison of the geometry asks for it.
  static double getTolerance() { return m_dTolerance; }
  // Stores tol and answers the stored (new) value.
  static double setTolerance(double tol);
  static double getBulge();

 private:
  static double m_dTolerance;
  static double m_dBulge;
};

class CTolDouble {
 public:
  CTolDouble(double value) : m_dValue(value) {}  // NOLINT: converts on purpose

  bool operator==(const CTolDouble& b) const { return std::fabs(m_dValue - b.m_dValue) < CTolerance::getTolerance(); }
  bool operator!=(const CTolDouble& b) const { return !(*this == b); }
  bool operator<(const CTolDouble& b) const { return !(*this == b) && m_dValue < b.m_dValue; }
  bool operator<=(const CTolDouble& b) const { return *this == b || m_dValue < b.m_dValue; }
  bool operator>(const CTolDouble& b) const { return !(*this == b) && m_dValue > b.m_dValue; }
  bool operator>=(const CTolDouble& b) const { return *this == b || m_dValue > b.m_dValue; }
  double operator+(double value) const { return m_dValue + value; }
  double operator-(double value) const { return m_dValue - value; }
  // Explicit, so that a comparison with a plain double always means the
  // tolerance comparison.
  explicit operator double() const { return m_dValue; }

 private:
  double m_dValue;
};

class CPushVar {
 public:
  // Kind 5: the library tolerance becomes tol.
  explicit CPushVar(double tol);
  // Kind 0: the integer (16-bit) system variable `name` becomes value.
  CPushVar(const CString& name, int value);
  // Kind 2: the string system variable `name` becomes value.
  CPushVar(const CString& name, const CString& value);
  // Puts back the value the constructor saved. A system variable whose old
  // value could not be read is left as it is.
  virtual ~CPushVar();
  CPushVar(const CPushVar&) = delete;
  CPushVar& operator=(const CPushVar&) = delete;

  enum Kind { kInteger = 0, kString = 2, kTolerance = 5 };

 private:
  int m_nKind;
  CString m_strName;
  int m_nSaved = 0;
  double m_dSaved = 0.0;
  CString m_strSaved;
  bool m_bSaved = false;  // the old value was read (kinds 0 and 2)
};
