#include "picks.h"

#include <algorithm>
#include <cstring>

#include "ads/selset.h"
#include "db/dbopened.h"
#include "editor/ssget.h"
#include "editor/ucs.h"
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

bool picksAnswerableFromTable() {
  // Asked at every step of a chaining run: the UCS is compared bit for bit
  // with the world's (a -0 entry, which no UCS command makes, counts as
  // another UCS, where the table only defers to the pick).
  if (std::memcmp(ucsMatrix().entry, AcGeMatrix3d::kIdentity.entry, sizeof(AcGeMatrix3d::kIdentity.entry)) != 0)
    return false;
  return AcGeContext::gTol.equalPoint() <= kZeroPickDistance / 2;
}

void forEachPickableInModelSpace(std::initializer_list<const AcRxClass*> classes,
                                 const std::function<void(AcDbObjectId, const AcDbEntity*)>& fn) {
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  if (db == nullptr) return;
  std::vector<AcDbObjectId> ids;
  if (Opened<AcDbBlockTableRecord> ms(db->modelSpaceId(), AcDb::kForRead); ms) ids = ms->entityIds();
  for (const AcDbObjectId& id : ids) {
    // The class is read without opening: most entities are of no interest.
    const AcRxClass* cls = id.objectClass();
    if (cls == nullptr ||
        std::none_of(classes.begin(), classes.end(), [&](const AcRxClass* c) { return cls->isDerivedFrom(c); })) {
      continue;
    }
    Opened<AcDbEntity> ent(id, AcDb::kForRead);
    if (ent && isShownToSelections(ent)) fn(id, ent);
  }
}

}  // namespace dv

long SelectAtPoint(const AcGePoint3d& pt, ads_name ss) { return selectOnce(pt, ss); }
