// qev_drc: a start shape put at one vertex of the contour under the start
// point, through the library's start shapes under Cutshape's rules
// (ShapeContourStart, commonrules.h).

#include "ads/ads.h"
#include "ads/selset.h"
#include "commonrules.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "entry/lispargs.h"
#include "workers.h"

// Arguments: start point, side point (another type leaves it at the
// origin), type (a number truncated, or a text read as an integer), sizes 1
// to 3. Only a lightweight polyline at the start point is reshaped.
void DrawStartShapeCmd(const resbuf* args) {
  stStartShape req;  // both points at the origin
  dv::entry::ArgCursor a(args);
  const bool ok = a.point(req.point) && !a.atEnd() && a.optionalPoint(req.point2) &&
                  a.integer(req.type, dv::entry::IntForm::any) && a.number(req.size1) && a.number(req.size2) &&
                  a.number(req.size3);
  if (!ok) {
    acutPrintf(L"\n Parameters error!");
    return;
  }
  ads_name ss;
  const long count = cutshape::Forms::SelectAtPointGrowPickbox(req.point, ss);
  if (count < 1) return;
  AcDbObjectId chosen;
  for (long k = 0; k < count && chosen.isNull(); ++k) {
    ads_name name;
    AcDbObjectId id;
    if (acedSSName(ss, k, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) continue;
    dv::Opened<AcDbPolyline> pl;
    if (pl.open(id, AcDb::kForRead) == Acad::eOk) {
      pl.close();
      chosen = id;
    }
  }
  acedSSFree(ss);
  if (chosen.isNull()) return;
  cutshape::ShapeContourStart(chosen, &req);
}
