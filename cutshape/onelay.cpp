// Draw order of one layer (qev_onelay): the entities of a selection that lie
// on the named layer (exact name, case-sensitive) come to the front through
// the DRAWORDER command, then the drawing is regenerated once; command echo
// is off meanwhile and gets its old value back.

#include "ads/ads.h"
#include "db/dbopened.h"
#include "entry/lispargs.h"
#include "editor/command.h"
#include "sysvarguard.h"
#include "workers.h"

using namespace cutshape;

void OneLayerToFrontCmd(const resbuf* args) {
  dv::entry::ArgCursor a(args);
  dv::entry::WorkSet given;
  CString layer;
  if (!a.is(RTPICKS) || !a.workSet(given) || !a.text(layer)) {
    acutPrintf(L"\n Parameters error!");
    return;
  }

  ads_name onLayer = {0, 0};
  if (acedSSAdd(nullptr, nullptr, onLayer) != RTNORM) return;
  Adesk::Int32 added = 0;
  for (long i = 0, n = given.length(); i < n; ++i) {
    AcDbObjectId id;
    dv::Opened<AcDbEntity> ent;
    if (!given.idAt(i, id) || id.isNull() || ent.open(id, AcDb::kForRead) != Acad::eOk) continue;
    ACHAR* entLayer = ent->layer();
    const bool same = entLayer != nullptr && layer.Compare(entLayer) == 0;
    acutDelBuffer(entLayer);
    ent.close();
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
