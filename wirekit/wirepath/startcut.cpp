#include "startcut.h"

#include "commonrules.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "wirepathbuild.h"

bool FindStartCutAngle(const AcDbObjectId* contour, const stWirePathParam* params, AcGePoint3d& startOut,
                       AcGePoint3d& cutInOut) {
  if (contour == nullptr || params == nullptr) return false;
  dv::Opened<AcDbPolyline> pl(*contour, AcDb::kForRead);
  if (!pl) return false;
  dv::WireLeadIn plan;
  const int contourDir = pl->isClosed() && pl->numVerts() >= 2 ? wirekit::Forms::GetPlineDirection(pl) : -1;
  const bool ok = contourDir >= 0 && dv::planWireLeadIn(pl, *params, contourDir, plan);
  if (ok && plan.corner) {
    AcGePoint3d vertex;
    pl->getPointAt(static_cast<unsigned>(plan.cornerIndex), vertex);
    startOut = plan.cornerStart;
    cutInOut = vertex;
  } else if (ok) {
    startOut = plan.lead.lead[0].pt;
    cutInOut = plan.lead.lead[1].pt;
  }
  pl.close();
  return ok;
}
