#pragma once
// Shared checks of the geometry tests.

#include <gtest/gtest.h>

#include <cmath>

#include "ge/gevec.h"

inline constexpr double kEps = 1e-9;

inline ::testing::AssertionResult Near(const AcGePoint2d& a, const AcGePoint2d& b, double eps = kEps) {
  if (a.distanceTo(b) <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

inline ::testing::AssertionResult Near(const AcGePoint3d& a, const AcGePoint3d& b, double eps = kEps) {
  if (a.distanceTo(b) <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

inline ::testing::AssertionResult Near(const AcGeVector3d& a, const AcGeVector3d& b, double eps = kEps) {
  return Near(AcGePoint3d::kOrigin + a, AcGePoint3d::kOrigin + b, eps);
}

inline ::testing::AssertionResult Near(const AcGeVector2d& a, const AcGeVector2d& b, double eps = kEps) {
  return Near(AcGePoint2d::kOrigin + a, AcGePoint2d::kOrigin + b, eps);
}
