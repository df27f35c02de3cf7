// Draw order of one layer (qev_onelay): the entities of a selection that lie
// on the named layer (exact name, case-sensitive) come to the front through
// the DRAWORDER command, then the drawing is regenerated once; command echo
// is off meanwhile and gets its old value back.

#include "ads/ads.h"
#include "argutil.h"
#include "editor/command.h"
#include "sysvarguard.h"
#include "workers.h"

using namespace cutshape;

void OneLayerToFrontCmd(const resbuf* args) {
  if (args == nullptr || args->restype != RTPICKS || args->rbnext == nullptr || args->rbnext->restype != RTSTR ||
      args->rbnext->resval.rstring == nullptr) {
    acutPrintf(L"\n Parameters error!");
    return;
  }
  WorkingSet given;
  given.Take(args);
  const CString layer = args->rbnext->resval.rstring;

  ads_name onLayer = {0, 0};
  if (acedSSAdd(nullptr, nullptr, onLayer) != RTNORM) return;
  Adesk::Int32 added = 0;
  for (Adesk::Int32 i = 0, n = given.Length(); i < n; ++i) {
    const AcDbObjectId id = given.IdAt(i);
    AcDbEntity* ent = nullptr;
    if (id.isNull() || acdbOpenObject(ent, id, AcDb::kForRead) != Acad::eOk) continue;
    ACHAR* entLayer = ent->layer();
    const bool same = entLayer != nullptr && layer.Compare(entLayer) == 0;
    acutDelBuffer(entLayer);
    ent->close();
    ads_name name;
    if (same && acdbGetAdsName(name, id) == Acad::eOk && acedSSAdd(name, onLayer, onLayer) == RTNORM) ++added;
  }
  if (added > 0) {
    CSysVarGuard echo;
    echo.SaveAndSetShort(L"CMDECHO", 0);
    acedCommand(RTSTR, L"DrawOrder", RTPICKS, onLayer, RTSTR, L"", RTSTR, L"F", RTNONE);
    acedCommand(RTSTR, L"Regen", RTNONE);
    acedSSFree(onLayer);
    echo.Restore();
  } else {
    acedSSFree(onLayer);
  }
}
