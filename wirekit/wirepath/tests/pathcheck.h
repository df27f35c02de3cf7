#pragma once
// Geometry checks of wire paths shared by the wire-path tests (direct and
// through LISP): polylines as vertex lists, their signed area and length,
// and the check that a path runs once round its contour.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "db/acdb.h"
#include "db/tests/dbtest.h"

namespace wptest {

using dvtest::pline;
using dvtest::V;

inline AcGePoint2d pt(const V& v) { return AcGePoint2d(v.x, v.y); }

using dvtest::verticesOf;

// Sweep (signed, counter-clockwise positive) and radius of the segment
// from a to b with a's bulge.
inline double sweepOf(const V& a) { return 4.0 * std::atan(a.bulge); }

inline double segLength(const V& a, const V& b) {
  const double chord = std::hypot(b.x - a.x, b.y - a.y);
  if (a.bulge == 0.0) return chord;
  const double theta = std::fabs(sweepOf(a));
  return chord / (2.0 * std::sin(theta / 2.0)) * theta;
}

// The middle of the segment from a to b.
inline AcGePoint2d segMid(const V& a, const V& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return AcGePoint2d((a.x + b.x) / 2.0 + a.bulge / 2.0 * dy, (a.y + b.y) / 2.0 - a.bulge / 2.0 * dx);
}

// Signed area of a closed loop: positive counter-clockwise.
inline double signedArea(const std::vector<V>& loop) {
  double area = 0.0;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const V& a = loop[i];
    const V& b = loop[(i + 1) % loop.size()];
    area += (a.x * b.y - b.x * a.y) / 2.0;
    if (a.bulge != 0.0) {
      const double chord = std::hypot(b.x - a.x, b.y - a.y);
      const double theta = sweepOf(a);
      const double r = chord / (2.0 * std::sin(std::fabs(theta) / 2.0));
      area += r * r / 2.0 * (theta - std::sin(theta));
    }
  }
  return area;
}

inline double perimeter(const std::vector<V>& loop) {
  double len = 0.0;
  for (std::size_t i = 0; i < loop.size(); ++i) len += segLength(loop[i], loop[(i + 1) % loop.size()]);
  return len;
}

inline double distanceTo(const AcDbPolyline& pl, const AcGePoint2d& p) {
  AcGePoint3d on;
  if (pl.getClosestPointTo(AcGePoint3d(p.x, p.y, 0.0), on, false) != Acad::eOk) return 1e300;
  return std::hypot(on.x - p.x, on.y - p.y);
}

// The notch a path should carry: its apex H, the middle T of its chord on
// the contour, its chord width and depth, and the length of contour that
// its chord cuts out (the width on a line).
struct Notch {
  AcGePoint2d apex, chordMid;
  double width = 0.0, depth = 0.0, cutLength = 0.0;
};

// The path's vertex 1 equals its last vertex, and the path without vertex
// 0, closed, runs once round the contour in the direction (0 clockwise,
// 1 counter-clockwise): every vertex and segment middle lies on the
// contour (or on the notch's circle), the length is the contour's (less
// the stretch the notch cuts out, plus the notch arc), and the signed area
// has the direction's sign.
inline void expectTracesContour(const std::vector<V>& path, const std::vector<V>& contour, int direction,
                                const Notch* notch = nullptr) {
  ASSERT_GE(path.size(), 4u);
  EXPECT_NEAR(path[1].x, path.back().x, 1e-9);
  EXPECT_NEAR(path[1].y, path.back().y, 1e-9);
  const std::vector<V> loop(path.begin() + 1, path.end() - 1);
  const auto outline = pline(contour, true);

  double expectedLength = perimeter(contour);
  AcGePoint2d notchCentre;
  double notchRadius = 0.0;
  if (notch != nullptr) {
    const double h = notch->width / 2.0, s = notch->depth;
    notchRadius = (h * h + s * s) / (2.0 * s);
    const AcGeVector2d down = (notch->chordMid - notch->apex).normal();
    notchCentre = notch->apex + down * notchRadius;
    expectedLength += 4.0 * std::atan2(s, h) * notchRadius - notch->cutLength;
    EXPECT_NEAR(loop[0].x, notch->apex.x, 1e-9);
    EXPECT_NEAR(loop[0].y, notch->apex.y, 1e-9);
  }
  auto onOutline = [&](const AcGePoint2d& p) {
    if (distanceTo(*outline, p) < 1e-8) return true;
    return notch != nullptr && std::fabs(p.distanceTo(notchCentre) - notchRadius) < 1e-8;
  };
  for (std::size_t i = 0; i < loop.size(); ++i) {
    EXPECT_TRUE(onOutline(pt(loop[i]))) << "loop vertex " << i << " (" << loop[i].x << ", " << loop[i].y << ")";
    const AcGePoint2d mid = segMid(loop[i], loop[(i + 1) % loop.size()]);
    EXPECT_TRUE(onOutline(mid)) << "middle of loop segment " << i << " (" << mid.x << ", " << mid.y << ")";
  }
  EXPECT_NEAR(perimeter(loop), expectedLength, 1e-7);
  const double area = signedArea(loop);
  EXPECT_EQ(area > 0.0 ? 1 : 0, direction) << "signed area " << area;
  if (notch == nullptr) {
    EXPECT_NEAR(std::fabs(area), std::fabs(signedArea(contour)), 1e-7);
  }
}

}  // namespace wptest
