#pragma once
// Shared helpers of the class library's tests.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>

#include "gearc.h"
#include "gepoint.h"

inline std::ostream& operator<<(std::ostream& os, const CGePiont& p) {
  return os << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

// Points equal to within `tol` on every axis (for computed values).
inline ::testing::AssertionResult Near(const CGePiont& a, const CGePiont& b, double tol = 1e-9) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " is not " << b;
}

inline CGePiont P(double x, double y, double z = 0.0) { return {x, y, z}; }

// The counter-clockwise arc about centre of radius r from angle start to end.
inline CGeArc Arc(const CGePiont& centre, double r, double start, double end) {
  CGeArc a;
  a.m_ptCenter = centre;
  a.m_dRadius = r;
  a.SetStartAngle(start);
  a.m_dEndAngle = end;
  return a;
}

inline constexpr double kPi = std::numbers::pi;
