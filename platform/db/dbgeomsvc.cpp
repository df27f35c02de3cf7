#include "db/dbgeomsvc.h"

namespace dv::geo {

Acad::ErrorStatus offsetCurve(const AcDbCurve*, double, const AcGeVector3d*, AcDbVoidPtrArray&) {
  return Acad::eNotImplementedYet;
}

}  // namespace dv::geo
