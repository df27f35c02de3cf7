#include "wirexdata.h"

#include <cmath>

#include "ads/rbutil.h"
#include "base/strutil.h"
#include "dbxdata.h"

namespace {

// The item at position n (1 = the 1001 head) of app's xdata on the object,
// copied out; null when there is none.
dv::RbPtr xdataItem(AcDbObjectId id, const ACHAR* app, int n) {
  resbuf* list = nullptr;
  if (!ReadEntXData(id, app, &list)) return nullptr;
  dv::RbPtr owner(list);
  const resbuf* item = list;
  for (int i = 1; item != nullptr && i < n; ++i) item = item->rbnext;
  return dv::RbPtr(item ? dv::rbCopyOne(item) : nullptr);
}

bool write(AcDbObjectId id, const ACHAR* app, resbuf* items) {
  const bool ok = WriteEntXData(id, app, items, true);
  acutRelRb(items);
  return ok;
}

}  // namespace

const ACHAR* WirDirText(double direction) { return direction == 0.0 ? L"0" : L"1"; }

bool WriteWirDir(AcDbObjectId pathId, double direction, double diameter) {
  return write(pathId, kWirDirApp,
               acutBuildList(1002, L"{", 1000, WirDirText(direction), 1042, diameter, 1000, L"0", 1002, L"}", 0));
}

bool WriteWirDirLong(AcDbObjectId pathId, const ACHAR* directionText, bool cutOpen) {
  return write(pathId, kWirDirApp,
               acutBuildList(1002, L"{", 1000, directionText, 1042, 0.0, 1000, L"0", 1000,
                             cutOpen ? L"CUTOPEN" : L"NOCUTOPEN", 1002, L"}", 0));
}

bool WriteWirOil(AcDbObjectId pathId, const ACHAR* directionText, double holeSize) {
  return write(pathId, kWirOilApp,
               acutBuildList(1002, L"{", 1003, directionText, 1040, holeSize, 1042, 0.0, 1002, L"}", 0));
}

bool RemoveWirOil(AcDbObjectId pathId) { return WriteEntXData(pathId, kWirOilApp, nullptr, true); }

bool ReadWirDirDirection(AcDbObjectId pathId, int& direction) {
  dv::RbPtr item = xdataItem(pathId, kWirDirApp, 3);
  if (!item || item->restype != 1000 || item->resval.rstring == nullptr) return false;
  direction = static_cast<int>(_wtof(item->resval.rstring));
  return true;
}

bool ReadWirOilSize(AcDbObjectId pathId, double& holeSize) {
  dv::RbPtr item = xdataItem(pathId, kWirOilApp, 4);
  if (!item || item->restype != 1040) return false;
  holeSize = item->resval.rreal;
  return true;
}

bool HasStartHole(AcDbObjectId pathId) {
  double size = 0.0;
  return ReadWirOilSize(pathId, size) && !(std::fabs(size) < 0.0001);
}
