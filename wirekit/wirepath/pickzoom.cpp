#include "pickzoom.h"

#include "ads/selset.h"
#include "editor/editor.h"
#include "sysvarguard.h"

namespace {

// ":E" at the point; the set's length, or 0 with the set freed.
long selectOnce(const AcGePoint3d& pt, ads_name ss) {
  const ads_point p = {pt.x, pt.y, pt.z};
  acedSSGet(L":E", p, nullptr, nullptr, ss);
  long count = 0;
  if (acedSSLength(ss, &count) != RTNORM) {
    acedSSFree(ss);
    return 0;
  }
  return count;
}

void zoom(const ACHAR* option) {
  acedCommand(RTSTR, L"ZOOM", RTSTR, option, RTNONE);
  if (AcApDocument* doc = acDocManager->curDocument())
    if (AcTransactionManager* tm = doc->transactionManager()) tm->flushGraphics();
  acedRedraw(nullptr, 1);
}

}  // namespace

long SelectAtPoint(const AcGePoint3d& pt, ads_name ss) { return selectOnce(pt, ss); }

long SelectAtPointGrowPickbox(const AcGePoint3d& pt, ads_name ss) {
  CSysVarGuard outer;
  outer.SaveAndSetShort(L"PICKBOX", 0);
  long count = 0;
  for (short size = 0; size <= 20 && count == 0; ++size) {
    CSysVarGuard step;
    step.SaveAndSetShort(L"PICKBOX", size);
    count = selectOnce(pt, ss);
  }
  return count;
}

void ZoomExtents() { zoom(L"E"); }

void ZoomPrevious() { zoom(L"P"); }
