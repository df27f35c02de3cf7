// qev_dimbaspoint: a new origin for the ordinate dimensions of a selection,
// with the text's minus sign set again for the new origin.

#include "ads/ads.h"
#include "dazcfg.h"
#include "db/acdb.h"
#include "entry/lispargs.h"
#include "workers.h"

namespace {

// A point's coordinate counts as below the origin beyond this distance.
constexpr double kBelowOriginTol = 0.001;

void MoveOrigin(AcDbObjectId id, const AcGePoint3d& origin, bool adimPlus) {
  dv::Opened<AcDbOrdinateDimension> dim(id, AcDb::kForWrite);
  if (!dim) return;  // not an ordinate dimension
  dim->setOrigin(origin);
  const AcGePoint3d def = dim->definingPoint();
  const double d = dim->isUsingXAxis() ? def.x - origin.x : def.y - origin.y;
  dim->setDimensionText(adimPlus && d < -kBelowOriginTol ? L"-<>" : L"<>");
  dim.close();
}

}  // namespace

void SetOrdinateDimOrigin(const resbuf* args) {
  dv::entry::ArgCursor a(args);
  dv::entry::WorkSet set;
  if (!a.workSet(set)) {
    acutPrintf(L"\nParameter(ads_name) error!");
    return;
  }
  AcGePoint3d unused, origin;
  if (!a.point(unused) || !a.point(origin)) {
    acutPrintf(L"\nParameter error!");
    return;
  }
  origin.z = 0.0;
  const CString path = DazCfgPath();
  if (path.IsEmpty()) return;
  CAutoDimConfig cfg;
  ReadDazCfg(path, cfg);
  const long n = set.length();
  for (long i = 0; i < n; ++i) {
    ads_name ent;
    AcDbObjectId id;
    if (acedSSName(set.name(), i, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk) continue;
    MoveOrigin(id, origin, cfg.m_layout.m_nAdimPlus == 1);
  }
}
