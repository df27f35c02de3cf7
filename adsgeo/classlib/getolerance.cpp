/*
 * Holds the library tolerance and bulge threshold, the quadratic solver, and the save-and-restore
 * behind CPushVar.
 */
#include "getolerance.h"

#include <cmath>

#include "sysvarhelp.h"

double CTolerance::m_dTolerance = 1e-06;
double CTolerance::m_dBulge = 0.01;

double CTolerance::setTolerance(double tol) {
  m_dTolerance = tol;
  return m_dTolerance;
}

double CTolerance::getBulge() { return m_dBulge; }

int CGeBase::QuadraticEquation(double a, double b, double c, double& root1, double& root2) {
  const double tol = CTolerance::getTolerance();
  if (std::fabs(a) < tol) {
    // Linear; with b also (nearly) zero there is no root to give.
    if (std::fabs(b) < tol) return 0;
    root2 = -c / b;
    root1 = root2;
    return 1;
  }
  const double d = b * b - 4.0 * a * c;
  // The bound is absolute on the discriminant: for a = 1, any d within 0.002 of 0 counts as a
  // tangent, whatever the size of the roots.
  if (std::fabs(d) < kDoubleRootBound) {
    root2 = -b / (2.0 * a);
    root1 = root2;
    return 1;
  }
  // Example: a = 1, b = 0, c = -1 gives d = 4, root1 = 1 and root2 = -1.
  if (d > 0.0) {
    const double s = std::sqrt(d);
    root1 = (-b + s) / (2.0 * a);
    root2 = (-b - s) / (2.0 * a);
    return 1;
  }
  return 0;
}

CPushVar::CPushVar(double tol) : m_nKind(kTolerance) {
  m_dSaved = CTolerance::getTolerance();
  CTolerance::setTolerance(tol);
}

CPushVar::CPushVar(const CString& name, int value) : m_nKind(kInteger), m_strName(name) {
  // The old value is read before the new one is written; a failed read leaves m_bSaved false, so
  // the destructor leaves the variable alone.
  m_bSaved = GetSysVarInt(m_strName, m_nSaved) != 0;
  SetSysVarInt(m_strName, value);
}

CPushVar::CPushVar(const CString& name, const CString& value) : m_nKind(kString), m_strName(name) {
  m_bSaved = GetSysVarStr(m_strName, m_strSaved) != 0;
  SetSysVarStr(m_strName, value);
}

CPushVar::~CPushVar() {
  switch (m_nKind) {
    case kInteger:
      if (m_bSaved) SetSysVarInt(m_strName, m_nSaved);
      break;
    case kString:
      if (m_bSaved) SetSysVarStr(m_strName, m_strSaved);
      break;
    case kTolerance:
      CTolerance::setTolerance(m_dSaved);
      break;
    default:
      break;
  }
}
