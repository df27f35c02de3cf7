#pragma once
// Picking the entities at a point with ":E".
//
// SelectAtPoint selects at the point with the user's PICKBOX. The growing
// pick (dv::selectAtPointGrowPickbox, named SelectAtPointGrowPickbox in the
// modules' forms) sets PICKBOX to the range's first size for the whole call
// and tries each size of the range in turn, first to last, until something
// is found; PICKBOX is put back on every path. Each answers the number of
// entities found: with 0 no set remains, otherwise the caller frees it.

#include "ads/adscodes.h"
#include "ge/gevec.h"

namespace dv {

// The PICKBOX sizes a growing pick tries, first to last (a module rule).
struct PickboxRange {
  short first = 0;
  short last = 20;
};

long selectAtPointGrowPickbox(const AcGePoint3d& pt, ads_name ss, PickboxRange range);

}  // namespace dv

long SelectAtPoint(const AcGePoint3d& pt, ads_name ss);
