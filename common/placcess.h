#pragma once
// dv::PlineReadAccess: the polyline behind one question of a helper that is
// attached either to a caller's open polyline or to a polyline's id
// (CPlineWalker, CPlineCornerAnalyzer). With a pointer it reads through the
// pointer and never opens or closes it; otherwise it opens the id for read
// and closes it again when the access ends, so that the helper never reads
// an object that is closed or gone. get() is null when there is no polyline
// or the open fails.

#include "db/dbopened.h"
#include "db/dbpl.h"

namespace dv {

class PlineReadAccess {
 public:
  PlineReadAccess(const AcDbPolyline* attached, const AcDbObjectId& id) {
    if (attached != nullptr) pl_ = attached;
    else if (!id.isNull() && opened_.open(id, AcDb::kForRead) == Acad::eOk) pl_ = opened_;
  }
  const AcDbPolyline* get() const { return pl_; }

 private:
  const AcDbPolyline* pl_ = nullptr;
  Opened<AcDbPolyline> opened_;
};

}  // namespace dv
