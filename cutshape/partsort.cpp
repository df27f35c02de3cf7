/*
 * Orders selected part entities by part type, then by part-number text, and returns them as a new
 * selection set in that order. ReadPartNo builds each record from xdata, and the command collects,
 * sorts and adds the records.
 */
#include "partsort.h"

#include <algorithm>

#include "ads/ads.h"
#include "entry/lispargs.h"
#include "dbxdata.h"
#include "resbufchain.h"
#include "workers.h"

namespace cutshape {

bool ReadPartNo(AcDbObjectId id, stPartRecord& part) {
  resbuf* read = nullptr;
  if (!ReadEntXData(id, kPartNumberApp, &read)) return false;
  CResbufChain numbers(read);
  part.id = id;
  part.type = -1;
  for (int type = 0; type < static_cast<int>(std::size(kPartTypeApps)); ++type) {
    if (EntHasXData(id, kPartTypeApps[type])) {
      part.type = type;
      break;
    }
  }
  // An entity with no part-type xdata is refused, even when it has a number.
  if (part.type < 0) return false;
  part.number.Empty();
  // Scanning starts after the chain's first item. With no 1000 item the number stays empty, but
  // the record still counts.
  for (const resbuf* rb = numbers.Get()->rbnext; rb != nullptr; rb = rb->rbnext) {
    if (rb->restype == 1000) {
      part.number = rb->resval.rstring;
      break;
    }
  }
  return true;
}

}  // namespace cutshape

using namespace cutshape;

bool SplitPartNoCmd(const resbuf* args, ads_name result) {
  dv::entry::ArgCursor a(args);
  dv::entry::WorkSet set;
  if (!a.is(RTPICKS) || !a.workSet(set)) {
    acutPrintf(L"\nParam error!");
    return false;
  }
  std::vector<stPartRecord> parts;
  for (const AcDbObjectId& id : set.ids()) {
    stPartRecord part;
    if (!id.isNull() && ReadPartNo(id, part)) parts.push_back(part);
  }
  if (parts.empty()) return false;
  // Stable sorting keeps selection order among equal keys.
  std::stable_sort(parts.begin(), parts.end(), Csplite_partno());
  if (acedSSAdd(nullptr, nullptr, result) != RTNORM) return false;
  for (const stPartRecord& part : parts) {
    ads_name ent;
    if (acdbGetAdsName(ent, part.id) == Acad::eOk) acedSSAdd(ent, result, result);
  }
  return true;
}
