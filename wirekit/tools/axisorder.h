#pragma once
// The order of coordinates along an axis as an exchange sort with a
// tolerance leaves it: for each position in turn, every later coordinate
// more than `tol` below the one there is swapped into it. Coordinates
// within `tol` of each other are not ordered by that sort, and it leaves
// them in an order of its own (not the order they came in); qev_xyaxis
// (xyaxis.cpp) picks a level's point by that order, so the order is part of
// its result. ExchangeSortOrder is the sort itself, in the square of the
// count; AxisOrder works out the same order faster (see axisorder.cpp for
// how, and for the bound).

#include <cstddef>
#include <span>
#include <vector>

namespace wirekit {

// Both answer indices into c, in the order the sort leaves them.
std::vector<std::size_t> ExchangeSortOrder(std::span<const double> c, double tol);
std::vector<std::size_t> AxisOrder(std::span<const double> c, double tol);

}  // namespace wirekit
