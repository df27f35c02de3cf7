#include "db/dbgeomsvc.h"

namespace dv::geo {

Acad::ErrorStatus intersect(const AcDbEntity*, const AcDbEntity*, AcDb::Intersect, const AcGePlane*, AcGePoint3dArray&) {
  return Acad::eNotImplementedYet;
}

Acad::ErrorStatus offsetCurve(const AcDbCurve*, double, const AcGeVector3d*, AcDbVoidPtrArray&) {
  return Acad::eNotImplementedYet;
}

}  // namespace dv::geo
