#include "picks.h"

#include "ads/selset.h"
#include "sysvarguard.h"

namespace {

// ":E" at the point; the set's length, or 0 with the set freed.
long selectOnce(const AcGePoint3d& pt, ads_name ss) {
  const ads_point p = {pt.x, pt.y, pt.z};
  acedSSGet(L":E", p, nullptr, nullptr, ss);
  Adesk::Int32 count = 0;
  if (acedSSLength(ss, &count) != RTNORM) {
    acedSSFree(ss);
    return 0;
  }
  return count;
}

}  // namespace

namespace dv {

long selectAtPointGrowPickbox(const AcGePoint3d& pt, ads_name ss, PickboxRange range) {
  CSysVarGuard outer;
  outer.SaveAndSetShort(L"PICKBOX", range.first);
  long count = 0;
  for (short size = range.first; size <= range.last && count == 0; ++size) {
    CSysVarGuard step;
    step.SaveAndSetShort(L"PICKBOX", size);
    count = selectOnce(pt, ss);
  }
  return count;
}

}  // namespace dv

long SelectAtPoint(const AcGePoint3d& pt, ads_name ss) { return selectOnce(pt, ss); }
