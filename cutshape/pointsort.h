#pragma once
// Orders of machining points (qev_sortmcpoint, qev_sortwcpoint): milling
// points in rows or columns run alternately forward and backward, or as a
// chain of nearest neighbours; wire-cut start points as a chain of nearest
// neighbours that prefers a point level with the previous one.

#include <vector>

#include "ge/gevec.h"
#include "mfc/cstring.h"

namespace cutshape {

// Records of the same group lie within this much of the tolerance from the
// group's first record; points count as level within this much in y.
inline constexpr double kGroupSlack = 0.0001;
inline constexpr double kLevelTol = 0.01;

struct stMillPoint {
  CString name;
  double x = 0.0, y = 0.0, z = 0.0;
};

struct stWirePoint {
  AcGePoint3d pt;
  CString label;
};

// "UD" columns, "LR" rows (both grouped within tol of the group's first
// record), any other mode the nearest-neighbour chain from the first point.
void SortMillPoints(std::vector<stMillPoint>& points, const CString& mode, double tol);
// The nearest-neighbour chain from the first point, preferring a level point
// among those within tol of the nearest.
void SortWirePoints(std::vector<stWirePoint>& points, double tol);

}  // namespace cutshape
